; 選択肢ツリーから見なおす場面。ノードの行き先「recollect.ラベル」でここへ来る。
; どの場面も *SELTREE CONTINUE で、ツリーの同じところへ戻る。
:harbour
*BG HARBOUR,2
夜の港に、小さな灯がともっている。
祖父がひとりで守ってきた、岬の灯台の灯だ。
*SELTREE CONTINUE

:letter
*CALL letter
#MIO
行ってみよう。あの長い階段は、まだ足が覚えている。
*SELTREE CONTINUE

:lighthouse
*BG LIGHTHOUSE,2
岬への坂道をのぼると、灯台の扉は少しだけ開いていた。
*CV GRANDPA01
#GRANDPA
来たか、澪。
*SELTREE CONTINUE

:lantern
*BG LIGHTHOUSE,2
#GRANDPA
この灯を、しばらくおまえに預けたい。
#GRANDPA
毎晩ひとつ、窓に火をともしてくれればいい。
*SELTREE CONTINUE

:morning
*BG HARBOUR,2
#MIO
……明日の朝にしよう。今夜は風が強すぎる。
*SELTREE CONTINUE
