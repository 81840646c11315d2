#include "presentation/message_cells.h"

#include "platform/fresh_state.h"
#include "platform/kit_draw.h"
#include "presentation/background.h"
#include "presentation/effects.h"
#include "presentation/font_atlas.h"
#include "presentation/message_layout.h"
#include "presentation/message_window.h"
#include "presentation/objects.h"
#include "presentation/sprites.h"
#include "presentation/text_draw.h"
#include "sound/channels.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::presentation {

namespace {

using state::gVarBankS;
namespace SysSlot = state::SysSlot;

constexpr int kCommandMillisecondsPerFrame = 16;

// What a performed command asks for.
enum class Wait { Done, GoOn };

// An inline action (1 to 19) reached by the text. A MANP action becomes an
// effect hold in its cell and waits this frame.
Wait PerformInlineAction(int cell, int number) {
  if (number < 1 || number >= kInlineActionSlots) return Wait::Done;
  const CellActionOps& ops = CellOps();
  const std::string& text = gInlineActionTexts[static_cast<std::size_t>(number)];
  const int arg1 = gInlineActionArgs[static_cast<std::size_t>(number)];
  const int arg2 = gInlineActionArgs2[static_cast<std::size_t>(number)];
  switch (gInlineActionKinds[static_cast<std::size_t>(number)]) {
    case kActionSprite:
      // Stands the character as *SPR would, also where nobody stands yet.
      ops.showSpriteAtPosition(arg1, text, arg2);
      return Wait::Done;
    case kActionVoice:
      if (state::gSkipActive == 0 && ops.playVoice(text) != 0) gVoiceWaitTimer = 1000;
      return Wait::Done;
    case kActionSoundEffect:
      ops.playMultiSound(text);
      return Wait::Done;
    case kActionFace:
      ops.setFacePicture(text, arg1);
      return Wait::Done;
    case kActionBackground:
      ops.setBackground(text, arg1);
      return Wait::Done;
    case kActionName:
      ops.setSpeakerName(text, -1);
      return Wait::Done;
    case kActionEffect:
      ops.startEffect(text, arg1, 0);
      gCellCommands[static_cast<std::size_t>(cell)] = kCommandEffectHold;
      return Wait::GoOn;
    default:  // FLASH and SHAKE do nothing here
      return Wait::Done;
  }
}

Wait PerformCommand(int cell) {
  const CellActionOps& ops = CellOps();
  const int code = gCellCommands[static_cast<std::size_t>(cell)];
  switch (code) {
    case kCommandWaitVoiceOrEffect:
      if (gVoiceWaitTimer != 0) {
        gVoiceWaitTimer -= kCommandMillisecondsPerFrame;
        if (gVoiceWaitTimer > 0) return Wait::GoOn;
        gVoiceWaitTimer = 0;
        return Wait::Done;
      }
      return ops.isVoicePlaying() || ops.isSoundEffectPlaying() ? Wait::GoOn : Wait::Done;
    case kCommandWaitVoice:
      return ops.isVoicePlaying() ? Wait::GoOn : Wait::Done;
    case kCommandWaitEffect:
      return ops.isSoundEffectPlaying() ? Wait::GoOn : Wait::Done;
    case kCommandStopEffect:
      ops.stopSoundEffect();
      return Wait::Done;
    case kCommandNewPage:
      gFirstPendingCell = cell + 1;
      gNamePlateState = kNamePlateHidden;
      return Wait::Done;
    case kCommandClickWait:
      if (gCellClickState == kCellClickPressed) {
        gCellClickState = kCellClickIdle;
        return Wait::Done;
      }
      gCellClickState = kCellClickWaiting;
      return Wait::GoOn;
    case kCommandEffectHold:
      return gEffectWaitMode != 0 ? Wait::GoOn : Wait::Done;
    case kCommandTimedWait:
    case kCommandNothing:
      return Wait::Done;
    default:
      return code < 100 ? PerformInlineAction(cell, code) : Wait::Done;
  }
}

// Draws one glyph cell whose drawn countdown is c (0 shown, 255 just starting).
// W and H are the atlas cell size, also for free-size cells.
void DrawGlyphCell(int graph, int x, int y, int effect, int c) {
  const int w = gGlyphCellWidth, h = gGlyphCellHeight;
  auto stretched = [&](int f) {
    const int hx = (f * w / 255) / 2, hy = (f * h / 255) / 2;
    const int cx = x + w / 2, cy = y + h / 2;
    platform::KitDrawGraphStretched(cx - hx, cy - hy, cx + hx, cy + hy, graph, 1);
  };
  switch (effect) {
    case 0:
      platform::KitDrawGraph(x, y, graph, 1);
      break;
    case 1: {  // slides down into place, cut at the top of its cell
      const int d = h * c / 255;
      platform::KitDrawGraphPart(x, y + d, 0, 0, w, h - d, graph, 1, 0);
      break;
    }
    case 2: {  // slides right into place, cut at the left of its cell
      const int d = w * c / 255;
      platform::KitDrawGraphPart(x, y, d, 0, w - d, h, graph, 1, 0);
      break;
    }
    case 3:  // grows from nothing
      stretched(255 - c);
      break;
    case 4:  // shrinks from twice its size
      stretched(c + 255);
      break;
    case 5:  // from three times
      stretched(2 * c + 255);
      break;
    case 6:  // from four times
      stretched(3 * c + 255);
      break;
    default:  // not drawn
      break;
  }
}


}  // namespace

CellActionOps DefaultCellActionOps() {
  return CellActionOps{
      ShowSpriteAtPosition,
      sound::PlayVoice,
      sound::IsVoicePlaying,
      sound::IsSoundEffectPlaying,
      sound::StopSoundEffect,
      sound::PlayMultiSound,
      SetFacePicture,
      SetBackground,
      SetSpeakerName,
      StartEffect,
  };
}

CellActionOps& CellOps() {
  static CellActionOps ops = DefaultCellActionOps();
  return ops;
}
KORU_FRESH_STATE(CellActionOps, CellOps());

void DrawMessageCells(int alpha) { DrawMessageCellsShifted(alpha, 0); }

void DrawMessageCellsShifted(int alpha, int shiftY) {
  if (gTextFadeSpeed == 0) gTextFadeSpeed = 100;
  bool busy = false, waiting = false;
  const int windowX = state::gDrawOriginX + gVarBankS[state::WindowGeometry::WindowX] + gVarBankS[state::WindowGeometry::TextOffsetX];
  const int windowY = state::gDrawOriginY + gVarBankS[state::WindowGeometry::WindowY] +
                      gVarBankS[state::WindowGeometry::TextOffsetY] + shiftY;
  const int compressedPitch = gVarBankS[state::WindowGeometry::LinePitch] - 8;
  const int count = gCellCount < kMaxMessageCells ? gCellCount : kMaxMessageCells;
  for (int i = gFirstPendingCell < 0 ? 0 : gFirstPendingCell; i < count; ++i) {
    int32_t& countdown = gCellCountdowns[static_cast<std::size_t>(i)];
    const int kind = gCellKinds[static_cast<std::size_t>(i)];
    if (kind == kCellCommand) {
      if (countdown <= 0) continue;
      busy = true;
      // Held back until the cell before it has fully appeared.
      if (i > 0 && gCellCountdowns[static_cast<std::size_t>(i) - 1] != 0) break;
      countdown -= kCommandMillisecondsPerFrame;
      if (countdown >= 0) break;
      countdown = 0;
      if (PerformCommand(i) == Wait::GoOn) {
        waiting = true;
        countdown = 1;
      }
      break;  // the cells after a command cell start from the next frame
    }
    int c = countdown;
    if (c > 0) {
      countdown -= gTextFadeSpeed;
      if (countdown <= 0) {
        countdown = 0;
        c = 0;
      } else {
        busy = true;
        c = countdown;
        // The fade speed becomes a cell's own as the cell starts to appear, so a
        // speed tag takes effect when the text reaches it.
        if (c >= 201 && c <= 255) gTextFadeSpeed = gCellSpeeds[static_cast<std::size_t>(i)];
        if (c > 255) c = 255;
      }
    }
    const int colour = gCellColors[static_cast<std::size_t>(i)];
    platform::KitSetDrawBrightness((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
    platform::KitSetBlendMode(1, alpha * (255 - c) / 255);
    int graph = gCellGraphs[static_cast<std::size_t>(i)];
    if (kind >= kCellHiraganaFirst && kind <= kCellHiraganaLast) {
      graph = HiraganaGraph(kind - kCellHiraganaFirst);
    }
    const int line = gCellLines[static_cast<std::size_t>(i)];
    const int y = gTextPageOverflow != 0 && line != 0 ? (line - 1) * compressedPitch + 4
                                                      : gCellY[static_cast<std::size_t>(i)];
    int effect = gCellAppearEffects[static_cast<std::size_t>(i)];
    if (effect == 0) effect = gVarBankS[SysSlot::CharAppearEffect];
    DrawGlyphCell(graph, windowX + gCellX[static_cast<std::size_t>(i)], windowY + y, effect, c);
  }
  platform::KitSetDrawBrightness(255, 255, 255);
  if (!busy && !waiting) state::gTextState = 0;
}

void HastenNextCommandCell() {
  const int count = gCellCount < kMaxMessageCells ? gCellCount : kMaxMessageCells;
  for (int i = gFirstPendingCell < 0 ? 0 : gFirstPendingCell; i < count; ++i) {
    if (gCellKinds[static_cast<std::size_t>(i)] == kCellCommand && gCellCountdowns[static_cast<std::size_t>(i)] > 0) {
      gCellCountdowns[static_cast<std::size_t>(i)] = 1;
      return;
    }
  }
}

void RevealAllMessageCells() {
  if (state::gTextState == 0) return;
  const int count = gCellCount < kMaxMessageCells ? gCellCount : kMaxMessageCells;
  for (int i = 0; i < count; ++i) {
    int32_t& countdown = gCellCountdowns[static_cast<std::size_t>(i)];
    // A new-page mark the text had not reached still ends the page before it:
    // otherwise both pages would be drawn over each other from the top line.
    if (i >= gFirstPendingCell && countdown > 0 && gCellKinds[static_cast<std::size_t>(i)] == kCellCommand &&
        gCellCommands[static_cast<std::size_t>(i)] == kCommandNewPage) {
      gFirstPendingCell = i + 1;
      gNamePlateState = kNamePlateHidden;
    }
    countdown = 0;
  }
}

void FinishMessageDisplay() {
  if (state::gTextState == 1) RevealAllMessageCells();
}

}  // namespace koru::presentation
