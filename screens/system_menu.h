// The system menu and the window menu bar.
#pragma once

#include <cstdint>
#include <string>

namespace koru::screens {

void CloseSystemMenu();
void BuildWindowMenuBar(int mode);

// The open system menu (0 none).
inline int32_t gSystemMenuMode = 0;
// 1 when the last menu-state refresh found saving not allowed; the quick save refuses then.
inline int32_t gQuickSaveForbidden = 0;

void DrawSystemMenu();
// Greys out window-menu items: 0 normal, 1 saving off, 2 saving and loading off,
// 3 only quitting left.
void UpdateWindowMenuState(int type);

// Clicks reach the engine's menu first (bit 0 left, bit 1 right); true when it took one.
bool HandleSystemMenuClick(int buttons);
void TrackSystemMenuHover();

// Items of the window menu bar (Shift-JIS), as the bar shows them and the input reads them.
inline constexpr char kItemSave[] = "\x83Z\x81[\x83u";  // "セーブ"
inline constexpr char kItemLoad[] = "\x83\x8d\x81[\x83h";  // "ロード"
inline constexpr char kItemSettings[] = "\x90\xdd\x92\xe8";  // "設定"
inline constexpr char kItemEnd[] = "\x8fI\x97\xb9";  // "終了"
inline constexpr char kItemQuitGame[] = "\x83Q\x81[\x83\x80\x8fI\x97\xb9";  // "ゲーム終了"
inline constexpr char kItemEndReplay[] = "\x89\xf1\x91z\x8fI\x97\xb9";  // "回想終了"
inline constexpr char kItemBackToTitle[] = "\x83^\x83" "C\x83g\x83\x8b\x82\xd6\x96\xdf\x82\xe9";  // "タイトルへ戻る"
inline constexpr char kItemStandardSize[] = "\x95W\x8f\x80\x83T\x83" "C\x83Y";  // "標準サイズ"
inline constexpr char kItemMaximise[] = "\x8d\xc5\x91\xe5\x89\xbb";  // "最大化"

}  // namespace koru::screens
