#RULE_SPR2
; 立ち絵の定義。「#名前」の行のあとに土台の絵、そして部品の絵と位置（x,y）。
; PREFIX の行は変種キーも作る。ブロックの BODY の名前が、そのキーの変種になる。
;
; 澪のコート：キー MIO_ の変種 A と B。S700 が 2 なら「MIO_A01」は「MIO_B01」で出る。
PREFIX:MIO_,MIO_
{
BODY:A,A01
BODY:B,B01
}
; 凛：体に目（1 開き、2 閉じ）と口（1 笑み、2 開き）を重ねる。#RIN_A11 から #RIN_A22 まで。
PREFIX:RIN_,RIN_
{
BODY:A,BODY_A
FACE:1,EYES_OPEN,68,76
FACE:2,EYES_SHUT,68,76
PARTS:1,MOUTH_SMILE,80,94
PARTS:2,MOUTH_OPEN,80,94
}
; 文の横に出す澪の顔絵と、その上に重ねる笑った口。
#FACE_MIO
FACE_MIO
FACE_MIO_SMILE,38,58
