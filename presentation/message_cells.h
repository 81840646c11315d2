// The message page's cells and inline actions. Glyph cells show one character
// each; command cells carry the actions and waits written into the text as tags.
// The layout fills them, the cell drawer makes them appear, the page clear
// releases them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fresh_state.h"

namespace koru::presentation {

inline constexpr int kMaxMessageCells = 2000;
// 20 declared; the numbers 1 to 19 are used (the count is pre-incremented).
inline constexpr int kInlineActionSlots = 20;
inline constexpr int kMaxInlineActions = kInlineActionSlots - 1;

enum CellKind : int32_t {
  kCellGlyph = 0,          // a glyph with its own picture
  kCellCommand = 1,        // an inline action or a built-in command
  kCellHiraganaFirst = 2,  // 2 to 84: hiragana drawn from shared graph kind - 2
  kCellHiraganaLast = 84,
};

// Built-in commands of command cells; 1 to 19 are inline action numbers.
enum CellCommand : int32_t {
  kCommandWaitVoiceOrEffect = 100,  // "[U]"
  kCommandWaitVoice = 101,          // "[U CV]"
  kCommandWaitEffect = 102,         // "[U SE]"
  kCommandStopEffect = 103,         // "[SEOFF]"
  kCommandNewPage = 104,            // "[P]"
  kCommandClickWait = 105,          // "[=]"
  kCommandTimedWait = 106,          // "[W ms]"
  kCommandEffectHold = 107,         // a started MANP action
  kCommandNothing = 108,            // "[|]"
};

enum InlineActionKind : int32_t {
  kActionSprite = 1,
  kActionVoice = 2,
  kActionSoundEffect = 3,
  kActionFace = 4,
  kActionBackground = 5,
  kActionFlash = 6,
  kActionShake = 7,
  kActionName = 8,
  kActionEffect = 9,
};

// 0 Idle, 1 Waiting (a click-wait cell waits), 2 set by the input on a press while 1.
enum CellClickState : int32_t { kCellClickIdle = 0, kCellClickWaiting = 1, kCellClickPressed = 2 };

template <typename T, std::size_t N>
constexpr std::array<T, N> FilledArray(T value) {
  std::array<T, N> a{};
  for (T& v : a) v = value;
  return a;
}

// MessageCell, as parallel arrays indexed 0 to gCellCount - 1.
inline std::array<int32_t, kMaxMessageCells> gCellKinds{};
inline std::array<int32_t, kMaxMessageCells> gCellSofts = FilledArray<int32_t, kMaxMessageCells>(-1);
inline std::array<int32_t, kMaxMessageCells> gCellGraphs = FilledArray<int32_t, kMaxMessageCells>(-1);
inline std::array<int32_t, kMaxMessageCells> gCellColors{};   // 0xRRGGBB
inline std::array<int32_t, kMaxMessageCells> gCellX{};        // relative to the text origin
inline std::array<int32_t, kMaxMessageCells> gCellY{};
inline std::array<int32_t, kMaxMessageCells> gCellLines{};    // 1 + text line; 0 free-size
inline std::array<int32_t, kMaxMessageCells> gCellSizes{};    // free-size pixel size; 0 atlas
// Glyph: start delay and fade (above 255 hidden, 255 to 1 fading in, 0 shown).
// Command: 1 when made, or the milliseconds of a timed wait; 0 done.
inline std::array<int32_t, kMaxMessageCells> gCellCountdowns{};
inline std::array<int32_t, kMaxMessageCells> gCellAppearEffects{};  // 0 the default
inline std::array<int32_t, kMaxMessageCells> gCellSpeeds{};         // fade per frame
inline std::array<int32_t, kMaxMessageCells> gCellCommands{};       // 1-19 action, 100-108 built-in

inline int32_t gCellCount = 0;
inline int32_t gFirstPendingCell = 0;
inline int32_t gInlineActionCount = 0;

// InlineAction, numbers 1 to 19.
inline std::array<int32_t, kInlineActionSlots> gInlineActionKinds{};
inline std::array<int32_t, kInlineActionSlots> gInlineActionArgs{};
inline std::array<int32_t, kInlineActionSlots> gInlineActionArgs2{};
inline std::array<std::string, kInlineActionSlots> gInlineActionTexts;

// Cell drawer state shared with the input and the page clear: the click-wait
// state, and the milliseconds that stand in for an inline voice that could not
// be played (counted down by a waiting "U" cell).
inline int32_t gCellClickState = kCellClickIdle;
inline int32_t gVoiceWaitTimer = 0;

// One frame of cell work and drawing: glyph cells count down and fade in with
// their appear effect, command cells fire their action or hold the text back
// once the text before them has appeared. `alpha` (0-255) is the window's
// opacity. gTextState falls to 0 on the first frame with nothing pending.
void DrawMessageCells(int alpha);
// The same with the text `shiftY` pixels below its place (negative: above).
void DrawMessageCellsShifted(int alpha, int shiftY);
// The first pending command cell gets countdown 1, so it fires as soon as the
// text before it is shown (a button press in scene and battle modes).
void HastenNextCommandCell();
// While text appears: every cell shown at once; command cells not yet fired
// never fire, except that a new-page mark still hides the page before it.
void RevealAllMessageCells();
// RevealAllMessageCells when the page's text is still appearing (gTextState 1).
void FinishMessageDisplay();

// What the command cells call in other layers. The engine's operations by
// default; tests put recorders here.
struct CellActionOps {
  void (*showSpriteAtPosition)(int position, const std::string& name, int transition);
  int (*playVoice)(std::string_view name);  // 0 played, 1 not played, -1 missing
  bool (*isVoicePlaying)();
  bool (*isSoundEffectPlaying)();
  void (*stopSoundEffect)();
  void (*playMultiSound)(std::string_view name);
  void (*setFacePicture)(const std::string& name, int transition);
  void (*setBackground)(const std::string& name, int transition);
  void (*setSpeakerName)(const std::string& name, int32_t colour);
  void (*startEffect)(const std::string& name, int slot, int flags);
};
CellActionOps& CellOps();
CellActionOps DefaultCellActionOps();

KORU_FRESH_STATE(MessageCells, gCellKinds, gCellSofts, gCellGraphs, gCellColors, gCellX, gCellY, gCellLines, gCellSizes,
    gCellCountdowns, gCellAppearEffects, gCellSpeeds, gCellCommands, gCellCount, gFirstPendingCell, gInlineActionCount,
    gInlineActionKinds, gInlineActionArgs, gInlineActionArgs2, gInlineActionTexts, gCellClickState, gVoiceWaitTimer);

}  // namespace koru::presentation
