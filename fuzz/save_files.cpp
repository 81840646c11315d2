// Feeds arbitrary bytes to the readers of the two save file formats.
//
// Byte 0 picks the reader and its options, the rest is the file:
//   bit 0 clear: the global file. Bit 1 set: it is padded with zeros to its
//                size and its checksum made right, so that the contents reach
//                the merge into memory; a file that
//                is not taken must leave the record's defaults in place.
//   bit 0 set:   a slot file with a thumbnail of (byte 1 % 9) x (byte 2 % 9);
//                bit 1 set pads the bytes with zeros to the exact file size,
//                so that the text block itself is what varies. An accepted
//                file must encode again to a file the reader takes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "resources/crc32.h"
#include "screens/save_files.h"
#include "state/config_record.h"
#include "state/sys_slots.h"
#include "state/variables.h"

using namespace koru;

namespace {

void FuzzGlobal(std::vector<uint8_t> file, bool fixChecksum) {
  if (fixChecksum) {
    if (file.size() < screens::kGlobalSaveSize) file.resize(screens::kGlobalSaveSize, 0);
    const uint32_t crc = resources::UpdateCrc32(file.data(), screens::kGlobalCrcAt, 0);
    for (int i = 0; i < 4; ++i) file[screens::kGlobalCrcAt + i] = static_cast<uint8_t>(crc >> (8 * i));
  }
  state::gConfig.defaultWindowOpacity = 77;
  const screens::GlobalRead read = screens::ApplyGlobalSaveImage(file);
  if (read == screens::GlobalRead::Damaged &&
      state::gVarBankG[state::SettingSlot::WindowOpacity] != 77) {
    __builtin_trap();
  }
  const std::vector<uint8_t> image = screens::BuildGlobalSaveImage(file, screens::GlobalWrite::Merge);
  if (!screens::IsValidGlobalSaveImage(image)) __builtin_trap();
}

void FuzzSlot(std::span<const uint8_t> data, bool pad) {
  if (data.size() < 2) return;
  const int w = data[0] % 9;
  const int h = data[1] % 9;
  std::vector<uint8_t> file(data.begin() + 2, data.end());
  const std::size_t size = screens::SlotFileSize(w, h);
  if (pad && file.size() < size) file.resize(size, 0);

  screens::SlotSave save;
  if (!screens::DecodeSlotSave(file, w, h, save)) return;
  if (save.thumbnail.size() != size - screens::kSlotFixedSize || save.banks.size() != screens::kSlotBanksSize) {
    __builtin_trap();
  }
  for (int s : {0, 800, 801, 802, 999, 1000, -1}) (void)screens::SavedSValue(save, s);
  for (int s : {0, 70, 499, 500, -1}) (void)screens::SavedSCopyValue(save, s);
  const std::vector<uint8_t> again = screens::EncodeSlotSave(save, w, h);
  screens::SlotSave back;
  if (again.size() != size || !screens::DecodeSlotSave(again, w, h, back)) __builtin_trap();
  if (back.backlogPages.size() > save.backlogPages.size()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const std::span<const uint8_t> rest(data + 1, size - 1);
  if ((mode & 1) == 0) {
    FuzzGlobal(std::vector<uint8_t>(rest.begin(), rest.end()), (mode & 2) != 0);
  } else {
    FuzzSlot(rest, (mode & 2) != 0);
  }
  return 0;
}
