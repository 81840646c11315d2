// A slot save and its load, as the save and load screen makes them, for tests
// that run a scene through the dispatcher in a scratch folder: the save files
// and the settings a save writes go into that folder, and everything is put
// back when the object goes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/settings_store.h"
#include "presentation/transitions.h"
#include "screens/save_files.h"
#include "screens/save_game.h"
#include "screens/save_load_screen.h"
#include "state/config_record.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::test {

class ScratchSaves {
 public:
  explicit ScratchSaves(const std::filesystem::path& folder)
      : oldFolder_(screens::gSaveFolder), config_(state::gConfig) {
    std::filesystem::create_directories(folder / "save");
    screens::gSaveFolder = (folder / "save").string();
    platform::SetSettingsFolderForTests((folder / "settings").string());
    screens::gSlotsPerPage = 0;
    state::gConfig.thumbnailWidth = 8;
    state::gConfig.thumbnailHeight = 6;
  }
  ~ScratchSaves() {
    screens::gSaveFolder = oldFolder_;
    screens::gSlotsPerPage = 0;
    platform::SetSettingsFolderForTests("");
    state::gConfig = config_;
  }
  ScratchSaves(const ScratchSaves&) = delete;
  ScratchSaves& operator=(const ScratchSaves&) = delete;

  // The scene into slot 1 while a game is in play; `between` changes the
  // scene before the load, so that only what the save kept can show after it.
  // The load's own transition is ended: what it shows is the scene loaded.
  template <typename Between>
  static void SaveChangeAndLoad(Between between) {
    state::gVarBankS[state::SysSlot::PlayState] = 1;
    ASSERT_EQ(screens::SaveGame(1), 0);
    between();
    ASSERT_EQ(screens::LoadGame(1), 0);
    presentation::EndTransition();
  }

 private:
  std::string oldFolder_;
  state::ConfigRecord config_;
};

}  // namespace koru::test
