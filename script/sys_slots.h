// Named slots of the S bank (engine state shared with scripts) and of the G bank
// (the persistent user settings).
#pragma once

namespace koru::script {

namespace SysSlot {
inline constexpr int PlayState = 1;
inline constexpr int NamesChanged = 6;
inline constexpr int MessageWindowShown = 14;
inline constexpr int ColourTone = 15;
inline constexpr int RefreshRate = 16;
inline constexpr int ForcedAuto = 20;
inline constexpr int Negative = 26;
inline constexpr int FrameBreaks = 29;
inline constexpr int BgState = 150;  // S150-S154; [2] (S152) runs while a zoom or scroll runs
inline constexpr int WindowStyle = 803;
}  // namespace SysSlot

namespace SettingSlot {
inline constexpr int WindowTint0 = 46;  // G46-G48: the window tint
inline constexpr int MovieType = 52;
inline constexpr int ReadTextColour = 54;
inline constexpr int SkipAfterChoice = 55;
inline constexpr int BacklogStyle = 56;
inline constexpr int SoundInBackground = 57;
inline constexpr int TextSpeed = 58;
inline constexpr int VoiceContinues = 63;
inline constexpr int SkipMode = 65;
inline constexpr int RightClickAction = 66;
inline constexpr int WindowOpacity = 67;
inline constexpr int AutoSpeed = 69;
}  // namespace SettingSlot

}  // namespace koru::script
