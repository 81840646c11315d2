; ギャラリー（鑑賞モード）。タイトルか小品集から開く。定義は _view。
; 絵は見たものだけが開く：物語で映った背景と、物語の終わり（ending）で手に入る三枚の絵。
*VIEWER 1
; ギャラリーを閉じると、ここから先へ進む。
; 小品集から来たときは小品集へ、タイトルから来たときはタイトルへ戻る。
*IF E950=1 @JMP extras
*JMP stitle

; 回想ページから見なおす場面。最後の *EXIT_KAISO で、ギャラリーの同じページへ戻る。
:harbour
*BG HARBOUR,2
夜の港に、小さな灯がともっている。
祖父がひとりで守ってきた、岬の灯台の灯だ。
*EXIT_KAISO

:lighthouse
*BG LIGHTHOUSE,2
岬への坂道をのぼると、灯台の扉は少しだけ開いていた。
#GRANDPA
来たか、澪。
*EXIT_KAISO

:morning
*BG HARBOUR,2
#MIO
……明日の朝にしよう。今夜は風が強すぎる。
*EXIT_KAISO
