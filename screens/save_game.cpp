#include "screens/save_game.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <span>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/fresh_state.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_window.h"
#include "presentation/background.h"
#include "presentation/backlog_store.h"
#include "presentation/bg_animation.h"
#include "presentation/effects.h"
#include "presentation/hooks.h"
#include "presentation/message_layout.h"
#include "presentation/message_window.h"
#include "presentation/objects.h"
#include "presentation/page_clear.h"
#include "presentation/screen_capture.h"
#include "presentation/sprites.h"
#include "presentation/text_draw.h"
#include "presentation/transitions.h"
#include "resources/picture_lookup.h"
#include "screens/dialogs.h"
#include "screens/gallery.h"
#include "screens/graphics_restore.h"
#include "screens/save_load_screen.h"
#include "screens/scene_reset.h"
#include "screens/slot_files.h"
#include "screens/system_menu.h"
#include "script/container.h"
#include "script/interpreter_state.h"
#include "script/logs.h"
#include "script/script_loading.h"
#include "script/slots.h"
#include "sound/channels.h"
#include "sound/wady_stream.h"
#include "state/config_record.h"
#include "state/game_state.h"
#include "state/registry.h"
#include "state/sys_slots.h"
#include "state/system_definitions.h"
#include "state/variables.h"

namespace koru::screens {
namespace {

using state::gVarBankS;
namespace S = state::SysSlot;

// Engine slots that carry the interpreter and scene state through a save.
constexpr int kSavedTextColumn = 196;
constexpr int kSavedTextLine = 197;
constexpr int kSavedNamePlateState = 804;
constexpr int kSavedGameMode = 805;
constexpr int kSavedScriptWait = 806;
constexpr int kSavedSpriteCount = 807;
constexpr int kSavedBlockSaveWords = 810;
constexpr int kSavedReturnPositions = 820;
constexpr int kSavedCallBlockDepths = 830;
constexpr int kSavedChoiceBlockEnds = 840;
constexpr int kSavedTableLength = 10;
constexpr int kMaxSetSprites = 5;

RestoreOps& RestoreTable() {
  static RestoreOps ops = DefaultRestoreOps();
  return ops;
}
KORU_FRESH_STATE(RestoreOps, RestoreTable());

std::string SaveHeader() {
  const platform::LocalDateTime t = platform::KitGetLocalDateTime();
  const std::string& title = state::gNameSlots[9];
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%d/%02d/%02d %02d:%02d:%02d\n", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return stamp + (title == "0" ? std::string() : title);
}

std::string JoinLines(const platform::StringList& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.items.size(); ++i) {
    if (i != 0) text += '\n';
    text += lines.items[i];
  }
  return text;
}

// Pieces between line feeds; a last piece is kept when it is not empty.
platform::StringList SplitLines(const std::string& text) {
  platform::StringList lines;
  std::size_t start = 0;
  for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
    lines.Add(text.substr(start, nl - start));
  }
  if (start < text.size()) lines.Add(text.substr(start));
  return lines;
}

SlotSave CaptureTextBlock() {
  using namespace presentation;
  SlotSave save;
  save.header = SaveHeader();
  save.mainScript = script::gSlotScriptName[script::ScriptSlotId::MainSlot];
  std::copy_n(script::gCallStackNames, save.callStackNames.size(), save.callStackNames.begin());
  save.bgName = gBgName;
  save.overlayName = gOverlayPictureName;
  save.maskName = gMaskPictureName;
  std::copy_n(gSpriteNames, save.spriteNames.size(), save.spriteNames.begin());
  save.speakerPlateName = gSpeakerPlateName;
  save.lastVoiceName = sound::gLastVoiceName;
  save.thumbnailName = gSaveThumbnailName;
  save.pageText = JoinLines(gPageLines);
  std::copy_n(state::gNameSlots + 4, save.nameSlots.size(), save.nameSlots.begin());
  save.loopSoundName = sound::gLoopSoundName;
  std::copy_n(gObjectNames, save.objectNames.size(), save.objectNames.begin());
  save.faceName = gFaceName;
  save.customWindowName = gCustomWindowPictureName;
  save.pageSpeaker = gPageSpeaker;
  save.pageVoices = gPageVoices;
  save.bgAnimName = gBgAnimName;
  save.backgroundVoices = sound::gBackgroundVoiceName;
  std::copy_n(gEffectNames, save.effectNames.size(), save.effectNames.begin());
  std::copy_n(gEffectBaseNames, save.effectBaseNames.size(), save.effectBaseNames.begin());
  int pages = gBacklogLists[0].Count();
  for (const platform::StringList& list : gBacklogLists) pages = std::min(pages, list.Count());
  for (int i = pages - 1; i >= 0; --i) {
    BacklogPage page;
    for (std::size_t k = 0; k < page.size(); ++k) page[k] = gBacklogLists[k].At(i);
    save.backlogPages.push_back(std::move(page));
  }
  return save;
}

void CopyToSlots(const int32_t* values, int first) {
  std::copy_n(values, kSavedTableLength, gVarBankS + first);
}
void CopyFromSlots(int first, int32_t* values) {
  std::copy_n(gVarBankS + first, kSavedTableLength, values);
}

void StoreInterpreterState() {
  const bool choiceOpen = state::gGameMode == state::kModeChoice || state::gGameMode == state::kModeClickMap;
  gVarBankS[kSavedTextColumn] = presentation::gTextColumn;
  gVarBankS[kSavedTextLine] = presentation::gTextLine;
  gVarBankS[S::CallDepth] = script::gCallDepth;
  // An open choice already counts its block; the load shows it again by running its head.
  gVarBankS[S::BlockDepth] = script::gBlockDepth - (choiceOpen ? 1 : 0);
  gVarBankS[kSavedNamePlateState] = presentation::gNamePlateState;
  gVarBankS[kSavedGameMode] = state::gGameMode;
  gVarBankS[kSavedScriptWait] = state::gScriptWait;
  gVarBankS[kSavedSpriteCount] = presentation::gSpriteCount;
  CopyToSlots(gBlockSaveWords, kSavedBlockSaveWords);
  CopyToSlots(script::gCallReturnPositions, kSavedReturnPositions);
  CopyToSlots(script::gCallBlockDepths, kSavedCallBlockDepths);
  CopyToSlots(script::gChoiceBlockEnds, kSavedChoiceBlockEnds);
  gVarBankS[S::CurrentLine] = script::gSlotLine[script::ScriptSlotId::MainSlot];
}

// The banks for a save. An object flying in is saved where its flight ends
// (the running game keeps it where it is). The positions set mode left on
// screen in free mode stand at points of their own, which go into the L block's
// copy of the S bank: a load reads them from there and the bank as it was, so
// the layout that the next SPR reads from the same elements stays the script's.
// The music number is the music the player hears, whoever started it: a game
// started over music that plays on (a new game's reset clears the slot) is saved
// with that music, which the load starts again. Without a sound device no music
// is started, and the slot goes as it stands.
std::vector<uint8_t> CaptureBanks() {
  std::array<int32_t, std::size(state::gVarBankS)> bank;
  std::copy(std::begin(gVarBankS), std::end(gVarBankS), bank.begin());
  presentation::SettleObjectFlightInto(bank.data());
  if (sound::gSoundReady) bank[S::CurrentBgm] = sound::gBgmNumberPlaying;
  std::array<int32_t, kSCopyCount> copy;
  std::copy_n(bank.begin(), copy.size(), copy.begin());
  presentation::WriteKeptPositionPoints(copy.data());
  return CaptureSlotBanks(copy.data(), bank.data());
}

// The L block's copy of the S bank as a save holds it.
std::array<int32_t, kSCopyCount> SavedSCopy(const SlotSave& save) {
  std::array<int32_t, kSCopyCount> copy;
  for (int i = 0; i < kSCopyCount; ++i) copy[static_cast<std::size_t>(i)] = SavedSCopyValue(save, i);
  return copy;
}

// Nearest-neighbour: thumbnail pixel (x, y) takes the source pixel
// ((x * (W << shift) / w) >> shift, likewise for y).
void ScaleInto(int soft, int shift, int width, int height, std::span<uint8_t> out) {
  int sw = 0, sh = 0;
  const uint8_t* src = platform::KitGetSoftImagePixels(soft);
  if (!src || platform::KitGetSoftImageSize(soft, &sw, &sh) != 0 || sw <= 0 || sh <= 0) return;
  const int64_t stepX = (static_cast<int64_t>(sw) << shift) / width;
  const int64_t stepY = (static_cast<int64_t>(sh) << shift) / height;
  for (int y = 0; y < height; ++y) {
    const int64_t sy = std::min<int64_t>((y * stepY) >> shift, sh - 1);
    for (int x = 0; x < width; ++x) {
      const int64_t sx = std::min<int64_t>((x * stepX) >> shift, sw - 1);
      std::copy_n(src + (sy * sw + sx) * 4, 4, out.data() + (static_cast<std::size_t>(y) * width + x) * 4);
    }
  }
}

// What a load continues from, worked out before anything changes.
struct ResumePoint {
  int32_t position = 0;
};

bool Within(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

// The main script must exist and the saved position must be one of its
// records; a script changed since the save continues after the saved line.
bool FindResumePoint(const SlotSave& save, ResumePoint& resume) {
  script::CompiledScript main;
  int32_t readBase = 0;
  if (save.mainScript.empty() || script::ReadCompiledScript(save.mainScript, main, readBase) != 0) return false;
  const std::span<const uint8_t> code(main.code);
  const int32_t position = SavedSValue(save, S::ScriptPosition);
  const int32_t line = SavedSValue(save, S::CurrentLine);
  script::RecordHead head;
  int at = 0;
  while (at < position && script::ReadRecordHead(code, at, head)) at = head.Next();
  const bool onRecord = at == position && script::ReadRecordHead(code, at, head);
  if (onRecord && (line == 0 || head.sourceLine == line)) {
    resume.position = position;
    return true;
  }
  if (line == 0) return false;
  resume.position = script::FindRecordForLine(code, line + 1);
  return true;
}

bool CheckSavedState(const SlotSave& save, ResumePoint& resume) {
  return Within(SavedSValue(save, S::CallDepth), 0, script::kMaxCallDepth) &&
         Within(SavedSValue(save, S::BlockDepth), 0, script::kMaxBlockDepth) &&
         Within(SavedSValue(save, kSavedSpriteCount), -1, kMaxSetSprites) && FindResumePoint(save, resume);
}

// Steps 5 and 6 of the rebuild: the banks (keeping the global B bytes and S6)
// and the names of the text block.
void RestoreBanksAndNames(const SlotSave& save) {
  using namespace presentation;
  std::array<uint8_t, kGlobalBCount> globalB;
  std::copy_n(state::gVarBankB + kGlobalBFirst, kGlobalBCount, globalB.begin());
  const int32_t namesChanged = gVarBankS[S::NamesChanged];
  RestoreSlotBanks(save.banks);
  state::gLoadInProgress = 1;
  gVarBankS[S::NamesChanged] = namesChanged;
  std::copy(globalB.begin(), globalB.end(), state::gVarBankB + kGlobalBFirst);
  // A CALL2 sub-script lived in slot 1, which a save does not keep.
  gVarBankS[S::Call2Active] = 0;

  std::copy(save.callStackNames.begin(), save.callStackNames.end(), script::gCallStackNames);
  gBgName = save.bgName;
  gOverlayPictureName = save.overlayName;
  gMaskPictureName = save.maskName;
  std::copy(save.spriteNames.begin(), save.spriteNames.end(), gSpriteNames);
  gSpeakerPlateName = save.speakerPlateName;
  sound::gLastVoiceName = save.lastVoiceName;
  gSaveThumbnailName = save.thumbnailName;
  gPageLines = SplitLines(save.pageText);
  std::copy(save.nameSlots.begin(), save.nameSlots.end(), state::gNameSlots + 4);
  sound::gLoopSoundName = save.loopSoundName;
  std::copy(save.objectNames.begin(), save.objectNames.end(), gObjectNames);
  gFaceName = save.faceName;
  gCustomWindowPictureName = save.customWindowName;
  gPageSpeaker = save.pageSpeaker;
  gPageVoices = save.pageVoices;
  gBgAnimName = save.bgAnimName;
  sound::gBackgroundVoiceName = save.backgroundVoices;
  if (!save.backgroundVoices.empty()) sound::PlayBackgroundVoices(save.backgroundVoices);
  Restore().resetAllEffectSlots();
  std::copy(save.effectNames.begin(), save.effectNames.end(), gEffectNames);
  std::copy(save.effectBaseNames.begin(), save.effectBaseNames.end(), gEffectBaseNames);
  state::gTitleMode = 0;
  for (platform::StringList& list : gBacklogLists) list.Clear();
  for (const BacklogPage& page : save.backlogPages) {
    for (std::size_t k = 0; k < page.size(); ++k) gBacklogLists[k].items.insert(gBacklogLists[k].items.begin(), page[k]);
  }
}

// Steps 7 to 11: background, sprites, effects, objects, window and face.
void RestoreScene(const SlotSave& save) {
  using namespace presentation;
  if (!gBgAnimName.empty()) {
    Restore().startBgFrameAnimation(std::string(gBgAnimName));
  } else {
    ShowBackgroundAgain(-1);
  }
  SetOverlayPicture(std::string(gOverlayPictureName), -1);

  // In both modes the positions, alphas and offsets saved win over those that
  // setting the characters again computes: a script reads them as saved.
  std::array<int32_t, kSpriteStateCount> spriteState;
  std::copy_n(gVarBankS + kSpriteStateFirst, kSpriteStateCount, spriteState.begin());
  gSpriteCount = gVarBankS[kSavedSpriteCount];
  if (gSpriteCount == -1) {
    ReadKeptPositionPoints(SavedSCopy(save).data());
    Restore().restoreCharSlots();
  } else {
    Restore().showSpriteSet(-1);
  }
  std::copy(spriteState.begin(), spriteState.end(), gVarBankS + kSpriteStateFirst);

  for (int slot = 0; slot < kEffectSlots; ++slot) {
    const std::string name = gEffectNames[slot];
    const std::string base = gEffectBaseNames[slot];
    if (name.empty()) continue;
    if (base != name) Restore().startEffect(base, slot, 1);
    Restore().startEffect(name, slot, 1);
  }

  Restore().restoreObjects();
  const int32_t style = gVarBankS[S::WindowStyle];
  gVarBankS[S::WindowStyle] = -1;
  SetTextWindowMode(style);

  if (!gFaceName.empty()) {
    Restore().setFacePicture(std::string(gFaceName), 0);
  } else {
    gFaceState = 0;
    gFaceTextIndent = 0;
    if (state::gConfig.faceShiftsText != 0) gVarBankS[state::WindowGeometry::CharsPerLine] = presentation::gModeCharsPerLine;
  }
}

// Step 12: the main script at its saved record, with the call stack and the
// choice blocks.
void RestoreScript(const std::string& mainScript, const ResumePoint& resume) {
  state::gForcedSteps = 0;
  script::gCallDepth = gVarBankS[S::CallDepth];
  script::LoadScriptIntoSlot(mainScript, script::ScriptSlotId::MainSlot);
  script::gBlockDepth = gVarBankS[S::BlockDepth];
  script::gSlotPosition[script::ScriptSlotId::MainSlot] = resume.position;
  presentation::gNamePlateState = gVarBankS[kSavedNamePlateState];
  state::gScriptWait = state::kWaitNone;
  state::gGameMode = state::kModeScene;
  presentation::gSpriteCount = gVarBankS[kSavedSpriteCount];
  state::gAutoLevel = 0;
  state::gTextState = 0;
  script::ResetInterpreterState();
  CopyFromSlots(kSavedReturnPositions, script::gCallReturnPositions);
  CopyFromSlots(kSavedCallBlockDepths, script::gCallBlockDepths);
  CopyFromSlots(kSavedBlockSaveWords, gBlockSaveWords);
  CopyFromSlots(kSavedChoiceBlockEnds, script::gChoiceBlockEnds);
}

// Steps 13 to 19: hook, music, page text, loop sound, text position, transition, rule picture.
void RestoreTail() {
  presentation::RunGameRestoreHook();
  // The saved number is read before the stop, which clears it; after the stop
  // that number no longer counts as playing, so it starts again.
  const int32_t music = gVarBankS[S::CurrentBgm];
  sound::PlayBgm(0);
  sound::PlayBgm(music);

  const bool readColour = state::gVarBankG[state::SettingSlot::ReadTextColour] != 0;
  const int32_t colour = gVarBankS[S::TextColours + (readColour ? 1 : 0)];
  presentation::RenderTextLinesInstant(colour, presentation::gPageLines);
  // Only the plate is drawn again: the page's own speaker (the backlog's) was
  // restored with the page, and a plate set by a NAME tag is not it. A plate kept
  // over from the page before (a save made after the page ended, under a move that
  // runs its own frames, before the next text) stays kept, so that the next text
  // takes it away as it does in play.
  if (!presentation::gSpeakerPlateName.empty()) {
    const bool kept = presentation::gNamePlateState == presentation::kNamePlateKept;
    presentation::SetSpeakerName(std::string(presentation::gSpeakerPlateName), colour);
    if (kept) presentation::gNamePlateState = presentation::kNamePlateKept;
  }
  if (!sound::gLoopSoundName.empty()) {
    sound::PlayLoopSound(sound::gLoopSoundName, 0);
  } else {
    sound::StopLoopSound(0);
  }

  presentation::gTextColumn = gVarBankS[kSavedTextColumn];
  presentation::gTextLine = gVarBankS[kSavedTextLine];
  state::gLoadJustFinished = 1;
  UpdateWindowMenuState(0);
  presentation::StartTransition(15);
  presentation::SetMaskPicture(std::string(presentation::gMaskPictureName));
  state::gLoadInProgress = 0;
}

// The report of a save or load refused by the thumbnail size.
std::string ThumbnailBeyondBudgetText(int w, int h, const char* what) {
  return "Thumbnail of " + std::to_string(w) + " x " + std::to_string(h) + " passes the " +
         std::to_string(platform::kPictureByteBudget >> 20) + " MiB budget with its graph and a slot file, " + what;
}

// Slot n's file (as the page is decided) as a load reads it: its text block and banks, laid out as in
// a file without a thumbnail, which the load passes over and so never holds.
// False when there is no regular file to read (a link is none); a file of
// another size than the thumbnail size makes, or one cut short while it is
// read, reads as nothing, which no save decodes from.
bool ReadSlotForLoad(int slot, int w, int h, std::vector<uint8_t>& bytes) {
  bytes.clear();
  if (SlotEntryOf(slot) != SlotEntry::File) return false;
  const std::size_t size = SlotFileSize(w, h);
  const std::size_t thumbnail = size - kSlotFixedSize;
  uint8_t beyond = 0;
  if (ReadSlotBytes(slot, size, std::span<uint8_t>(&beyond, 1))) return true;  // longer than it should be
  bytes.resize(kSlotFixedSize);
  if (!ReadSlotBytes(slot, 0, std::span<uint8_t>(bytes.data(), kSaveTextBlockSize)) ||
      !ReadSlotBytes(slot, kSaveTextBlockSize + thumbnail,
                     std::span<uint8_t>(bytes.data() + kSaveTextBlockSize, kSlotFixedSize - kSaveTextBlockSize))) {
    bytes.clear();
  }
  return true;
}

int LoadSlot(int slot) {
  const int w = state::gConfig.thumbnailWidth;
  const int h = state::gConfig.thumbnailHeight;
  if (!ThumbnailFitsBudget(w, h)) {
    state::ReportScriptError(state::kErrorPlay, ThumbnailBeyondBudgetText(w, h, "not loaded"));
    return 1;
  }
  // The page as it is decided: a rotation left waiting is finished first.
  FinishRotation();
  std::vector<uint8_t> bytes;
  if (!ReadSlotForLoad(slot, w, h, bytes)) return 1;
  SlotSave save;
  ResumePoint resume;
  if (!DecodeSlotSave(bytes, 0, 0, save, false) || !CheckSavedState(save, resume)) {
    char name[32];
    std::snprintf(name, sizeof name, "save%02d.sav", slot);
    state::ReportScriptError(state::kErrorPlay, std::string("Damaged save file, not loaded: ") + name);
    return 1;
  }

  if (state::gGameMode == state::kModeGallery) CloseView();
  presentation::DeleteObject(-1);
  presentation::DeleteCharSlot(-1);
  presentation::FlushPictureCaches();
  RebuildAllGraphs(0);
  screens::ResetScene();

  RestoreBanksAndNames(save);
  RestoreScene(save);
  RestoreScript(save.mainScript, resume);
  RestoreTail();
  return 0;
}

bool OnSaveOnlyPage(int slot) {
  const int page = (slot - 1) / gSlotsPerPage + 1;
  return page == state::gConfig.quickSavePage || page == state::gConfig.autoSavePage;
}

}  // namespace

void ClearSaveThumbnailName() { gSaveThumbnailName.clear(); }

RestoreOps& Restore() { return RestoreTable(); }

RestoreOps DefaultRestoreOps() {
  RestoreOps ops;
  ops.resetAllEffectSlots = presentation::ResetAllEffectSlots;
  ops.startEffect = presentation::StartEffect;
  ops.startBgFrameAnimation = presentation::StartBgFrameAnimation;
  ops.restoreCharSlots = presentation::RestoreCharSlots;
  ops.showSpriteSet = presentation::ShowSpriteSet;
  ops.restoreObjects = presentation::RestoreObjects;
  ops.setFacePicture = presentation::SetFacePicture;
  return ops;
}

void EnsureSlotPaging() {
  state::ConfigRecord& c = state::gConfig;
  if (c.savePages <= 0) c.savePages = 10;
  if (c.slotColumns <= 0) c.slotColumns = 2;
  if (c.slotRows <= 0) c.slotRows = 5;
  // The record's bytes may ask for more than the slot tables (200 slots) and the
  // page tabs (20) hold: the layout is cut down to what they hold.
  c.slotColumns = std::min(c.slotColumns, kMaxSaveSlot);
  c.slotRows = std::min(c.slotRows, kMaxSaveSlot / c.slotColumns);
  gSlotsPerPage = c.slotColumns * c.slotRows;
  c.savePages = std::min({c.savePages, kMaxSavePages, kMaxSaveSlot / gSlotsPerPage});
  gSaveSlotTotal = gSlotsPerPage * c.savePages;
}

std::vector<uint8_t> MakeSaveThumbnail(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  std::vector<uint8_t> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
  MakeSaveThumbnailInto(width, height, out);
  return out;
}

void MakeSaveThumbnailInto(int width, int height, std::span<uint8_t> out) {
  if (width <= 0 || height <= 0) return;
  if (out.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) return;
  std::string named = "thm1_" + presentation::gBgName;
  if (!resources::CanLoadPicture(named)) named = gSaveThumbnailName;
  if (!named.empty() && resources::CanLoadPicture(named)) {
    const int soft = resources::LoadPicture(named);
    if (soft >= 0) {
      ScaleInto(soft, 8, width, height, out);
      platform::KitDeleteSoftImage(soft);
    }
    return;
  }
  if (presentation::gScreenCapture < 0) presentation::CaptureScreenToSoftImage();
  if (presentation::gScreenCapture >= 0) ScaleInto(presentation::gScreenCapture, 4, width, height, out);
}

bool SlotSavesAllowed() { return presentation::gEffectWaitMode == 0 && gVarBankS[S::PlayState] == 1; }

bool PrepareSlotSave(PreparedSave& prepared) {
  const int w = state::gConfig.thumbnailWidth;
  const int h = state::gConfig.thumbnailHeight;
  if (!ThumbnailFitsBudget(w, h)) {
    state::ReportScriptError(state::kErrorPlay, ThumbnailBeyondBudgetText(w, h, "not saved"));
    return false;
  }
  SlotSave save = CaptureTextBlock();
  StoreInterpreterState();
  save.banks = CaptureBanks();
  prepared.bytes = EncodeSlotSave(save, w, h);
  // Drawn straight into the file's bytes: the save holds its file once.
  const std::size_t thumbBytes = prepared.bytes.size() - kSlotFixedSize;
  MakeSaveThumbnailInto(w, h, std::span<uint8_t>(prepared.bytes).subspan(kSaveTextBlockSize, thumbBytes));
  prepared.header = std::move(save.header);
  return true;
}

void NoteSlotSaved(int slot, const std::string& header) {
  if (slot < 1 || slot > kMaxSaveSlot) return;
  gSlotHeaders[slot - 1] = header;
  gSlotExists[slot - 1] = 1;
  if (!OnSaveOnlyPage(slot)) {
    gLatestSaveSlot = slot;
    state::WriteUserInt("LATEST_SAVE", slot);
    state::WriteUserInt("LATEST_SAVE_PAGE", gSaveLoadPage);
  }
}

int SaveGame(int slot) {
  if (slot < 0 || slot > kMaxSaveSlot) return 1;
  // The global data does not depend on the scene: it is written even while an
  // effect holds the script (at exit, say), so the session's progress is kept.
  if (slot != 0 && !SlotSavesAllowed()) return 1;
  if (gSlotsPerPage <= 0) EnsureSlotPaging();
  const bool globalWritten = WriteGlobalSaveData(GlobalWrite::Merge);
  if (slot == 0) return globalWritten ? 0 : 1;

  PreparedSave save;
  if (!PrepareSlotSave(save)) return 1;
  const std::string_view bytes(reinterpret_cast<const char*>(save.bytes.data()), save.bytes.size());
  // A rotation left unfinished would later overwrite what is saved now.
  if (!FinishRotation() || !platform::WriteFileAtomically(SaveFilePath(slot), bytes)) return 1;
  NoteSlotSaved(slot, save.header);
  NoteSaveSucceeded();
  return 0;
}

int TellSaveFailed(SaveAsker asker) {
  if (asker == SaveAsker::Automatic) {
    if (gAutomaticSaveFailureTold) return 1;
    gAutomaticSaveFailureTold = true;
  }
  OpenConfirmPanel(state::gConfirmSaveFailedText, kConfirmOkOnly);
  return 1;
}

void NoteSaveSucceeded() { gAutomaticSaveFailureTold = false; }

int LoadGame(int slot) {
  if (slot == 0) {
    LoadGlobalSaveData();
    return 0;
  }
  if (slot < 1 || slot > kMaxSaveSlot) return 1;
  return LoadSlot(slot);
}

}  // namespace koru::screens
