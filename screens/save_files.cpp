/*
 * Reads and writes the two save formats: the single global file and the numbered slot files. The
 * global file is assembled in memory from four flag areas, G0-G99, a CRC and the global B bytes,
 * then written atomically. On load its flags are OR-ed into memory, or every global value falls
 * back to defaults when the file is missing or damaged. A slot file is a text block of
 * NUL-terminated strings, then a thumbnail, then the banks. EncodeSlotSave and DecodeSlotSave walk
 * the same fields in the same order, and CaptureSlotBanks and RestoreSlotBanks share one offset
 * table. gGlobalFileUnreadable is set by LoadGlobalSaveData and checked by WriteGlobalSaveData, so
 * the start-up load must run before any global write.
 */
#include "screens/save_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/atomic_file.h"
#include "platform/kit_soft_image.h"
#include "platform/little_endian.h"
#include "platform/regular_file.h"
#include "platform/sjis.h"
#include "resources/crc32.h"
#include "state/config_record.h"
#include "state/variables.h"

namespace koru::screens {
namespace {

using state::gVarBankB;
using state::gVarBankD;
using state::gVarBankE;
using state::gVarBankF;
using state::gVarBankG;
using state::gVarBankL;
using state::gVarBankR;
using state::gVarBankS;
using state::gVarBankV;


// Each value takes 2 or 4 bytes at p, in order, and the caller supplies room for count values; the
// cast through unsigned keeps the bit pattern, so -1 is stored as 0xFFFF.
void PutI16Array(uint8_t* p, const int16_t* values, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) platform::StoreLe16(p + 2 * i, static_cast<uint16_t>(values[i]));
}
void PutI32Array(uint8_t* p, const int32_t* values, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) platform::StoreLe32(p + 4 * i, static_cast<uint32_t>(values[i]));
}
void GetI16Array(const uint8_t* p, int16_t* values, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) values[i] = static_cast<int16_t>(platform::LoadLe16(p + 2 * i));
}
void GetI32Array(const uint8_t* p, int32_t* values, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) values[i] = static_cast<int32_t>(platform::LoadLe32(p + 4 * i));
}

// The four flag areas of the global file and where memory keeps them.
struct FlagArea {
  // Byte offset of the area inside the global file.
  std::size_t at;
  // The array in memory that is merged into or copied from the file.
  uint8_t* memory;
  // Byte count, the same in the file and in memory.
  std::size_t size;
};
// Build, Apply and Reset all walk this one table, so an area added here is written, read and
// cleared alike.
std::array<FlagArea, 4> FlagAreas() {
  return {{{kGlobalReadLinesAt, state::gReadLineFlags, sizeof state::gReadLineFlags},
           {kGlobalSeenPicturesAt, state::gSeenPictureFlags, sizeof state::gSeenPictureFlags},
           {kGlobalSpareFlagsAt, gSpareSystemFlagBytes, sizeof gSpareSystemFlagBytes},
           {kGlobalEBankAt, gVarBankE, sizeof gVarBankE}}};
}

// Covers bytes 0 up to the CRC field, starting from 0, so the B bytes stored after it never affect
// the check.
uint32_t GlobalCrc(const uint8_t* image) { return resources::UpdateCrc32(image, kGlobalCrcAt, 0); }

// The first-start values of the global data: every flag, G and the global B
// bytes cleared, then the record's setting defaults.
void ResetGlobalDataToDefaults() {
  for (const FlagArea& area : FlagAreas()) std::memset(area.memory, 0, area.size);
  std::memset(gVarBankG, 0, sizeof gVarBankG);
  // Only B20000-B29999 are cleared; the game's own B bytes are left as they are.
  std::memset(gVarBankB + kGlobalBFirst, 0, kGlobalBCount);
  state::ApplySettingDefaults();
}

// A string read from the text block; `terminated` tells whether its NUL lay
// inside the block.
std::string ReadBlockString(std::span<const uint8_t> block, std::size_t& offset, bool* terminated) {
  // Past the end, offset is clamped to the size, so every later read also returns an empty,
  // unterminated string.
  if (offset >= block.size()) {
    offset = block.size();
    if (terminated) *terminated = false;
    return {};
  }
  const uint8_t* begin = block.data() + offset;
  const uint8_t* end = block.data() + block.size();
  // The search stops at the block end, so a string with no NUL yields the rest of the block.
  const uint8_t* nul = std::find(begin, end, uint8_t{0});
  std::string text(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(nul - begin));
  if (terminated) *terminated = nul != end;
  // Example: in a 10-byte block with offset 2 and a NUL at 5, the text is bytes 2-4 and offset
  // becomes 6.
  offset = nul == end ? block.size() : static_cast<std::size_t>(nul - block.data()) + 1;
  return text;
}

// Each string counts its NUL: lines of 3, 0, 5 and 2 bytes give 14, which lets a whole page be
// tested before any of it is written.
std::size_t PageBytes(const BacklogPage& page) {
  std::size_t bytes = 0;
  for (const std::string& s : page) bytes += s.size() + 1;
  return bytes;
}

// The order in which a page's lines are stored: sprites, background, speaker
// and voices, text.
constexpr int kPageOrder[4] = {3, 1, 2, 0};

}  // namespace

// An empty folder setting falls back to "save", relative to the working folder.
std::string SaveFolderPath() { return gSaveFolder.empty() ? std::string("save") : gSaveFolder; }

std::string SaveFileName(int slot) {
  char name[32];
  // Slot 5 gives "save05.sav"; slot 123 gives "save123.sav", since %02d only pads.
  std::snprintf(name, sizeof name, "save%02d.sav", slot);
  return name;
}

std::string SaveFilePath(int slot) { return SaveFolderPath() + "/" + SaveFileName(slot); }

// --- The global file -------------------------------------------------------------------

std::vector<uint8_t> BuildGlobalSaveImage(std::span<const uint8_t> existing, GlobalWrite how) {
  // The image starts zeroed; an existing file is copied only when it is at least full size, so its
  // first 4 bytes are kept or else stay 0.
  std::vector<uint8_t> image(kGlobalSaveSize, 0);
  if (existing.size() >= kGlobalSaveSize) std::copy_n(existing.begin(), kGlobalSaveSize, image.begin());
  for (const FlagArea& area : FlagAreas()) {
    uint8_t* file = image.data() + area.at;
    // Merge keeps a bit that is set in the file but cleared in memory; Replace lets memory clear
    // it.
    for (std::size_t i = 0; i < area.size; ++i) file[i] = how == GlobalWrite::Merge ? (file[i] | area.memory[i]) : area.memory[i];
  }
  PutI32Array(image.data() + kGlobalSettingsAt, gVarBankG, 100);
  // The CRC is taken after the flags and G are in place, because it covers them; the B bytes lie
  // past it, so copying them afterwards does not change it.
  platform::StoreLe32(image.data() + kGlobalCrcAt, GlobalCrc(image.data()));
  std::copy_n(gVarBankB + kGlobalBFirst, kGlobalBCount, image.data() + kGlobalBBankAt);
  return image;
}

bool IsValidGlobalSaveImage(std::span<const uint8_t> bytes) {
  // The size is tested first so the CRC is never read beyond the input; a longer input passes, and
  // only its first 78629 bytes are checked.
  return bytes.size() >= kGlobalSaveSize && platform::LoadLe32(bytes.data() + kGlobalCrcAt) == GlobalCrc(bytes.data());
}

bool WriteGlobalSaveData(GlobalWrite how) {
  const std::string path = SaveFilePath(0);
  // A file that is there but could not be read (now or at start) may hold the
  // player's progress: it is not replaced by what memory holds without it.
  if (gGlobalFileUnreadable) return false;
  std::vector<uint8_t> existing;
  const platform::FileRead read = ReadSaveFile(path, kGlobalSaveSize, existing);
  if (read == platform::FileRead::Failed) return false;
  // A missing, short or CRC-failing file is treated as none, so the image is built over zeros and
  // the merge takes nothing from it.
  if (read != platform::FileRead::Read || !IsValidGlobalSaveImage(existing)) existing.clear();
  const std::vector<uint8_t> image = BuildGlobalSaveImage(existing, how);
  // A file that already holds these very bytes (a read is cut one byte past the
  // size, so a longer file never compares equal) stays as it is: a flag set to
  // its saved value, as a title does each time it opens, costs no write.
  if (existing == image) return true;
  return platform::WriteFileAtomically(
      path, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
}

bool OverwriteGlobalSaveData() { return WriteGlobalSaveData(GlobalWrite::Replace); }

GlobalRead LoadGlobalSaveData() {
  std::vector<uint8_t> bytes;
  const platform::FileRead read = ReadSaveFile(SaveFilePath(0), kGlobalSaveSize, bytes);
  // Failed marks a file that exists but could not be read; a missing file clears the flag, and
  // both cases apply the defaults.
  gGlobalFileUnreadable = read == platform::FileRead::Failed;
  if (read != platform::FileRead::Read) {
    ResetGlobalDataToDefaults();
    return GlobalRead::Missing;
  }
  return ApplyGlobalSaveImage(bytes);
}

GlobalRead ApplyGlobalSaveImage(std::span<const uint8_t> bytes) {
  if (!IsValidGlobalSaveImage(bytes)) {
    ResetGlobalDataToDefaults();
    return GlobalRead::Damaged;
  }
  for (const FlagArea& area : FlagAreas()) {
    const uint8_t* file = bytes.data() + area.at;
    // OR-ing keeps bits already set in memory during this session, while G and the global B bytes
    // below are replaced outright.
    for (std::size_t i = 0; i < area.size; ++i) area.memory[i] |= file[i];
  }
  GetI32Array(bytes.data() + kGlobalSettingsAt, gVarBankG, 100);
  std::copy_n(bytes.data() + kGlobalBBankAt, kGlobalBCount, gVarBankB + kGlobalBFirst);
  return GlobalRead::Loaded;
}

// --- Slot files ------------------------------------------------------------------------

std::size_t SlotFileSize(int thumbWidth, int thumbHeight) {
  // Example: a 160 x 90 thumbnail gives 100018 + 57600 = 157618 bytes.
  const std::size_t w = static_cast<std::size_t>(std::max(thumbWidth, 0));
  const std::size_t h = static_cast<std::size_t>(std::max(thumbHeight, 0));
  return kSlotFixedSize + w * h * 4;
}

bool ThumbnailFitsBudget(int thumbWidth, int thumbHeight) {
  // A game without thumbnails (a side of 0) holds none.
  if (thumbWidth <= 0 || thumbHeight <= 0) return true;
  if (!platform::PictureFitsBudget(thumbWidth, thumbHeight)) return false;
  // For 160 x 90 the total is 2 x 57600 + 157618 = 272818 bytes against the budget; int64 keeps
  // the products from overflowing.
  const int64_t picture = int64_t{thumbWidth} * thumbHeight * 4;
  return 2 * picture + static_cast<int64_t>(SlotFileSize(thumbWidth, thumbHeight)) <= platform::kPictureByteBudget;
}

std::size_t WriteSaveString(std::string_view text, std::span<uint8_t> block, std::size_t offset) {
  // The last byte is never written, so every string ends inside the block.
  if (block.empty() || offset >= block.size() - 1) return 0;
  // Example: in a 32768-byte block at offset 32760, room is 6, the NUL lands at 32766, and byte
  // 32767 stays 0.
  const std::size_t room = block.size() - 1 - offset - 1;  // text bytes that fit before the NUL
  std::size_t length = text.size();
  if (length > room) {
    length = 0;
    while (length < text.size()) {
      const std::size_t next = length + platform::SjisCharLength(text, length);
      // Text that is too long is cut at whole Shift-JIS characters, so a two-byte character is
      // never split before the NUL.
      if (next > room) break;
      length = next;
    }
  }
  std::memcpy(block.data() + offset, text.data(), length);
  block[offset + length] = 0;
  // Text bytes plus the NUL, which is how far the caller advances.
  return length + 1;
}

std::string ReadSaveString(std::span<const uint8_t> block, std::size_t& offset) {
  return ReadBlockString(block, offset, nullptr);
}

std::vector<uint8_t> EncodeSlotSave(const SlotSave& save, int thumbWidth, int thumbHeight) {
  // The buffer starts zeroed, so unused text space and any missing thumbnail or bank bytes read as
  // 0.
  std::vector<uint8_t> bytes(SlotFileSize(thumbWidth, thumbHeight), 0);
  const std::span<uint8_t> block(bytes.data(), kSaveTextBlockSize);
  // Bytes 0-1 are kept for the page count, which is stored last once it is known how many pages
  // fit.
  std::size_t used = 2;
  auto put = [&](std::string_view s) { used += WriteSaveString(s, block, used); };
  put(save.header);
  put(save.mainScript);
  // This order must match DecodeSlotSave field for field, or every later string shifts.
  for (const std::string& s : save.callStackNames) put(s);
  put(save.bgName);
  put(save.overlayName);
  put(save.maskName);
  for (const std::string& s : save.spriteNames) put(s);
  put(save.speakerPlateName);
  put(save.lastVoiceName);
  put(save.thumbnailName);
  put(save.pageText);
  for (const std::string& s : save.nameSlots) put(s);
  put(save.loopSoundName);
  for (const std::string& s : save.objectNames) put(s);
  put(save.faceName);
  put(save.customWindowName);
  put(save.pageSpeaker);
  put(save.pageVoices);
  put(save.bgAnimName);
  put(save.backgroundVoices);
  for (const std::string& s : save.effectNames) put(s);
  for (const std::string& s : save.effectBaseNames) put(s);
  uint16_t pages = 0;
  for (const BacklogPage& page : save.backlogPages) {
    // Only whole pages are kept, and the first page that does not fit ends the loop; since the
    // newest page comes first, the oldest pages are the ones dropped.
    if (used + PageBytes(page) > kSaveTextBlockSize - 1) break;
    for (int list : kPageOrder) put(page[static_cast<std::size_t>(list)]);
    ++pages;
  }
  platform::StoreLe16(bytes.data(), pages);

  const std::size_t thumbBytes = bytes.size() - kSlotFixedSize;
  // A thumbnail shorter than w x h x 4 leaves the rest zero, and a longer one is cut.
  std::copy_n(save.thumbnail.begin(), std::min(thumbBytes, save.thumbnail.size()), bytes.begin() + kSaveTextBlockSize);
  // The banks start right after the thumbnail, which puts them exactly at the last kSlotBanksSize
  // bytes of the file.
  std::copy_n(save.banks.begin(), std::min(kSlotBanksSize, save.banks.size()),
              bytes.begin() + static_cast<std::ptrdiff_t>(kSaveTextBlockSize + thumbBytes));
  return bytes;
}

bool DecodeSlotSave(std::span<const uint8_t> bytes, int thumbWidth, int thumbHeight, SlotSave& out,
                    bool withThumbnail) {
  // Only the exact size for this thumbnail size is accepted; callers decoding a file laid out
  // without a thumbnail pass 0 x 0.
  if (bytes.size() != SlotFileSize(thumbWidth, thumbHeight)) return false;
  const std::span<const uint8_t> block = bytes.first(kSaveTextBlockSize);
  // Read as signed, so a count above 32767 becomes negative and is rejected.
  const int16_t pageCount = static_cast<int16_t>(platform::LoadLe16(bytes.data()));
  if (pageCount < 0) return false;

  SlotSave save;
  std::size_t at = 2;
  // Fixed fields are not checked for termination; once the block runs out they simply read as
  // empty.
  auto get = [&](std::string& s) { s = ReadBlockString(block, at, nullptr); };
  get(save.header);
  get(save.mainScript);
  for (std::string& s : save.callStackNames) get(s);
  get(save.bgName);
  get(save.overlayName);
  get(save.maskName);
  for (std::string& s : save.spriteNames) get(s);
  get(save.speakerPlateName);
  get(save.lastVoiceName);
  get(save.thumbnailName);
  get(save.pageText);
  for (std::string& s : save.nameSlots) get(s);
  get(save.loopSoundName);
  for (std::string& s : save.objectNames) get(s);
  get(save.faceName);
  get(save.customWindowName);
  get(save.pageSpeaker);
  get(save.pageVoices);
  get(save.bgAnimName);
  get(save.backgroundVoices);
  for (std::string& s : save.effectNames) get(s);
  for (std::string& s : save.effectBaseNames) get(s);
  save.backlogPages.resize(static_cast<std::size_t>(pageCount));
  for (BacklogPage& page : save.backlogPages) {
    for (int list : kPageOrder) {
      bool terminated = false;
      page[static_cast<std::size_t>(list)] = ReadBlockString(block, at, &terminated);
      // Returning here leaves out untouched, because everything so far went into the local save.
      if (!terminated) return false;
    }
  }

  // After the size check this equals w x h x 4.
  const std::size_t thumbBytes = bytes.size() - kSlotFixedSize;
  if (withThumbnail) {
    save.thumbnail.assign(bytes.begin() + kSaveTextBlockSize,
                          bytes.begin() + static_cast<std::ptrdiff_t>(kSaveTextBlockSize + thumbBytes));
  }
  // Banks are taken from the file's end, matching where EncodeSlotSave placed them.
  save.banks.assign(bytes.end() - static_cast<std::ptrdiff_t>(kSlotBanksSize), bytes.end());
  out = std::move(save);
  return true;
}

std::vector<uint8_t> CaptureSlotBanks(const int32_t* sCopy, const int32_t* bankS) {
  // With no bankS given, the live S bank is captured.
  if (bankS == nullptr) bankS = gVarBankS;
  std::vector<uint8_t> banks(kSlotBanksSize, 0);
  uint8_t* p = banks.data();
  PutI16Array(p + kBanksVAt, gVarBankV, 10000);
  std::copy_n(gVarBankB, sizeof gVarBankB, p + kBanksBAt);
  std::copy_n(gVarBankF, sizeof gVarBankF, p + kBanksFAt);
  PutI32Array(p + kBanksDAt, gVarBankD, 1000);
  PutI32Array(p + kBanksRAt, gVarBankR, 1000);
  // The first 2000 bytes of the 4000-byte L block hold 1000 int16 values read from the flattened L
  // array.
  PutI16Array(p + kBanksLAt, &gVarBankL[0][0], 1000);
  // With no sCopy, the second half repeats the first kSCopyCount values of the S part.
  PutI32Array(p + kBanksSCopyAt, sCopy != nullptr ? sCopy : bankS, kSCopyCount);
  PutI32Array(p + kBanksSAt, bankS, 1000);
  return banks;
}

void RestoreSlotBanks(std::span<const uint8_t> banks) {
  // A banks part of any other size changes nothing.
  if (banks.size() != kSlotBanksSize) return;
  const uint8_t* p = banks.data();
  GetI16Array(p + kBanksVAt, gVarBankV, 10000);
  std::copy_n(p + kBanksBAt, sizeof gVarBankB, gVarBankB);
  std::copy_n(p + kBanksFAt, sizeof gVarBankF, gVarBankF);
  GetI32Array(p + kBanksDAt, gVarBankD, 1000);
  GetI32Array(p + kBanksRAt, gVarBankR, 1000);
  GetI16Array(p + kBanksLAt, &gVarBankL[0][0], 1000);
  // Only the S part sets the S bank; the copy in the L block is never read back here.
  GetI32Array(p + kBanksSAt, gVarBankS, 1000);
}

namespace {

int32_t SavedI32(const SlotSave& save, std::size_t at, int index, int count) {
  // An out-of-range index or banks of the wrong size both give 0.
  if (index < 0 || index >= count || save.banks.size() != kSlotBanksSize) return 0;
  return static_cast<int32_t>(platform::LoadLe32(save.banks.data() + at + 4 * static_cast<std::size_t>(index)));
}

}  // namespace

int32_t SavedSValue(const SlotSave& save, int index) { return SavedI32(save, kBanksSAt, index, 1000); }

int32_t SavedSCopyValue(const SlotSave& save, int index) { return SavedI32(save, kBanksSCopyAt, index, kSCopyCount); }

// Missing and unreadable files are both reported as false.
bool ReadWholeFile(const std::string& path, std::size_t limit, std::vector<uint8_t>& out) {
  return ReadSaveFile(path, limit, out) == platform::FileRead::Read;
}

platform::FileRead ReadSaveFile(const std::string& path, std::size_t limit, std::vector<uint8_t>& out) {
  // Only what the file holds is allocated, and no more than one byte past the limit.
  std::vector<uint8_t> bytes;
  // Asking for one byte past the limit lets a caller see an oversize file, for example 78630 bytes
  // read for the global file.
  const platform::FileRead result = platform::ReadRegularFile(path, &bytes, limit + 1);
  if (result == platform::FileRead::Read) out = std::move(bytes);
  return result;
}

}  // namespace koru::screens
