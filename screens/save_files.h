// The two save file formats in the save folder, byte for byte (integers
// little-endian):
//
// "save00.sav", the global data (78629 bytes):
//   0      4      kept from the file already there (zero in a new one)
//   4      65536  already-read line bits
//   65540  2048   seen-picture bits
//   67588  512    spare global flag bytes
//   68100  125    E bank bits
//   68225  400    G0-G99, int32 each
//   68625  4      CRC-32 (start 0, no inversion) of bytes 0-68624
//   68629  10000  B20000-B29999, outside the checksum
//
// "save%02d.sav", one per slot 1-200 (100018 + w x h x 4 bytes, w x h the
// record's thumbnail size):
//   0      32768  text block: int16 backlog page count, then NUL-terminated
//                 Shift-JIS strings (header, names, page, backlog pages)
//   32768  w*h*4  thumbnail, rows top-down, bytes blue, green, red, alpha
//   then   67250  banks: V (int16), B, F, D, R (int32), the L block (L, then
//                 S0-S499 again), S (int32)
//
// Every write goes through a temporary file that takes the old file's name
// only once it is complete, so a failed or interrupted save leaves the old
// one as it was. Readers check a whole file before anything uses it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fresh_state.h"
#include "platform/regular_file.h"

namespace koru::screens {

// The data folder's "save" folder, which holds the save files (start-up makes
// it); empty: "save" relative to the working folder (the data folder).
inline std::string gSaveFolder;

inline constexpr int kMaxSaveSlot = 200;

inline constexpr std::size_t kGlobalSaveSize = 78629;
inline constexpr std::size_t kGlobalReadLinesAt = 4;
inline constexpr std::size_t kGlobalSeenPicturesAt = 65540;
inline constexpr std::size_t kGlobalSpareFlagsAt = 67588;
inline constexpr std::size_t kGlobalEBankAt = 68100;
inline constexpr std::size_t kGlobalSettingsAt = 68225;
inline constexpr std::size_t kGlobalCrcAt = 68625;
inline constexpr std::size_t kGlobalBBankAt = 68629;
// B20000-B29999 belong to the global data, not to a game.
inline constexpr int kGlobalBFirst = 20000;
inline constexpr int kGlobalBCount = 10000;

inline constexpr int kSpareSystemFlagByteCount = 512;

inline constexpr std::size_t kSaveTextBlockSize = 32768;
inline constexpr std::size_t kSlotBanksSize = 67250;
inline constexpr std::size_t kSlotFixedSize = kSaveTextBlockSize + kSlotBanksSize;  // 100018
// Offsets inside the banks part of a slot file.
inline constexpr std::size_t kBanksVAt = 0;
inline constexpr std::size_t kBanksBAt = 20000;
inline constexpr std::size_t kBanksFAt = 50000;
inline constexpr std::size_t kBanksDAt = 51250;
inline constexpr std::size_t kBanksRAt = 55250;
inline constexpr std::size_t kBanksLAt = 59250;
inline constexpr std::size_t kBanksSAt = 63250;
// S0-S499 again, in the second half of the L block.
inline constexpr std::size_t kBanksSCopyAt = kBanksLAt + 2000;
inline constexpr int kSCopyCount = 500;

// 512 bytes of global flags kept in the global file beside the others.
inline uint8_t gSpareSystemFlagBytes[kSpareSystemFlagByteCount];

// The save folder as a path (screens::gSaveFolder, else "save").
std::string SaveFolderPath();
// "save%02d.sav" of `slot` (slot 0 is the global file), and that name inside the save folder.
std::string SaveFileName(int slot);
std::string SaveFilePath(int slot);

// --- The global file -------------------------------------------------------------------

enum class GlobalWrite {
  Merge,    // the flag areas OR-ed into the file's: set bits never clear
  Replace,  // the flag areas copied: bits cleared in memory clear in the file
};

// The 78629 bytes of a global file made from memory over `existing` (a valid
// global file, or empty for none): its first 4 bytes kept, the four flag areas
// merged or replaced, G0-G99, the CRC and the global B bytes.
std::vector<uint8_t> BuildGlobalSaveImage(std::span<const uint8_t> existing, GlobalWrite how);

// True when `bytes` hold at least a whole global file whose CRC matches.
bool IsValidGlobalSaveImage(std::span<const uint8_t> bytes);

// Writes "save00.sav" from memory. A file there that is short or fails its CRC
// is not merged from (its bits are not to be trusted). False when the write
// failed; the old file is then unchanged.
// While the file is there but unreadable (at start-up or now) nothing is
// written over it: false.
bool WriteGlobalSaveData(GlobalWrite how);
// The write after a global-flag command: the flag areas as they are in memory.
bool OverwriteGlobalSaveData();

enum class GlobalRead { Loaded, Missing, Damaged };
// Set by the start-up read when save00.sav is there but could not be read.
inline bool gGlobalFileUnreadable = false;
// The start-up read. A valid file: its flag bits OR-ed into memory, G0-G99 and
// the global B bytes replaced. No file, a short one or one that fails its CRC:
// the flags, G and the global B bytes cleared and the record's setting
// defaults applied, as for a first start.
GlobalRead LoadGlobalSaveData();
// The same for the bytes of a file that exists (Loaded or Damaged).
GlobalRead ApplyGlobalSaveImage(std::span<const uint8_t> bytes);

// --- Slot files ------------------------------------------------------------------------

// A backlog page as the backlog lists hold it: [0] text, [1] background,
// [2] speaker and voices, [3] sprites.
using BacklogPage = std::array<std::string, 4>;

// The contents of a slot file, strings as the text block holds them.
struct SlotSave {
  std::string header;  // "yyyy/mm/dd hh:mm:ss\n" + scene title
  std::string mainScript;
  std::array<std::string, 10> callStackNames;
  std::string bgName, overlayName, maskName;
  std::array<std::string, 40> spriteNames;
  std::string speakerPlateName, lastVoiceName, thumbnailName;
  std::string pageText;  // the page lines joined with "\n"
  std::array<std::string, 6> nameSlots;  // name slots 4-9
  std::string loopSoundName;
  std::array<std::string, 32> objectNames;
  std::string faceName, customWindowName, pageSpeaker, pageVoices, bgAnimName, backgroundVoices;
  std::array<std::string, 5> effectNames, effectBaseNames;
  std::vector<BacklogPage> backlogPages;  // newest first
  std::vector<uint8_t> thumbnail;         // w x h x 4 bytes
  std::vector<uint8_t> banks;             // kSlotBanksSize bytes
};

// 100018 + w x h x 4; a size below 0 counts as 0.
std::size_t SlotFileSize(int thumbWidth, int thumbHeight);
// The record's thumbnail size is one input, and every copy of a thumbnail the
// engine holds at once counts: the save and load screen holds a picture of
// that size with the graph drawn from it, and while it is open a save or a
// copy holds a slot file whole (a load reads no thumbnail). The thumbnail fits
// when those three stay within the one budget for what an input may make the
// engine hold (platform::kPictureByteBudget: about 85 MiB a thumbnail); a side
// of 0 (no thumbnail) always fits. A game whose thumbnails do not fit saves and
// loads nothing, and its load screen shows no thumbnail.
bool ThumbnailFitsBudget(int thumbWidth, int thumbHeight);

// The bytes of a slot file. Strings are cut where the text block ends (its
// last byte always stays 0); backlog pages are kept while the block's used
// length stays at most 32767 bytes, and only those are counted.
std::vector<uint8_t> EncodeSlotSave(const SlotSave& save, int thumbWidth, int thumbHeight);

// Reads a slot file: false, leaving `out` as it was, unless the size is exactly
// right and the backlog page count is not negative and every counted page lies
// inside the text block. Without `withThumbnail` the thumbnail is not copied
// out (a load passes it over).
bool DecodeSlotSave(std::span<const uint8_t> bytes, int thumbWidth, int thumbHeight, SlotSave& out,
                    bool withThumbnail = true);

// The banks part of a slot file made from the variable banks, and the banks
// set from it (all of B included). The S part holds the S bank, or the 1000
// values at `bankS`. The L block's second half holds S0-S499 again: the S
// part's own, or the kSCopyCount values at `sCopy`. A load sets the S bank from
// the S part alone.
std::vector<uint8_t> CaptureSlotBanks(const int32_t* sCopy = nullptr, const int32_t* bankS = nullptr);
void RestoreSlotBanks(std::span<const uint8_t> banks);
// S `index` as a slot file's banks hold it (0 outside S0-S999), and as the L
// block's copy holds it (0 outside S0-S499).
int32_t SavedSValue(const SlotSave& save, int index);
int32_t SavedSCopyValue(const SlotSave& save, int index);

// The text block's strings: WriteSaveString copies the text and a NUL byte at
// `offset` (cut at a character boundary so that the block's last byte stays
// 0; nothing once the block is full) and answers the bytes written;
// ReadSaveString answers the text at `offset` up to its NUL or the block's
// end and moves `offset` past it.
std::size_t WriteSaveString(std::string_view text, std::span<uint8_t> block, std::size_t offset);
std::string ReadSaveString(std::span<const uint8_t> block, std::size_t& offset);

// The whole file, or false when it cannot be read; at most `limit` bytes are
// read (a longer file gives limit + 1 bytes so that the caller sees it).
bool ReadWholeFile(const std::string& path, std::size_t limit, std::vector<uint8_t>& out);
// The same, telling a missing file from one that is there but unreadable.
platform::FileRead ReadSaveFile(const std::string& path, std::size_t limit, std::vector<uint8_t>& out);

KORU_FRESH_STATE(SaveFiles, gSaveFolder, gSpareSystemFlagBytes, gGlobalFileUnreadable);

}  // namespace koru::screens
