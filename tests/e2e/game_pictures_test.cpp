// Every game the build makes holds the pictures that each screen it can open
// looks up and cannot do without: a screen drawn from missing pictures is invisible
// and still takes the player's input, so the game seems to hang. The screens of
// each game are given here; the duel's end-to-end test plays its menus closed.
// (The guide's examples are checked as they are built, support/guide_example.h.)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/looked_up_pictures.h"

namespace koru::test {
namespace {

struct BuiltGame {
  const char* folder;  // below the build folder
  std::vector<Screen> screens;
};

TEST(GamePictures, EveryBuiltGameHoldsThePicturesOfTheScreensItCanOpen) {
  using enum Screen;
  const BuiltGame games[] = {
      // The sample: its scenes with speakers, choices and click maps, every screen of
      // its menus, its extras (the gallery with the character viewer, the tree with
      // two pages) and the second page of its settings (the voices).
      {"sample/data",
       {MessageWindow, NamePlate, ClickWaitIcon, Choices, ConfirmPanel, Config, ConfigVoicePage, ListBacklog, SaveLoad,
        SelectionTree, SelectionTreePages, Gallery, CharacterViewer}},
      // The duel: the scene around it, the duel, and the question whether to quit that
      // follows it (*EXITGAME) or that its window menu asks; it keeps the settings,
      // saving and loading closed.
      {"sample/duel/data", {MessageWindow, ClickWaitIcon, ConfirmPanel, Battle}},
  };
  for (const BuiltGame& game : games) {
    const std::filesystem::path data = std::filesystem::path(KORU_BINARY_DIR) / game.folder;
    if (!std::filesystem::exists(data / "_CONFIG.KRU")) GTEST_SKIP() << game.folder << " is not built";
    EXPECT_EQ(MissingPictures(data, game.screens), std::vector<std::string>{}) << game.folder;
  }
}

}  // namespace
}  // namespace koru::test
