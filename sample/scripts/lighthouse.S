; 岬の灯台の中。
; 波の形のルール画像で、灯台の絵へワイプする。
*MASK RULE_WAVE
*BG LIGHTHOUSE,6
岬への坂道をのぼると、灯台の扉は少しだけ開いていた。
*CV GRANDPA01
#GRANDPA
来たか、澪。
#MIO
おじいちゃん、手紙の「話したいこと」って？
#GRANDPA
この灯を、しばらくおまえに預けたい。
#GRANDPA
毎晩ひとつ、窓に火をともしてくれればいい。
!V3=V3+1
*JMP story:ending
