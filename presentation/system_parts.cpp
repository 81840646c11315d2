// The message window's system pictures: loading them, making their graphs again,
// and framed plates from the nine-part picture.
#include <cstdio>

#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "presentation/message_cells.h"
#include "presentation/message_window.h"
#include "presentation/page_clear.h"
#include "presentation/raster.h"
#include "presentation/text_draw.h"
#include "state/config_record.h"
#include "state/system_definitions.h"
#include "state/variables.h"

namespace koru::presentation {

namespace {

// Loaded by index into gBacklogPartSofts, so the order here fixes which picture each backlog part
// slot holds.
constexpr const char* kBacklogPartNames[kBacklogParts] = {
    "sys_bl_bar", "sys_bl_cur",   "sys_bl_up1", "sys_bl_up2", "sys_bl_down1", "sys_bl_down2",
    "sys_bl_vr1", "sys_bl_vr2", "sys_bl_end1", "sys_bl_end2", "sys_bl_line"};

// Size of the grey, half-transparent frame source used without "win_parts".
constexpr int kFallbackPartsSize = 48;
// Size of the choice plate built from the frame source when "sys_sel" is missing.
constexpr int kFallbackChoiceWidth = 500;
constexpr int kFallbackChoiceHeight = 40;

// A picture loaded anew in place of the one held (released first).
void Reload(int32_t& soft, const char* name) {
  // The loader's result is stored as is; a negative handle is how callers such as LoadSystemParts
  // detect a missing picture and substitute a fallback.
  platform::KitReleaseSoftImage(soft);
  soft = gSystemPictureLoader(name);
}

std::string QuickButtonPictureName(int button, char variant) {
  char name[16];
  // Button 3, variant 'A' gives "SYS_QB03A".
  std::snprintf(name, sizeof name, "SYS_QB%02d%c", button, variant);
  return name;
}

void LoadQuickButtons() {
  // Type 1 is the toggle style: it loads no 'B' picture and adds the two shared ON pictures after
  // the loop.
  const bool toggleStyle = state::gSystemDefs.quickButtonType == 1;
  for (int i = 0; i < kQuickButtons; ++i) {
    auto& softs = gQuickButtonSofts[static_cast<std::size_t>(i)];
    // Every soft image and graph held is released before loading, so a reload does not keep the
    // previous set's pictures.
    for (int32_t& soft : softs) platform::KitReleaseSoftImage(soft);
    for (int32_t& graph : gQuickButtonGraphs[static_cast<std::size_t>(i)]) platform::KitReleaseGraph(graph);
    gQuickButtonZoom[i] = 0;
    gQuickButtonWidths[i] = gQuickButtonHeights[i] = 0;
    softs[0] = gSystemPictureLoader(QuickButtonPictureName(i + 1, 'A'));
    // Without its 'A' picture a button is marked absent, and RebuildMessageWindowGraphs makes no
    // graphs for it.
    if (softs[0] < 0) {
      gQuickButtonStates[static_cast<std::size_t>(i)] = kQuickAbsent;
      continue;
    }
    gQuickButtonStates[static_cast<std::size_t>(i)] = kQuickNormal;
    platform::KitGetSoftImageSize(softs[0], &gQuickButtonWidths[i], &gQuickButtonHeights[i]);
    // In toggle style softs[1] stays as the release above left it.
    if (!toggleStyle) softs[1] = gSystemPictureLoader(QuickButtonPictureName(i + 1, 'B'));
    softs[2] = gSystemPictureLoader(QuickButtonPictureName(i + 1, 'C'));
  }
  gQuickButtonHover = 0;
  for (int32_t& soft : gQuickButtonOnSofts) platform::KitReleaseSoftImage(soft);
  for (int32_t& graph : gQuickButtonToggleGraphs) platform::KitReleaseGraph(graph);
  if (toggleStyle) {
    gQuickButtonOnSofts[0] = gSystemPictureLoader("SYS_QB_ON");
    gQuickButtonOnSofts[1] = gSystemPictureLoader("SYS_QB_ON2");
  }
}

}  // namespace

// Pictures are loaded first; the window mode and page are then reset, and graphs are made last so
// they come from the soft images just loaded.
void LoadSystemParts() {
  const state::ConfigRecord& c = state::gConfig;
  Reload(gWindowPartsSoft, "win_parts");
  // A grey, half-transparent source gives BuildWindowFrame something to cut even when "win_parts"
  // is missing.
  if (gWindowPartsSoft < 0) {
    gWindowPartsSoft = platform::KitCreateSoftImage(kFallbackPartsSize, kFallbackPartsSize);
    platform::KitFillSoftImage(gWindowPartsSoft, 64, 64, 64, 128);
  }
  platform::KitReleaseSoftImage(gClickIconSoft);
  gClickIconWidth = gClickIconHeight = 0;
  // The click icon is a strip of clickWaitFrames frames side by side: 192 pixels wide with 4
  // frames gives 48 per frame. Loading only when frames > 0 also keeps the division away from
  // zero.
  if (c.clickWaitFrames > 0) {
    gClickIconSoft = gSystemPictureLoader("sys_clickw");
    int w = 0, h = 0;
    if (platform::KitGetSoftImageSize(gClickIconSoft, &w, &h) == 0) {
      gClickIconWidth = w / c.clickWaitFrames;
      gClickIconHeight = h;
    }
  }
  Reload(gNamePlateBaseSoft, "sys_np");
  platform::KitReleaseSoftImage(gNamePlateSoft);
  // Made blank at the configured size; SetSpeakerName draws each name into it.
  gNamePlateSoft = platform::KitCreateSoftImage(c.namePlateWidth, c.namePlateHeight);
  platform::KitFillSoftImage(gNamePlateSoft, 0, 0, 0, 0);
  for (int i = 0; i < kBacklogParts; ++i) Reload(gBacklogPartSofts[static_cast<std::size_t>(i)], kBacklogPartNames[i]);
  Reload(gChoicePlateSoft, "sys_sel");
  if (gChoicePlateSoft < 0) gChoicePlateSoft = BuildWindowFrame(kFallbackChoiceWidth, kFallbackChoiceHeight);
  Reload(gChoicePlateHoverSoft, "sys_sel2");
  LoadQuickButtons();

  state::gVarBankS[state::SysSlot::WindowStyle] = -1;
  SetTextWindowMode(0);
  ClearMessagePage();
  RebuildMessageWindowGraphs();
}

void RebuildMessageWindowGraphs() {
  ReplaceGraph(gTextWindowGraph, gTextWindowSoft);
  ReplaceGraph(gNamePlateBaseGraph, gNamePlateBaseSoft);
  ReplaceGraph(gNamePlateGraph, gNamePlateSoft);
  // Cells past kMaxMessageCells are never rebuilt, and cells without a soft image are skipped.
  const int count = gCellCount < kMaxMessageCells ? gCellCount : kMaxMessageCells;
  for (int i = 0; i < count; ++i) {
    if (gCellSofts[static_cast<std::size_t>(i)] >= 0) {
      ReplaceGraph(gCellGraphs[static_cast<std::size_t>(i)], gCellSofts[static_cast<std::size_t>(i)]);
    }
  }
  // Mode 1 makes the hiragana graphs again from the soft images already held, without redrawing
  // them.
  BuildHiraganaGraphs(1);
  ReplaceGraph(gTextWindow2Graph, gTextWindow2Soft);
  ReplaceGraph(gTextWindowFaceGraph, gTextWindowFaceSoft);
  for (int i = 0; i < kQuickButtons; ++i) {
    if (gQuickButtonStates[static_cast<std::size_t>(i)] == kQuickAbsent) continue;
    for (int k = 0; k < 3; ++k) {
      ReplaceGraph(gQuickButtonGraphs[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)],
                   gQuickButtonSofts[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)]);
    }
  }
  if (state::gSystemDefs.quickButtonType == 1) {
    ReplaceGraph(gQuickButtonToggleGraphs[0], gQuickButtonOnSofts[0]);
    ReplaceGraph(gQuickButtonToggleGraphs[1], gQuickButtonOnSofts[1]);
  }
  ReplaceGraph(gClickIconGraph, gClickIconSoft);
}

// Cuts the frame source into a 3 x 3 grid at its thirds (48 x 48 gives 16-pixel parts). The middle
// part is tiled over the inside, then the edge parts along the sides, then the four corners.
// Returns -1 only when the image cannot be created; an unreadable source leaves it transparent.
int BuildWindowFrame(int width, int height) {
  const int frame = platform::KitCreateSoftImage(width, height);
  if (frame < 0) return -1;
  platform::KitFillSoftImage(frame, 0, 0, 0, 0);
  int pw = 0, ph = 0;
  if (platform::KitGetSoftImageSize(gWindowPartsSoft, &pw, &ph) != 0) return frame;
  const int src = gWindowPartsSoft;
  const int tx = pw / 3, tx2 = pw * 2 / 3, ty = ph / 3, ty2 = ph * 2 / 3;
  // Copies the source rectangle (left, top)-(right, bottom) to (x, y).
  auto part = [&](int left, int top, int right, int bottom, int x, int y) {
    // The arguments follow CopySoftImageRect's order: bottom, right, top, left.
    CopySoftImageRect(frame, x, y, bottom, right, top, left, src);
  };
  // Tiles run in steps of one part; a part narrower or lower than 3 pixels is 0
  // wide or high and tiles nothing (it would never move on).
  auto acrossX = [&](auto place) {
    if (tx > 0) {
      for (int x = tx; x < width - tx; x += tx) place(x);
    }
  };
  auto downY = [&](auto place) {
    if (ty > 0) {
      for (int y = ty; y < height - ty; y += ty) place(y);
    }
  };
  // Later copies overwrite earlier ones. With a width of 500 and 16-pixel parts, middle tiles
  // start at 16 through 480. The right edge at 484 overlaps the last tile and is drawn over it,
  // and the corners are drawn over both.
  downY([&](int y) { acrossX([&](int x) { part(tx, ty, tx2, ty2, x, y); }); });
  acrossX([&](int x) { part(tx, 0, tx2, ty, x, 0); });
  acrossX([&](int x) { part(tx, ty2, tx2, ph, x, height - ty); });
  downY([&](int y) { part(0, ty, tx, ty2, 0, y); });
  downY([&](int y) { part(tx2, ty, pw, ty2, width - tx, y); });
  part(0, 0, tx, ty, 0, 0);
  part(tx2, 0, pw, ty, width - tx, 0);
  part(0, ty2, tx, ph, 0, height - ty);
  part(tx2, ty2, pw, ph, width - tx, height - ty);
  return frame;
}

}  // namespace koru::presentation
