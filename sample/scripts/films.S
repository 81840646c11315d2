; 映画の夜 ―― タイトル、声に合わせた出来事、動画と連番の絵。
; タイトル画面の顔をしてから、章が始まる。
*TITLEMODE 1
*BG S013,0
; タイトルの間（六百ミリ秒）。
*SLEEP 600
*TITLEMODE 0
*SAVECTRL 0
*TITLE 映画の夜
*BG HARBOUR,2
; 声の始まりから 400 ミリ秒でかもめが立ち、900 ミリ秒で鐘が鳴る。
*CV FILM01
*SYNC 400,T,GULL,0,0
*SYNC 900,S,BELL
今夜は、港の倉庫で映画をうつすという。
; 動画の種類の設定を覚えておき、最後に戻す。
!V20=G52
; 連番の絵（一秒に十二枚）。
!G52=0
!S39=12
*ANIM GULLS
; Theora の動画と MPEG の動画。
!G52=2
*ANIM HARBOUR
*TITLE 映画の夜・灯
*ANIM LAMP.MPG
!G52=V20
!S39=0
*BG HARBOUR,2
映写機の灯が消えると、海の音だけが残った。
; 見終えたしるしを立て、クリアを記録する。
*FLAGSET E,100,103,1
*GAMECLR
; 小品集から来たときは小品集へ、ほかはタイトルへ戻る。
*IF E950=1 @JMP extras
*JMP stitle
