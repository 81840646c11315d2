; 港の夜の二人。立ち絵（変種、合成、登場と退場）、かもめのオブジェクト、文の横の顔絵、
; 画面の揺れ、重ね絵、そして自由配置で拡大したランタン。
; ゲームの中の場面（S1=1、S0=0）：キーも両方のメニューも、セーブも使える。
*TITLEMODE 0
*SAVECTRL 0
*TITLE 港の人々
*BG HARBOUR,0
; 澪のコートは変種キー MIO_ の二番目（_sprset）。
!S700=2
*SPR MIO_A01,0
*IN_SPR 0,320,0,-160
#MIO
凛、こっちこっち。
*SPR MIO_A01,#RIN_A11,0
*FACE #FACE_MIO,0
#MIO
ほら、灯台の灯が見える。
*SPR -,#RIN_A22,0
*OBJ_SET 0,OBJ_GULL,300,70,2
*OBJ_IN 0,480,-80,150
#MIO
あ、かもめ。灯台の方から飛んできた。
*FACE
【凛】
ほんとだ。こっちを見てる。
*OBJ_OUT 0,320,700,20
*OBJ_DEL 0
*SHAKE 0,6,300
*OUT_SPR 1,320,0,240
波が桟橋を打ち、凛は思わず駆け出した。
*OVR OVR_DUSK,0
*CHAR 5,LANTERN,400,-170
*ZOOM_SPR 5,150,0
#MIO
ランタンを掲げると、港が夕暮れの色に見えた。
*OVR OFF,0
*DEL_CHAR -1
; 小品集から来たときは小品集へ、ほかはタイトルへ戻る。
*IF E950=1 @JMP extras
*JMP stitle
