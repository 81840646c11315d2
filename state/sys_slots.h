// Named slots of the S bank (engine state shared with scripts; S n is address 53000 + n)
// and of the G bank (the 100 persistent user settings; G n is address 55000 + n).
// A name that covers a run of slots is its first slot; the run is noted beside it.
#pragma once

namespace koru::state {

namespace SysSlot {
// Menu restriction: 0 none, 1 saving off, 2 saving and loading off, 3 also settings, exit,
// title and window-size items off.
inline constexpr int MenuLock = 0;
// 0 not in a game, 1 playing, 2 scene replay.
inline constexpr int PlayState = 1;
// Loop effects play at (10 - S2) / 10 while a voice plays; 0 none.
inline constexpr int LoopSeDuck = 2;
// Non-zero: transitions, sleeps and effects keep their full length while skipping or with
// fast effects.
inline constexpr int FullEffectsWhenSkipping = 3;
// Copy of the mouse buttons each frame (bit 0 left).
inline constexpr int MouseButtons = 5;
// 1 when a player name differs from its default.
inline constexpr int NamesChanged = 6;
// Mirror of the skip state.
inline constexpr int SkipActive = 8;
// Non-zero: every record ends the frame's stepping.
inline constexpr int OneStepPerFrame = 10;
// Speed of rule-picture transitions.
inline constexpr int RuleWipeSpeed = 11;
// How blocking effects hold the script.
inline constexpr int EffectWaitMode = 12;
// 1 while the message window is open.
inline constexpr int MessageWindowShown = 14;
// Colour tone of pictures (mode << 24, red << 16, green << 8, blue; 0 off).
inline constexpr int ColourTone = 15;
// Display refresh rate.
inline constexpr int RefreshRate = 16;
// Non-zero: the next music plays once.
inline constexpr int BgmPlayOnce = 17;
// Layer at which the overlay picture is drawn.
inline constexpr int OverlayLayer = 18;
// 1 after a click cut a transition short.
inline constexpr int TransitionCut = 19;
// Non-zero: auto-advance forced with this wait value.
inline constexpr int ForcedAuto = 20;
// Choice highlight mode 1-4.
inline constexpr int ChoiceBlinkMode = 22;
// Default appear effect of message characters.
inline constexpr int CharAppearEffect = 23;
// 1 when no slot file exists.
inline constexpr int NoSaveExists = 24;
// Bit 0: pictures drawn as negatives.
inline constexpr int Negative = 26;
// 1: a click does not cut a movie, animation or timed wait short.
inline constexpr int ClickCannotCut = 28;
// Further forced steps.
inline constexpr int FrameBreaks = 29;
// S30-S37, colours 0xAARRGGBB: text, already-read text, choice normal and hover, backlog
// pair, save-screen pair.
inline constexpr int TextColours = 30;
// Frame rate of ANIM picture sequences in frames per second (0: 30).
inline constexpr int AnimFrameRate = 39;
// S40-S49: set to 0 at a new game; with S40 = 1 a page clear hides the name plate.
inline constexpr int AppendArchives = 40;
// Draw order of the standing characters.
inline constexpr int CharDrawOrder = 50;
// Count operand of the last BRING.
inline constexpr int BringCount = 52;
// S55-S69: y of the 15 standing-character layout entries (n characters use entries
// n(n-1)/2 to n(n-1)/2 + n - 1). In free mode slot k keeps its point in S70 + k and
// S55 + k and its offsets in S100 + k and S105 + k, so slots from 15 on share these
// elements with other slots and with the positions' alphas and offsets.
inline constexpr int CharPosY = 55;
// S70-S84: x of the same entries.
inline constexpr int CharPosX = 70;
// S90-S94: zeroed when a position is laid out.
inline constexpr int CharReserved = 90;
// S95-S99: current alpha per position (0-255, times 256).
inline constexpr int CharAlpha = 95;
// S100-S104: motion offset x per position (times 256).
inline constexpr int CharOffsetX = 100;
// S105-S109: motion offset y per position (times 256).
inline constexpr int CharOffsetY = 105;
// S150-S161, background view record: [0] state, [1] zoom, [2] zoom frames left (non-zero
// while a zoom runs; ScriptWait::BgZoomEnd waits for 0), [3]-[11] zoom and scroll parameters.
inline constexpr int BgState = 150;
// S170-S174: target alpha per position (255 at reset).
inline constexpr int CharTargetAlpha = 170;
// S182-S195, window geometry: 182/183 click-wait icon x, y; 184/185 window x, y; 186/187
// text offset x, y inside the window; 188/189 text area width, height; 190 characters per
// line; 191 lines per page; 192 character pitch; 193 line pitch; 194/195 name plate x, y.
// S196-S197 are stored and restored with a saved game.
inline constexpr int TextWindow = 182;
// Object mode 0-3.
inline constexpr int ObjMode = 199;
// S200-S455: 32 object records of 8 values: [0] state (2 shown), [1] x, [2] y, [3] alpha,
// [4]-[7] further parameters. The object-parameter record writes S400 + 20k (1), S401 + 20k
// and S402 + 20k, which lie inside these records.
inline constexpr int ObjSlots = 200;
// S700-S799: picture variant per replacement key k (0 none, v = 1-based entry of the key's
// variant list).
inline constexpr int PictureVariants = 700;
// Call depth.
inline constexpr int CallDepth = 800;
// Block depth.
inline constexpr int BlockDepth = 801;
// Position of the record being executed in the stepped slot.
inline constexpr int ScriptPosition = 802;
// Message-window style (-1 none). S804-S807 hold saved-game state.
inline constexpr int WindowStyle = 803;
// Music number playing (0 none).
inline constexpr int CurrentBgm = 808;
// 1 when the current text line was read before. S810-S819 are ten values stored and
// restored with a saved game; S820-S849 the call-stack positions and choice-block ends
// stored with a saved game.
inline constexpr int LineAlreadyRead = 809;
// Current source line of slot 0 at save.
inline constexpr int CurrentLine = 850;
// Last music number requested.
inline constexpr int RequestedBgm = 851;
// 1 while a CALL2 sub-script runs in slot 1.
inline constexpr int Call2Active = 852;
}  // namespace SysSlot

namespace SettingSlot {
// G10-G41: per-character voice volume 0-255.
inline constexpr int VoiceVolumes = 10;
// Bit 1: the compositor skips its draw-order special case (set by scripts).
inline constexpr int CharDrawFlags = 42;
// Voice rate slider.
inline constexpr int VoiceRate = 43;
// Rate slider of the voices marked H.
inline constexpr int VoiceRateH = 44;
// Voice-off bit per name of the 32-name list.
inline constexpr int VoiceMuteMask = 45;
// G46-G48, window tint: blue, green and red, written into bytes 0, 1 and 2 of every pixel of
// the window picture "sys_tw" (byte 3, alpha, is left as it is).
inline constexpr int WindowTint0 = 46;
// Non-zero: "sys_tw" is recoloured with the tint.
inline constexpr int WindowTintOn = 49;
// ANIM presentation: 0 picture sequence, 1 none, 2 movie file.
inline constexpr int MovieType = 52;
// All sound off.
inline constexpr int AllSoundOff = 53;
// Already-read text drawn in S31's colour.
inline constexpr int ReadTextColour = 54;
// 0: a choice stops skipping.
inline constexpr int SkipAfterChoice = 55;
// Backlog presentation: 0 rewind, other list.
inline constexpr int BacklogStyle = 56;
// Sound goes on while the window is inactive.
inline constexpr int SoundInBackground = 57;
// Text speed.
inline constexpr int TextSpeed = 58;
// Voices of the second voice archive suppressed.
inline constexpr int MuteVoiceArchive2 = 59;
// The mouse cursor is moved onto the default choice or button.
inline constexpr int CursorToDefault = 60;
// Fast text when the layout has no speed slider (255 instead of 180).
inline constexpr int FastText = 61;
// Effects, sleeps and transitions shortened or skipped.
inline constexpr int FastEffects = 62;
// 0: advancing a page stops the voice.
inline constexpr int VoiceContinues = 63;
// Picture cache limit 20000 KB instead of 40000 KB.
inline constexpr int SmallPictureCache = 64;
// 0 and 1 stop skipping at unread text (1 resumes it at read text), 2 skips unread text too.
inline constexpr int SkipMode = 65;
// Right click in the game: 0 the pop-up system menu (when S0 < 3), 1 hide the window, 2 skip,
// 3 by the configuration's right-click option (configuration screen, panic picture or auto
// mode), 4 panic picture.
inline constexpr int RightClickAction = 66;
// Message-window opacity 0-255.
inline constexpr int WindowOpacity = 67;
// Toggle for scripts.
inline constexpr int ScriptToggle = 68;
// Auto-advance speed.
inline constexpr int AutoSpeed = 69;
// Voice-off flags G70-G85 (default layout) or a 16-bit voice-off mask (extended layout).
inline constexpr int VoiceOff = 70;
// G71-G80: extended-layout volume sliders 0-255.
inline constexpr int ExtVolumes = 71;
// Extended-layout mute bits.
inline constexpr int ExtMuteMask = 81;
// Two-way option for scripts.
inline constexpr int ScriptOption = 82;
// G86-G89: four 4-way options mirrored into four script variables named by the
// configuration record.
inline constexpr int LinkedOptions = 86;
// G90-G94: volumes 0-255: master, music, voice, effects, fifth.
inline constexpr int Volumes = 90;
// G95-G98: off switches: music, voice, effects, and a fourth switch for system sounds, the
// cross-fade loop and, by a configuration byte, loop sounds.
inline constexpr int MuteSwitches = 95;
}  // namespace SettingSlot

// The window geometry of SysSlot::TextWindow by name.
namespace WindowGeometry {
inline constexpr int ClickIconX = SysSlot::TextWindow + 0;  // relative to the text origin
inline constexpr int ClickIconY = SysSlot::TextWindow + 1;
inline constexpr int WindowX = SysSlot::TextWindow + 2;
inline constexpr int WindowY = SysSlot::TextWindow + 3;
inline constexpr int TextOffsetX = SysSlot::TextWindow + 4;  // inside the window
inline constexpr int TextOffsetY = SysSlot::TextWindow + 5;
inline constexpr int TextAreaWidth = SysSlot::TextWindow + 6;
inline constexpr int TextAreaHeight = SysSlot::TextWindow + 7;
inline constexpr int CharsPerLine = SysSlot::TextWindow + 8;
inline constexpr int LinesPerPage = SysSlot::TextWindow + 9;
inline constexpr int CharPitch = SysSlot::TextWindow + 10;
inline constexpr int LinePitch = SysSlot::TextWindow + 11;
inline constexpr int NamePlateX = SysSlot::TextWindow + 12;  // relative to the window
inline constexpr int NamePlateY = SysSlot::TextWindow + 13;
}  // namespace WindowGeometry

}  // namespace koru::state
