; 小品集。タイトルから開く。選択肢からひとつ選ぶと、その場面が始まり、終わるとここへ戻る。
; 「終わる」でタイトルへ戻る。
; E950 は「小品集を開いた」しるし。各場面は、これが立っていればここへ戻る。
!E950=1
:first
; 選んでいるあいだはゲームの外（S1=0、セーブはできない）。場面がそれぞれゲームを始める。
*TITLEMODE 2
*SAVECTRL 1
*BG HARBOUR,2
港の灯が、もうしばらく見ていくかと問いかけている。
*SELECT
{
<港の人々
*JMP sprites
<分かれ道と岬の地図
*JMP choices
<映画の夜
*JMP films
<崖の道
*JMP panorama
<ほかの小品へ
*GO second
}
:second
*BG HARBOUR,2
ほかの小品から選んでください。
*SELECT
{
<夜の海のきらめき
*JMP effects
<メニューと名前の入力
*JMP sysmenu
<設定画面
*JMP config
<バックログとセーブ
*JMP backlog_saves
<ほかの小品へ
*GO third
}
:third
*BG HARBOUR,2
最後の小品です。
*SELECT
{
<鑑賞モード
*JMP gallery
<はじめの小品へ
*GO first
<終わる
*JMP extras:close
}
; タイトルへ戻る。
:close
灯は、今夜も海を照らしている。
*JMP stitle
