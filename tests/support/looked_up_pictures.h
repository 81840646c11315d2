// Every picture the engine looks up by a name of its own, screen by screen, with
// the file that names it. The writer's guide lists them all (its picture section
// is checked against this list), and every game the project builds must hold the
// ones each screen it can open cannot do without.
//
// A name a screen can do without is one the screen replaces or leaves out
// by design (a backdrop, a hovered look with a fallback, a quick button the game
// does not have, a page a game's definition does not use); a missing needed one
// leaves the screen invisible or its controls unseen while it still takes the input.
#pragma once

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "presentation/message_window.h"
#include "resources/engine_archive.h"
#include "resources/file_layer.h"
#include "resources/picture_lookup.h"
#include "screens/config_screen.h"
#include "screens/selection_tree.h"

namespace koru::test {

enum class Screen {
  MessageWindow,
  NamePlate,       // a game whose lines name their speakers
  ClickWaitIcon,   // a record with clickWaitFrames
  Choices,
  QuickButtons,
  ConfirmPanel,    // also the name entry and the notices
  Config,
  ConfigVoicePage, // "_system" FILTER_PAGE
  ListBacklog,
  SaveLoad,
  SelectionTree,
  SelectionTreePages,  // a chapter with page breaks
  Gallery,
  CharacterViewer,
  Battle,
  PanicButton,
};

enum class Need { Needed, Optional };

struct LookedUp {
  Screen screen;
  Need need;
  const char* file;                // where the engine names it
  std::string literal;             // the text the file holds, quotes included
  std::vector<std::string> names;  // the names it stands for
  bool listedByName = true;        // false: the guide covers it by a series' ends ("`BT_ATBT_0` ... `BT_ATBT_3`")
};

namespace looked_up_detail {

inline std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

inline std::vector<LookedUp> Plain(Screen screen, Need need, const char* file, std::initializer_list<const char*> names) {
  std::vector<LookedUp> out;
  for (const char* n : names) out.push_back({screen, need, file, Quoted(n), {n}});
  return out;
}

inline std::string Formatted(const char* format, int n, char variant = 0) {
  char name[32];
  if (variant != 0) {
    std::snprintf(name, sizeof name, format, n, variant);
  } else {
    std::snprintf(name, sizeof name, format, n);
  }
  return name;
}

}  // namespace looked_up_detail

inline std::vector<LookedUp> EveryLookedUpPicture() {
  using looked_up_detail::Formatted;
  using looked_up_detail::Plain;
  using looked_up_detail::Quoted;
  using enum Screen;
  constexpr Need kNeeded = Need::Needed, kOptional = Need::Optional;
  std::vector<LookedUp> all;
  auto add = [&all](const std::vector<LookedUp>& more) { all.insert(all.end(), more.begin(), more.end()); };

  add(Plain(MessageWindow, kNeeded, "presentation/message_window.cpp", {"sys_tw"}));
  add(Plain(MessageWindow, kOptional, "presentation/message_window.cpp", {"sys_tw2", "sys_tw_face"}));
  add(Plain(NamePlate, kNeeded, "presentation/system_parts.cpp", {"sys_np"}));
  add(Plain(ClickWaitIcon, kNeeded, "presentation/system_parts.cpp", {"sys_clickw"}));
  // The choice plates are built from the frame parts, and those from a grey plate, when missing.
  add(Plain(Choices, kOptional, "presentation/system_parts.cpp", {"win_parts", "sys_sel", "sys_sel2"}));
  add(Plain(QuickButtons, kOptional, "presentation/system_parts.cpp", {"SYS_QB_ON", "SYS_QB_ON2"}));
  const int buttons = presentation::kQuickButtons;
  all.push_back({QuickButtons, kOptional, "presentation/system_parts.cpp", Quoted("SYS_QB%02d%c"),
                 {Formatted("SYS_QB%02d%c", 1, 'A'), Formatted("SYS_QB%02d%c", buttons, 'A'),
                  Formatted("SYS_QB%02d%c", 1, 'B'), Formatted("SYS_QB%02d%c", buttons, 'B'),
                  Formatted("SYS_QB%02d%c", 1, 'C'), Formatted("SYS_QB%02d%c", buttons, 'C')}});
  // Without its bar, buttons and thumb the list still shows its text, and a right
  // click closes it.
  add(Plain(ListBacklog, kOptional, "presentation/system_parts.cpp",
            {"sys_bl_bar", "sys_bl_cur", "sys_bl_up1", "sys_bl_up2", "sys_bl_down1", "sys_bl_down2", "sys_bl_vr1",
             "sys_bl_vr2", "sys_bl_end1", "sys_bl_end2", "sys_bl_line"}));
  // The backdrop may be left out; the yes buttons fall back to the OK pictures.
  add(Plain(ConfirmPanel, kNeeded, "screens/dialogs.cpp",
            {"sys_panel", "sys_panel_o1", "sys_panel_o2", "sys_panel_n1", "sys_panel_n2"}));
  add(Plain(ConfirmPanel, kOptional, "screens/dialogs.cpp", {"sys_panel_back", "sys_panel_y1", "sys_panel_y2"}));
  add(Plain(Config, kNeeded, "screens/config_screen.cpp", {"sys_cfg1", "sys_cfg2", "sys_cfg3"}));
  add(Plain(Config, kOptional, "screens/config_screen.cpp", {"sys_cfg4", "sys_cfg_sample"}));
  all.push_back({Config, kOptional, "screens/config_screen.cpp", Quoted("CFG_OM%d"),
                 {Formatted("CFG_OM%d", 1), Formatted("CFG_OM%d", screens::kConfigHoverPictures)}});
  add(Plain(ConfigVoicePage, kNeeded, "screens/config_screen.cpp", {"sys_pv1", "sys_pv2"}));
  add(Plain(ConfigVoicePage, kOptional, "screens/config_screen.cpp", {"sys_pv4"}));
  // With BLOG_DARK the engine fills the backdrop; with BLOG_TYPE 0 no hover overlay is drawn.
  add(Plain(ListBacklog, kOptional, "screens/list_backlog.cpp", {"sys_bl_om", "sys_bl_base"}));
  // The load screen takes the save screen's frames when it has none.
  add(Plain(SaveLoad, kNeeded, "screens/save_load_screen.cpp", {"sys_sv1", "sys_sv2", "sys_sv3", "sys_ld1", "sys_ld2"}));
  add(Plain(SaveLoad, kOptional, "screens/save_load_screen.cpp",
            {"sys_sv4", "sys_sv_on", "sys_sv_latest", "sys_ld3", "sys_ld4", "sys_ld_on"}));
  add(Plain(SelectionTree, kNeeded, "screens/selection_tree.cpp", {"CP01", "ST_EXIT", "ST_EXIT_ONM"}));
  add(Plain(SelectionTreePages, kNeeded, "screens/selection_tree.cpp", {"PG_L", "PG_L_ONM", "PG_R", "PG_R_ONM"}));
  // Each level's picture with these endings; level 0's is CP01.
  all.push_back({SelectionTree, kNeeded, "screens/selection_tree.cpp", Quoted("_MASK"), {"CP01_MASK"}});
  all.push_back({SelectionTree, kNeeded, "screens/selection_tree.cpp", Quoted("_ONM"), {"CP01_ONM"}});
  const int pages = screens::kTreePageButtons;
  all.push_back({SelectionTreePages, kOptional, "screens/selection_tree.cpp", Quoted("PG_P"),
                 {"PG_P1", "PG_P" + std::to_string(pages), "PG_P1_ONM", "PG_P" + std::to_string(pages) + "_ONM"}});
  all.push_back({Gallery, kOptional, "screens/gallery.cpp", Quoted("percent%03d"),
                 {Formatted("percent%03d", 0), Formatted("percent%03d", 100)}});
  add(Plain(CharacterViewer, kNeeded, "screens/char_viewer.cpp",
            {"charview_panel", "charview_left", "charview_item", "charview_right", "charview_hide", "charview_back",
             "charview_left_on", "charview_item_on", "charview_right_on", "charview_hide_on", "charview_back_on"}));
  // The scroll mode, the three-character mode, the window toggle and the help, each
  // for a page that asks for it.
  add(Plain(CharacterViewer, kOptional, "screens/char_viewer.cpp",
            {"bigcv_panel", "charview_ax_l", "charview_ax_c", "charview_ax_r", "charview_ax_l_on", "charview_ax_c_on",
             "charview_ax_r_on", "charview_text", "charview_text_on", "charview_text_onm", "charview_TW",
             "charview_TW2", "charview_help", "charview_help_on"}));
  add(Plain(Battle, kNeeded, "screens/battle.cpp",
            {"bt_frame2", "bt_mask_l", "bt_mask_r", "bt_atbt_0", "bt_atbt_3", "bt_Gbt_0", "bt_Gbt_3", "bt_spbt_0",
             "bt_spbt_3", "bt_hp_l", "bt_hp_r", "bt_chargegauge", "btl_num", "dam_l", "dam_r"}));
  for (LookedUp& l : Plain(Battle, kNeeded, "screens/battle.cpp",
                           {"bt_atbt_1", "bt_atbt_2", "bt_Gbt_1", "bt_Gbt_2", "bt_spbt_1", "bt_spbt_2"})) {
    l.listedByName = false;
    all.push_back(l);
  }
  add(Plain(PanicButton, kOptional, "screens/quick_button_actions.cpp", {"PANIC.BMP"}));
  return all;
}

// The pictures the `screens` need that the game in the data folder `data` lacks,
// found as the engine finds a picture (its archives there, PNG archives first). The
// lookup closes the archives it opened and leaves the working folder as it was.
inline std::vector<std::string> MissingPictures(const std::filesystem::path& data, const std::vector<Screen>& screens) {
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(data);
  std::vector<std::string> missing;
  if (resources::LoadArchiveIndexes()) missing.push_back("kr_scr.kru (no archives read)");
  for (const LookedUp& l : EveryLookedUpPicture()) {
    if (l.need != Need::Needed || std::find(screens.begin(), screens.end(), l.screen) == screens.end()) continue;
    for (const std::string& name : l.names) {
      if (!resources::CanLoadPicture(name)) missing.push_back(name);
    }
  }
  resources::ResetFileLayer();
  std::filesystem::current_path(here);
  return missing;
}

}  // namespace koru::test
