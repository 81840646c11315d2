/*
 * Script commands for the character sprites, free slots, objects and the face picture. Each reads
 * every operand of its record, even those it ignores, so the record is consumed whole. Counts and
 * indexes past their tables are reported through ReportBeyond, and the part that is out of range
 * is skipped. State goes to presentation globals and to the S variable bank, whose object records
 * run from ObjSlots to kObjectRecordsEnd. Most commands return 0, and several set gForcedSteps to
 * 1 after a change; SpriteAnimation returns 1, ending the frame's stepping.
 */
#include "core/commands_sprites.h"

#include <string>

#include "core/commands_presentation.h"
#include "core/new_game.h"
#include "presentation/objects.h"
#include "presentation/sprites.h"
#include "script/slots.h"
#include "state/error_entry.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::core::commands {

namespace {

namespace SysSlot = state::SysSlot;
using presentation::kSpritePositions;
using presentation::kSpriteSlots;

int32_t& S(int index) { return state::gVarBankS[index]; }

// A value beyond the table it indexes, left out.
void ReportBeyond(const StepRecord& r, const std::string& what, int value) {
  // Example message: "BRING count 7 out of range, ignored (script name @record start)".
  state::ReportScriptError(state::kErrorPlay, what + " " + std::to_string(value) + " out of range, ignored (" +
                                                  script::gSlotScriptName[r.slot] + " @" + std::to_string(r.start) +
                                                  ")");
}

// The layout holds the positions for each character count from 1 to 5 in turn: 1+2+3+4+5 = 15
// entries.
constexpr int kLayoutEntries = 15;
// BRING brings a standing character nearer by a quarter of its size a step. The
// sprite zooms are per cent, as ZOOM_SPR gives them and the drawer reads them,
// so its reset is the character's own size.
constexpr int kBringOwnSize = 100;
constexpr int kBringStepPercent = 25;
// A layout value of 0x7FFF leaves its entry unchanged.
constexpr int kNoChange = 0x7FFF;
// The object-parameter record's three values lie inside the object records.
constexpr int kObjectRecordsEnd = SysSlot::ObjSlots + presentation::kObjectSlots * presentation::kObjectRecordSize;
constexpr int kObjectParameters = 400;
// Parameter record k starts at slot 400 + 20 * k, so k = 2 uses slots 440 to 442.
constexpr int kObjectParameterStride = 20;

}  // namespace

int Sprites(StepRecord& r) {
  const int transition = ReadOperandU8(r);
  const int count = ReadOperandU8(r);
  HideNamePlate();
  // The record's start is kept as the position of the last sprite command.
  presentation::gLastSpriteCommandPos = r.start;
  // From free mode the set starts on an empty stage.
  if (presentation::gSpriteCount == -1) presentation::ClearAllSprites(0);
  // Six names fit a record but not the layout, whose five positions a save keeps.
  if (count > kSpritePositions) ReportBeyond(r, "SPR name count", count);
  for (int i = 0; i < count; ++i) {
    const std::string& name = ReadOperandOptionalString(r);
    // An empty name or "-" keeps the name already at that position. Example: count 6 reports,
    // reads all six names, stores the first five and sets the count to 5.
    if (i < kSpritePositions && !name.empty() && name != "-") presentation::gSpriteNames[i] = name;
  }
  presentation::gSpriteCount = count < kSpritePositions ? count : kSpritePositions;
  presentation::ShowSpriteSet(transition);
  return 0;
}

int ClearSprites(StepRecord& r) {
  presentation::ClearAllSprites(ReadOperandU8(r));
  return 0;
}

int Bring(StepRecord& r) {
  ReadOperandU8(r);  // the speed: all zooms are immediate
  const int count = ReadOperandU8(r);
  if (count == 0) {
    // A count of 0 resets all five positions to their own size, and no further operands are read.
    for (int q = 0; q < kSpritePositions; ++q) presentation::gSpriteZooms[static_cast<std::size_t>(q)] = kBringOwnSize;
    return 0;
  }
  // The raw count is stored even when it is out of range.
  S(SysSlot::BringCount) = count;
  if (count > kSpritePositions) ReportBeyond(r, "BRING count", count);
  for (int i = 0; i < count; ++i) {
    const int step = ReadOperandU8(r);
    if (i < kSpritePositions) {
      // Example: step 2 gives 100 + 25 * 2 = 150 per cent.
      presentation::gSpriteZooms[static_cast<std::size_t>(i)] = kBringOwnSize + kBringStepPercent * step;
    }
  }
  return 0;
}

int ObjectMode(StepRecord& r) {
  const int mode = ReadOperandU8(r);
  // Modes 0 and 1 force a step; modes 0 to 3 are stored as they are.
  if (mode < 2) state::gForcedSteps = 1;
  if (mode <= 3) {
    S(SysSlot::ObjMode) = mode;
    return 0;
  }
  // Any higher mode calls DeleteObject(-1), zeroes each object record slot and sets the mode to 0.
  presentation::DeleteObject(-1);
  for (int s = SysSlot::ObjSlots; s < kObjectRecordsEnd; ++s) S(s) = 0;
  S(SysSlot::ObjMode) = 0;
  return 0;
}

int ObjectSet(StepRecord& r) {
  const int slot = ReadOperandU8(r);
  const std::string name = ReadOperandOptionalString(r);
  const int x = ReadOperandI16(r);
  const int y = ReadOperandI16(r);
  ReadOperandU8(r);  // the layer: an object set with OBJ_SET is drawn at layer 2; OBJ changes it
  presentation::SetObject(slot, name, x, y);
  state::gForcedSteps = 1;
  return 0;
}

int ObjectDelete(StepRecord& r) {
  presentation::DeleteObject(ReadOperandU8(r));
  state::gForcedSteps = 1;
  return 0;
}

int ObjectAnimate(StepRecord& r) {
  const int kind = ReadOperandU8(r);
  const int slot = ReadOperandU8(r);
  const int milliseconds = ReadOperandI16(r);
  const int x = ReadOperandI16(r);
  const int y = ReadOperandI16(r);
  ReadOperandI16(r);  // a fourth value the object layer does not use
  presentation::AnimateObject(kind, slot, milliseconds, x, y);
  return 0;
}

int ObjectParameters(StepRecord& r) {
  const int k = ReadOperandU8(r);
  const int a = ReadOperandU16(r);
  const int b = ReadOperandU16(r);
  const int first = kObjectParameters + kObjectParameterStride * k;
  // All three slots must lie before kObjectRecordsEnd; otherwise the whole record is ignored with
  // a report.
  if (first + 2 >= kObjectRecordsEnd) {
    ReportBeyond(r, "Object parameter record", k);
    return 0;
  }
  S(first) = 1;
  // a and b are variable numbers: their values, not the numbers, are stored after a 1 in the first
  // slot.
  S(first + 1) = state::ReadVariable(a);
  S(first + 2) = state::ReadVariable(b);
  return 0;
}

int Face(StepRecord& r) {
  const int transition = ReadOperandU8(r);
  presentation::SetFacePicture(ReadOperandOptionalString(r), transition);
  if (transition == 0) state::gForcedSteps = 1;
  return 0;
}

int ObjectFieldValues(StepRecord& r) {
  const int count = ReadOperandU8(r);
  if (count == 0) return 0;
  const int32_t object = state::ReadVariable(ReadOperandU16(r));
  const bool known = object >= 0 && object < presentation::kObjectSlots;
  if (!known) ReportBeyond(r, "OBJ object", object);
  if (count > presentation::kObjectRecordSize) ReportBeyond(r, "OBJ value count", count);
  // The count includes the object operand, so count 4 reads the object and three values into
  // fields 1 to 3; field 0 is not written here. Values are still read for an unknown object so the
  // record is consumed.
  for (int field = 1; field < count; ++field) {
    const int32_t value = state::ReadVariable(ReadOperandU16(r));
    if (known && field < presentation::kObjectRecordSize) presentation::ObjectField(object, field) = value;
  }
  return 0;
}

int SpriteAnimation(StepRecord& r) {
  const int position = ReadOperandU8(r);
  const int milliseconds = ReadOperandI16(r);
  const int a = ReadOperandI16(r);
  const int b = ReadOperandI16(r);
  // The opcode's distance from IN_SPR picks the animation: IN_SPR gives 0, OUT_SPR 1, MOV_SPR 2.
  presentation::AnimateSprite(r.opcode - script::Op::InSpr, position, milliseconds, a, b);
  return 1;
}

int PositionSprite(StepRecord& r) {
  const int slot = ReadOperandU8(r);
  const int x = ReadOperandI16(r);
  const int y = ReadOperandI16(r);
  ReadOperandI16(r);  // a third value the sprite layer does not use
  presentation::MoveSpriteSlot(slot, x, y);
  state::gForcedSteps = 1;
  return 0;
}

int CharSlot(StepRecord& r) {
  const int slot = ReadOperandU8(r);
  const std::string name = ReadOperandOptionalString(r);
  const int x = ReadOperandI16(r);
  const int y = ReadOperandI16(r);
  presentation::SetCharSlot(slot, name, x, y);
  state::gForcedSteps = 1;
  return 0;
}

int DeleteChar(StepRecord& r) {
  presentation::DeleteCharSlot(ReadOperandU8(r));
  state::gForcedSteps = 1;
  return 0;
}

int SpriteAlpha(StepRecord& r) {
  const int slot = ReadOperandU8(r);
  const int alpha = ReadOperandU8(r);
  if (slot < kSpriteSlots) {
    presentation::gSpriteAlphas[static_cast<std::size_t>(slot)] = alpha;
  } else {
    ReportBeyond(r, "TRANS_SPR slot", slot);
  }
  // Forced steps are set even when the slot was out of range.
  state::gForcedSteps = 1;
  return 0;
}

int SpriteZoom(StepRecord& r) {
  const int slot = ReadOperandU8(r);
  const int zoom = ReadOperandI16(r);
  ReadOperandU16(r);  // a second value the sprite layer does not use
  if (slot < kSpriteSlots) {
    presentation::gSpriteZooms[static_cast<std::size_t>(slot)] = zoom;
  } else {
    ReportBeyond(r, "ZOOM_SPR slot", slot);
  }
  state::gForcedSteps = 1;
  return 0;
}

int SpriteLayout(StepRecord& r) {
  const int kind = ReadOperandU8(r);
  // Kind 3 has no count operand: it resets the positions and returns.
  if (kind == 3) {
    ResetSpritePositions();
    return 0;
  }
  const int count = ReadOperandU8(r);
  // Kind 0 and 1 fill the layout entries of `count` characters, kind 2 the start alphas.
  int first = 0, entries = 0;
  if (kind == 0) first = SysSlot::CharPosX;
  if (kind == 1) first = SysSlot::CharPosY;
  if (kind == 2) first = SysSlot::CharTargetAlpha;
  // For kinds 0 and 1, the values for count characters start at the triangular offset: count 3
  // writes entries 3 to 5, count 5 entries 10 to 14. Kind 2 starts at 0 with five entries.
  const int base = kind == 2 ? 0 : count * (count - 1) / 2;
  if (kind <= 1) entries = kLayoutEntries;
  if (kind == 2) entries = kSpritePositions;
  bool reported = false;
  for (int i = 0; i < count; ++i) {
    const int value = ReadOperandI16(r);
    // Kinds above 3 leave first at 0, so their values are read and dropped.
    if (first == 0 || value == kNoChange) continue;
    if (base + i >= entries) {
      // Only the first overflow is reported.
      if (!reported) ReportBeyond(r, "SET_SPR count", count);
      reported = true;
      continue;
    }
    S(first + base + i) = value;
  }
  return 0;
}

}  // namespace koru::core::commands
