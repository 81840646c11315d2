// Scripted effect objects: small animations (a sweat drop, a sparkle, a heart)
// attached to the five standing-character positions, one effect slot per
// position.
//
// Each is a section of the "_object" definition entry (or "_manpu" when there is
// no "_object"), compiled when it starts into a short bytecode program of its
// slot: one-letter commands with operands, ten value tables, ten registers, two
// loop levels and ten clones of its picture. Every tick runs each running slot
// until a command ends its tick; the compositor draws the slots behind the
// characters (layer 0) and in front of them (layer 1). An effect of the "DEVOTE"
// or "CLICK" type holds the script until it halts or stops.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/fresh_state.h"
#include "platform/handles.h"
#include "platform/kit_soft_image.h"
#include "platform/string_list.h"

namespace koru::presentation {

inline constexpr int kEffectSlots = 5;
inline constexpr int kEffectCodeSize = 1000;
inline constexpr int kEffectFrameCount = 255;  // pictures of a slot; picture k is frame k + 1
inline constexpr int kEffectSounds = 10;
inline constexpr int kEffectTables = 10;
inline constexpr int kEffectTableSize = 200;
inline constexpr int kEffectRegisters = 10;
inline constexpr int kEffectClones = 10;

// Opcodes of the compiled code. A command with three opcodes takes its operand
// absolute (+0), relative (+1) or from a source byte (+2): a table 0-9 or a
// register (10 + number).
enum EffectOpcode : uint8_t {
  kEffectEnd = 0,
  kEffectFrame = 1,
  kEffectX = 4,
  kEffectY = 7,
  kEffectAlpha = 10,
  kEffectAngle = 13,
  kEffectWait = 16,
  kEffectTicksPerFrame = 17,
  kEffectLoop = 18,
  kEffectLoopEnd = 19,
  kEffectInnerLoop = 20,
  kEffectInnerLoopEnd = 21,
  kEffectZoom = 22,
  kEffectHalt = 25,
  kEffectEndTick = 26,
  kEffectLayer = 27,
  kEffectShake = 28,
  kEffectSound = 29,
  kEffectRegister = 30,
  kEffectClone = 33,
  kEffectTurnY = 34,
  kEffectTurnX = 37,
  kEffectDistance = 40,
};

// Values of a clone command: 32000 keeps the field, 31000 + d reads table d,
// 31010 + d register d; -30000 to 30000 are values, anything else reads 0.
inline constexpr int kEffectCloneKeep = 32000;
inline constexpr int kEffectCloneTable = 31000;
inline constexpr int kEffectCloneRegister = 31010;
inline constexpr int kEffectCloneLimit = 30000;

inline bool ValidEffectSlot(int slot) { return slot >= 0 && slot < kEffectSlots; }

// Slot states.
inline constexpr int kEffectFree = 0;
inline constexpr int kEffectRunning = 1;
inline constexpr int kEffectHalted = 2;  // no more commands; the last picture stays

// gEffectWaitMode: how an effect holds the script.
inline constexpr int kEffectWaitNone = 0;
inline constexpr int kEffectWaitDevote = 1;  // until it halts or stops
inline constexpr int kEffectWaitClick = 2;   // the same, and a click runs it there at once

// Per slot.
inline int32_t gEffectSlotStates[kEffectSlots];
// The definition loaded in the slot: starting the same name again does nothing.
inline std::string gEffectSlotNames[kEffectSlots];
// The definition running, and the last one started without "CONT" (run again
// first when a saved game is loaded). Both saved with a game.
inline std::string gEffectNames[kEffectSlots];
inline std::string gEffectBaseNames[kEffectSlots];
// The definition started in the slot when it stops ("" none).
inline std::string gEffectChainNames[kEffectSlots];

inline uint8_t gEffectCode[kEffectSlots][kEffectCodeSize];
inline int32_t gEffectCodeLengths[kEffectSlots];
inline int32_t gEffectPcs[kEffectSlots];
// Code position after the operand of the last "[" and "{" compiled.
inline int32_t gEffectLoopStarts[kEffectSlots];
inline int32_t gEffectInnerLoopStarts[kEffectSlots];
// Passes left of the outer and inner loop (0 or below: for ever).
inline int32_t gEffectLoopCounts[kEffectSlots];
inline int32_t gEffectInnerLoopCounts[kEffectSlots];

inline int32_t gEffectFrameCounts[kEffectSlots];
using EffectFrameHandles = std::array<std::array<int32_t, kEffectFrameCount>, kEffectSlots>;
inline EffectFrameHandles gEffectFrameSoftImages = platform::NoHandleRows<kEffectSlots, kEffectFrameCount>();
inline EffectFrameHandles gEffectFrameGraphs = platform::NoHandleRows<kEffectSlots, kEffectFrameCount>();
inline int32_t gEffectFrameWidths[kEffectSlots][kEffectFrameCount];
inline int32_t gEffectFrameHeights[kEffectSlots][kEffectFrameCount];
// The name of each picture: a picture named more than once in a slot is loaded
// once and shared by name; with "OFF_MEM" the pictures are loaded one at a
// time, by these names, when shown.
inline std::string gEffectFrameNames[kEffectSlots][kEffectFrameCount];
inline int32_t gEffectOffMem[kEffectSlots];
// The frames loaded on demand (0 none): the one shown, and the back of a turn.
inline int32_t gEffectLoadedFrames[kEffectSlots];
inline int32_t gEffectLoadedBacks[kEffectSlots];
// Names of the "S" command, numbered from 1.
inline std::string gEffectSoundNames[kEffectSlots][kEffectSounds];

inline int32_t gEffectTables[kEffectSlots][kEffectTables][kEffectTableSize];
inline int32_t gEffectTableLengths[kEffectSlots][kEffectTables];
inline int32_t gEffectTableReadIndices[kEffectSlots][kEffectTables];
inline int32_t gEffectTableLoopBacks[kEffectSlots][kEffectTables];
inline int32_t gEffectRegisters[kEffectSlots][kEffectRegisters];

// Origin on the game screen set by "TYPE:"; 1 in gEffectAbsolute2: clone
// positions are screen positions of their top-left corner.
inline int32_t gEffectBaseXs[kEffectSlots];
inline int32_t gEffectBaseYs[kEffectSlots];
inline int32_t gEffectAbsolute2[kEffectSlots];

// The picture: frame (0 none), offset from the base, opacity 0-255, zoom per
// mille, turns in 256ths of a turn (in the picture plane, about the vertical and
// the horizontal axis), viewing distance of the turns, ticks left to wait, ticks
// per frame, layer (1 in front of the characters, 0 behind).
inline int32_t gEffectFrames[kEffectSlots];
inline int32_t gEffectXs[kEffectSlots];
inline int32_t gEffectYs[kEffectSlots];
inline int32_t gEffectAlphas[kEffectSlots];
inline int32_t gEffectZooms[kEffectSlots];
inline int32_t gEffectRegR[kEffectSlots];
inline int32_t gEffectRegRX[kEffectSlots];
inline int32_t gEffectRegRY[kEffectSlots];
inline int32_t gEffectRegD[kEffectSlots];
inline int32_t gEffectWaits[kEffectSlots];
inline int32_t gEffectTicksPerFrame[kEffectSlots];
inline int32_t gEffectLayers[kEffectSlots];

// Clones: more copies of the slot's pictures.
inline int32_t gEffectCloneFrames[kEffectSlots][kEffectClones];
inline int32_t gEffectCloneXs[kEffectSlots][kEffectClones];
inline int32_t gEffectCloneYs[kEffectSlots][kEffectClones];
inline int32_t gEffectCloneAlphas[kEffectSlots][kEffectClones];
inline int32_t gEffectCloneZooms[kEffectSlots][kEffectClones];
inline int32_t gEffectCloneAngles[kEffectSlots][kEffectClones];

// Non-zero holds the script (kEffectWaitNone, kEffectWaitDevote, kEffectWaitClick).
inline int32_t gEffectWaitMode = kEffectWaitNone;
// The definition line being compiled, for the error entry.
inline std::string gEffectErrorLine;

// --- Definitions ---------------------------------------------------------------

// Starts the definition `name` in `slot` (0-4; any other slot is refused). The
// empty name stops the slot when something is loaded there; the name loaded
// already does nothing. With `runNow`, while the effect holds the script it runs
// at once, up to 1000 commands, until it halts or stops.
void StartEffect(const std::string& name, int slot, int runNow);

// The rest of a start once the definition entry is loaded: the section of
// `name` in its lines (the entry's string table) compiled into the slot, and
// run at once with `runNow`. A missing section changes nothing.
void CompileEffect(const platform::StringList& definition, const std::string& name, int slot, int runNow);

// Compiles one command (text upper-cased) to the end of the slot's code.
void EncodeEffectCommand(const std::string& text, int slot);

// The slot's pictures released and its picture values, clones and registers back
// to their start; state, code, tables and base stay.
void ResetEffectSlot(int slot);
// The slot's pictures released (soft images, graphs, names); frame count 0.
void ReleaseEffectPictures(int slot);
// Lets go of picture k of a slot: its soft image and graph go unless another
// picture of the slot shares them. The name stays.
void DropEffectPicture(int slot, int k);
// What the pictures of one slot may hold, soft images and their graphs
// together: the one budget for what an input may make the engine hold. A
// picture that would carry the slot past it is left out and reported.
inline constexpr int64_t kEffectPictureBudget = platform::kPictureByteBudget;
// Every effect slot back to its empty state, names too; no chain is started and
// nothing holds the script.
void ResetAllEffectSlots();

// Graphs of every loaded picture of the slot, or of every slot that is not free
// for -1; also after the graphics device was lost.
void BuildEffectGraphs(int slot);

// --- Runtime -------------------------------------------------------------------

// True while an effect object holds the script (the effect wait mode is set).
bool EffectObjectWaits();

// One frame of effect time: gLagFrames + 1 ticks of every slot that is not free.
void StepEffects();

// Executes the slot's next command: 0 go on, non-zero the slot's tick ends.
int RunEffectCommand(int slot);

// The source named by the byte after the slot's opcode: a register for 10-19,
// else the next value of that table.
int ReadEffectSource(int slot);

// Stops effect slot `slot`, which then starts its chain; -1 stops every slot and
// starts no chain.
void StopEffect(int slot);

// On a click while an effect waits for one: steps the effects until none holds
// the script, at most 1000 frames of effect time.
void RunEffectsUntilIdle();

// --- Drawing -------------------------------------------------------------------

// Draws the effect slots of `layer`: 0 behind, 1 in front of the characters.
void DrawEffectLayer(int layer);

KORU_FRESH_STATE(Effects, gEffectSlotStates, gEffectSlotNames, gEffectNames, gEffectBaseNames, gEffectChainNames,
    gEffectCode, gEffectCodeLengths, gEffectPcs, gEffectLoopStarts, gEffectInnerLoopStarts, gEffectLoopCounts,
    gEffectInnerLoopCounts, gEffectFrameCounts, gEffectFrameSoftImages, gEffectFrameGraphs, gEffectFrameWidths,
    gEffectFrameHeights, gEffectFrameNames, gEffectOffMem, gEffectLoadedFrames, gEffectLoadedBacks, gEffectSoundNames,
    gEffectTables, gEffectTableLengths, gEffectTableReadIndices, gEffectTableLoopBacks, gEffectRegisters, gEffectBaseXs,
    gEffectBaseYs, gEffectAbsolute2, gEffectFrames, gEffectXs, gEffectYs, gEffectAlphas, gEffectZooms, gEffectRegR,
    gEffectRegRX, gEffectRegRY, gEffectRegD, gEffectWaits, gEffectTicksPerFrame, gEffectLayers, gEffectCloneFrames,
    gEffectCloneXs, gEffectCloneYs, gEffectCloneAlphas, gEffectCloneZooms, gEffectCloneAngles, gEffectWaitMode,
    gEffectErrorLine);

}  // namespace koru::presentation
