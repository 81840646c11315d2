// Every picture the engine looks up by a name of its own for a screen is listed in
// the writer's guide (docs/writing-a-game.md). The names live in the screens' own
// files, mostly inside them; each is given here with the file it comes from, and
// the test checks that the file still holds it, so that a renamed picture fails
// here until the guide follows. Numbered series are listed by their first and last
// names, as the guide writes them ("`CFG_OM1` ... `CFG_OM10`").
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sjis.h"
#include "presentation/message_window.h"
#include "screens/config_screen.h"
#include "screens/selection_tree.h"
#include "support/guide_example.h"
#include "tests/script/compiler_support.h"

namespace koru::test {
namespace {

struct LookedUp {
  const char* file;                // where the engine names it
  std::string literal;             // the text the file holds, quotes included
  std::vector<std::string> names;  // the names the guide lists for it
};

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// A plain name: the file holds it as a literal, the guide lists it.
std::vector<LookedUp> Plain(const char* file, std::initializer_list<const char*> names) {
  std::vector<LookedUp> out;
  for (const char* n : names) out.push_back({file, Quoted(n), {n}});
  return out;
}

std::string Formatted(const char* format, int n, char variant = 0) {
  char name[32];
  if (variant != 0) {
    std::snprintf(name, sizeof name, format, n, variant);
  } else {
    std::snprintf(name, sizeof name, format, n);
  }
  return name;
}

std::vector<LookedUp> EveryLookedUpName() {
  std::vector<LookedUp> all;
  auto add = [&all](const std::vector<LookedUp>& more) { all.insert(all.end(), more.begin(), more.end()); };
  add(Plain("presentation/message_window.cpp", {"sys_tw", "sys_tw2", "sys_tw_face"}));
  add(Plain("presentation/system_parts.cpp",
            {"win_parts", "sys_clickw", "sys_np", "sys_sel", "sys_sel2", "SYS_QB_ON", "SYS_QB_ON2", "sys_bl_bar",
             "sys_bl_cur", "sys_bl_up1", "sys_bl_up2", "sys_bl_down1", "sys_bl_down2", "sys_bl_vr1", "sys_bl_vr2",
             "sys_bl_end1", "sys_bl_end2", "sys_bl_line"}));
  const int buttons = presentation::kQuickButtons;
  all.push_back({"presentation/system_parts.cpp", Quoted("SYS_QB%02d%c"),
                 {Formatted("SYS_QB%02d%c", 1, 'A'), Formatted("SYS_QB%02d%c", buttons, 'A'),
                  Formatted("SYS_QB%02d%c", 1, 'B'), Formatted("SYS_QB%02d%c", buttons, 'B'),
                  Formatted("SYS_QB%02d%c", 1, 'C'), Formatted("SYS_QB%02d%c", buttons, 'C')}});
  add(Plain("screens/dialogs.cpp", {"sys_panel", "sys_panel_back", "sys_panel_o1", "sys_panel_o2", "sys_panel_y1",
                                    "sys_panel_y2", "sys_panel_n1", "sys_panel_n2"}));
  add(Plain("screens/config_screen.cpp",
            {"sys_cfg1", "sys_cfg2", "sys_cfg3", "sys_cfg4", "sys_cfg_sample", "sys_pv1", "sys_pv2", "sys_pv4"}));
  all.push_back({"screens/config_screen.cpp", Quoted("CFG_OM%d"),
                 {Formatted("CFG_OM%d", 1), Formatted("CFG_OM%d", screens::kConfigHoverPictures)}});
  add(Plain("screens/list_backlog.cpp", {"sys_bl_om", "sys_bl_base"}));
  add(Plain("screens/save_load_screen.cpp", {"sys_sv1", "sys_sv2", "sys_sv3", "sys_sv4", "sys_sv_on", "sys_sv_latest",
                                             "sys_ld1", "sys_ld2", "sys_ld3", "sys_ld4", "sys_ld_on"}));
  add(Plain("screens/selection_tree.cpp", {"CP01", "ST_EXIT", "ST_EXIT_ONM", "PG_L", "PG_L_ONM", "PG_R", "PG_R_ONM"}));
  // Each level's picture with these endings; level 0's is CP01.
  all.push_back({"screens/selection_tree.cpp", Quoted("_MASK"), {"CP01_MASK"}});
  all.push_back({"screens/selection_tree.cpp", Quoted("_ONM"), {"CP01_ONM"}});
  const int pages = screens::kTreePageButtons;
  all.push_back({"screens/selection_tree.cpp", Quoted("PG_P"),
                 {"PG_P1", "PG_P" + std::to_string(pages), "PG_P1_ONM", "PG_P" + std::to_string(pages) + "_ONM"}});
  all.push_back({"screens/gallery.cpp", Quoted("percent%03d"), {Formatted("percent%03d", 0), Formatted("percent%03d", 100)}});
  add(Plain("screens/char_viewer.cpp",
            {"charview_panel", "bigcv_panel", "charview_left", "charview_item", "charview_right", "charview_hide",
             "charview_back", "charview_left_on", "charview_item_on", "charview_right_on", "charview_hide_on",
             "charview_back_on", "charview_ax_l", "charview_ax_c", "charview_ax_r", "charview_ax_l_on",
             "charview_ax_c_on", "charview_ax_r_on", "charview_text", "charview_text_on", "charview_text_onm",
             "charview_TW", "charview_TW2", "charview_help", "charview_help_on"}));
  add(Plain("screens/battle.cpp",
            {"bt_frame2", "bt_mask_l", "bt_mask_r", "bt_atbt_0", "bt_atbt_3", "bt_Gbt_0", "bt_Gbt_3", "bt_spbt_0",
             "bt_spbt_3", "bt_hp_l", "bt_hp_r", "bt_chargegauge", "btl_num", "dam_l", "dam_r"}));
  add(Plain("screens/quick_button_actions.cpp", {"PANIC.BMP"}));
  return all;
}

TEST(GuidePictures, EveryPictureAScreenLooksUpIsListedInTheGuide) {
  const std::string guide = platform::SjisToUpper(GuideText());
  for (const LookedUp& l : EveryLookedUpName()) {
    const std::string source = ReadFile(std::filesystem::path(KORU_SOURCE_DIR) / l.file);
    EXPECT_NE(source.find(l.literal), std::string::npos) << l.file << " no longer holds " << l.literal;
    for (const std::string& name : l.names) {
      EXPECT_NE(guide.find("`" + platform::SjisToUpper(name) + "`"), std::string::npos)
          << name << " (" << l.file << ") is not listed in the guide";
    }
  }
}

}  // namespace
}  // namespace koru::test
