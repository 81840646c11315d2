#RULE_BG2
; 合成背景の定義。「#名前」の行のあとに、土台の絵、そして部品の絵と位置（x,y）。
#DESK_LETTER
DESK
LAMP,40,110
LETTER,190,250
