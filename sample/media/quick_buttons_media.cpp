// The sample's quick buttons, toggle style ("_system": QB_TYPE,1): "スキップ" (button 1)
// and "オート" (button 4), two small plates standing on the message window's top edge at
// its right. Plain, a button is a plate of the window's own colours; while its mode runs
// it is lit in the click-wait icon's warm gold with dark words, so that a glance tells
// whether the game goes on by itself. "SYS_QB_ON" rims the button under the pointer.
// Every pixel inside a plate is opaque, so the plate looks the same over any scene.
#include "labeller.h"
#include "media_kit.h"

namespace sample_media {
namespace {

constexpr int kButtonW = 72, kButtonH = 24, kRadius = 6, kRim = 2, kWords = 14;

Canvas Button(std::string_view words, bool on) {
  Canvas c = on ? Panel(kButtonW, kButtonH, kRadius, kRim, Hex(0xE6CC82), Hex(0xFFF4D0))
                : Panel(kButtonW, kButtonH, kRadius, kRim, Hex(0x141C3C), Hex(0x96AADC));
  Labeller(kWords).Centre(c, {0, 0, c.w, c.h}, words, on ? Hex(0x101838) : Hex(0xC8D2F0));
  return c;
}

// The rim alone, drawn over the button under the pointer.
Canvas PointedRim() { return Panel(kButtonW, kButtonH, kRadius, kRim, Rgba{0, 0, 0, 0}, Hex(0xFFFFFF)); }

bool MakeQuickButtons(const fs::path& out) {
  const fs::path dir = out / "pictures";
  bool ok = WritePicture(dir / "SYS_QB01A.png", Button("スキップ", false));
  ok &= WritePicture(dir / "SYS_QB01C.png", Button("スキップ", true));
  ok &= WritePicture(dir / "SYS_QB04A.png", Button("オート", false));
  ok &= WritePicture(dir / "SYS_QB04C.png", Button("オート", true));
  ok &= WritePicture(dir / "SYS_QB_ON.png", PointedRim());
  return ok;
}

const bool kAdded = AddMediaMaker(MakeQuickButtons);

}  // namespace
}  // namespace sample_media
