; タイトル画面。ゲームはここで始まり、どの道も最後はここへ戻るか、ゲームを終える。
; ウィンドウのメニューの「タイトルへ戻る」も、このスクリプトを始める。
:title
; ゲームの外（S1=0）：セーブはできず、ロードと設定とゲーム終了はできる。
*TITLEMODE 1
*SAVECTRL 1
; E950 は「小品集から来た」しるし。タイトルから開いた場面は、ここへ戻る。
*FLAGSET E,950,950,0
; 物語と同じ港の曲（M01）を流して。
*MUSIC 1
*BG TITLE,2
; 七つの札のクリックマップ（_MAP の TITLE）。
*CLICKMAP title
{
<はじめから
*JMP story
<ロード
; 読み込まずに閉じると、ここへ戻る。
*LOAD 0
*GO title
<設定
*CONFIG
*GO title
<鑑賞モード
*JMP gallery
<小品集
*JMP extras
<決闘
*JMP duel
<終わる
; 「いいえ」なら、タイトルへ戻る。
*EXITGAME
*GO title
}
