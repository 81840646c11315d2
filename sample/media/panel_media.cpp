// The sample's confirmation panel: its pictures in the message window's colours, the
// panel opaque so that the scene does not show through its words; and the quick
// save's notice ("_sys_mes": CONFIRM_QS), which stands for half a second, in words
// large and light enough to be read at a glance.
#include "labeller.h"
#include "media_kit.h"
#include "panel_pictures.h"

namespace sample_media {
namespace {

// 「Ｑセーブしました」 in 40-pixel letters, warm white with a dark edge, 340 x 52.
Canvas QuickSaveNotice() {
  Canvas c(340, 52);
  Labeller words(40);
  constexpr std::string_view kText = "Ｑセーブしました";
  // The edge: the words in the dark, two pixels round their place.
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) words.Centre(c, {dx, dy, c.w + dx, c.h + dy}, kText, Hex(0x060A18));
  }
  words.Centre(c, {0, 0, c.w, c.h}, kText, Hex(0xFFF4D0));
  return c;
}

bool MakePanel(const fs::path& out) {
  bool ok = WritePanelPictures(out / "pictures", {kW, kH, 400, 200, Hex(0x101838), Hex(0x96AADC), Hex(0x1E2C5C, 235),
                                                  Hex(0x3C5AA0, 245), Hex(0xFAE6A0)});
  ok &= WritePicture(out / "pictures" / "SYS_QSAVED.png", QuickSaveNotice());
  return ok;
}

const bool kAdded = AddMediaMaker(MakePanel);

}  // namespace
}  // namespace sample_media
