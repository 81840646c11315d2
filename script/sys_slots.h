// Named slots of the S bank (engine state shared with scripts) and of the G bank
// (the persistent user settings).
#pragma once

namespace koru::script {

namespace SysSlot {
inline constexpr int PlayState = 1;
inline constexpr int MessageWindowShown = 14;
inline constexpr int ColourTone = 15;
inline constexpr int RefreshRate = 16;
inline constexpr int ForcedAuto = 20;
inline constexpr int Negative = 26;
inline constexpr int FrameBreaks = 29;
inline constexpr int BgState = 150;  // S150-S154; [2] (S152) runs while a zoom or scroll runs
inline constexpr int WindowStyle = 803;
}  // namespace SysSlot

namespace SettingSlot {}  // namespace SettingSlot

}  // namespace koru::script
