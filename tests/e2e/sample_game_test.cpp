// The sample game played from start to end as a player would, on the headless
// kit through the program's own entry: the start-up, the title's first item,
// the frame loop with clicks, Enter and a held Ctrl, the window closed at the
// end and the shutdown.
// Key frames are compared with the pictures in tests/data/e2e/; after a
// deliberate change of what the game shows, run once with
// KORU_UPDATE_REFERENCES=1 to write them again, and look at them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/frame_loop.h"
#include "core/startup.h"
#include "platform/backend.h"
#include "platform/kit_sound.h"
#include "platform/kit_window.h"
#include "platform/settings_store.h"
#include "platform/sjis.h"
#include "presentation/choices.h"
#include "presentation/message_layout.h"
#include "presentation/text_draw.h"
#include "presentation/transitions.h"
#include "script/slots.h"
#include "sound/wady_stream.h"
#include "state/game_state.h"
#include "state/registry.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "support/reference_frames.h"
#include "support/sample_chapter.h"

namespace koru::test {
namespace {

namespace fs = std::filesystem;
using platform::ScriptedEvent;
using Kind = ScriptedEvent::Kind;

// A run that has not ended by then is stuck.
constexpr uint32_t kMaxPresents = 6000;

std::string Sjis(std::string_view utf8) { return platform::Utf8ToSjis(utf8).value_or(std::string(utf8)); }

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The player: answers every click wait once its page is shown whole, with the
// mouse, Enter or a held Ctrl by turns, and closes the window when the game is over.
struct Player {
  platform::HeadlessBackend* backend = nullptr;
  uint32_t busyUntil = 0;
  int pages = 0;                       // click waits answered
  std::vector<std::string> keyFrames;  // names of the pages whose frames are compared
  bool closed = false;
  bool stuck = false;
  int32_t musicAtEnd = 0;     // the music playing when the window was closed
  bool streamPlaying = false;
  // The plate over each page the player was shown whole: the speaker's name, "" for narration.
  std::vector<std::pair<std::string, std::string>> plates;

  void Queue(uint32_t at, Kind kind, int a, int b = 0) { backend->Queue(ScriptedEvent{at, kind, a, b}); }

  void OnPresent(uint32_t presents) {
    if (closed) return;
    // The story is over when it hands over to the ending script (the ending has its own test).
    if (presents >= kMaxPresents || state::gGameMode == state::kModeStopped || script::gSlotScriptName[0] == "ENDING") {
      stuck = presents >= kMaxPresents;
      musicAtEnd = state::gVarBankS[state::SysSlot::CurrentBgm];
      streamPlaying = sound::gStreamPlayState == sound::kStreamPlaying;
      Queue(presents, Kind::Close, 0);
      closed = true;
      return;
    }
    if (presents < busyUntil) return;
    // The title's first item starts the story; the story goes to the lighthouse tonight,
    // its list's first item.
    if ((state::gGameMode == state::kModeChoice || state::gGameMode == state::kModeClickMap) &&
        presentation::gChoiceItemCount > 0 && presentation::gTransition.type == 0) {
      Queue(presents, Kind::MouseMove, (presentation::gAreaLeft[0] + presentation::gAreaRight[0]) / 2,
            (presentation::gAreaTop[0] + presentation::gAreaBottom[0]) / 2);
      Queue(presents, Kind::ButtonDown, platform::kMouseLeft);
      Queue(presents + 1, Kind::ButtonUp, platform::kMouseLeft);
      busyUntil = presents + 4;
      return;
    }
    if (state::gScriptWait != state::kWaitPageClick && state::gScriptWait != state::kWaitClick) return;
    if (state::gTextState != 0) return;  // let the page appear whole first
    plates.emplace_back(presentation::gPageLines.items.empty() ? "" : presentation::gPageLines.items.back(),
                        presentation::gNamePlateState == presentation::kNamePlateShown ? presentation::gSpeakerPlateName
                                                                                        : "");
    const std::string page = "page" + std::to_string(pages);
    for (const std::string& key : keyFrames) {
      if (key == page) ExpectBackBufferMatches("e2e", page);  // the frame just presented
    }
    switch (pages % 3) {
      case 0:  // a click of the left button
        Queue(presents, Kind::ButtonDown, platform::kMouseLeft);
        Queue(presents + 1, Kind::ButtonUp, platform::kMouseLeft);
        break;
      case 1:  // Enter
        Queue(presents, Kind::KeyDown, state::kKeyEnter);
        Queue(presents + 1, Kind::KeyUp, state::kKeyEnter);
        break;
      default:  // Ctrl held for a few frames skips
        Queue(presents, Kind::KeyDown, state::kKeyLeftCtrl);
        Queue(presents + 3, Kind::KeyUp, state::kKeyLeftCtrl);
        break;
    }
    busyUntil = presents + 4;
    ++pages;
  }
};

// The sample's data folder as a fresh install has it: no saves, no font atlas.
class SampleGameEndToEnd : public SampleChapterTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(fs::path(KORU_BINARY_DIR) / data_ / "_CONFIG.KRU")) << "build the sample_game target first";
    SampleChapterTest::SetUp();
    fs::remove("_FONTSET.KRU");  // built by this start, as on a fresh machine
  }
};

TEST_F(SampleGameEndToEnd, PlaysFromStartToEnd) {
  ASSERT_TRUE(platform::WriteSettingInt(state::kDeveloperKey, state::kDeveloperSection, "KR_LOG_INIT", 1));
  ASSERT_TRUE(platform::WriteSettingInt(state::kDeveloperKey, state::kDeveloperSection, "KR_LOG_SEQ", 1));
  Player player;
  player.backend = backend_;
  player.keyFrames = {"page0", "page1", "page3", "page11"};  // colour, picture, compound, the end
  backend_->SetPresentHook([&player](uint32_t presents) { player.OnPresent(presents); });

  EXPECT_EQ(QuietRun(core::RunProgram), 0);
  backend_->SetPresentHook(nullptr);

  EXPECT_FALSE(player.stuck) << "the game did not end; " << player.pages << " click waits answered";
  EXPECT_TRUE(player.closed);
  EXPECT_EQ(player.pages, 12);
  // The scenario's path: the letter was read, the lighthouse visited.
  EXPECT_EQ(state::gVarBankV[1], 1);
  EXPECT_EQ(state::gVarBankV[2], 1);
  EXPECT_EQ(state::gVarBankV[3], 1);

  // The grandfather's second line in the lighthouse is his, not the narrator's: his plate stands over it.
  std::string everyNight = "(not shown)";
  for (const auto& [text, plate] : player.plates) {
    if (text.find(Sjis("毎晩ひとつ")) != std::string::npos) everyNight = plate;
  }
  EXPECT_EQ(everyNight, Sjis("祖父"));

  // The music played to the end, the letter's rustle and the grandfather's voice were heard.
  EXPECT_EQ(player.musicAtEnd, 1);
  EXPECT_TRUE(player.streamPlaying);
  std::vector<std::string> started;
  for (const auto& e : platform::KitSoundEvents()) {
    if (e.kind == platform::SoundEvent::Kind::Play) started.push_back(e.path);
  }
  // The title's item and the list's item sound as the pointer reaches them and as they are chosen.
  EXPECT_EQ(started, (std::vector<std::string>{"kr_se\\SSE04.ogg", "kr_se\\SSE03.ogg", "kr_se\\PAPER.ogg",
                                               "kr_se\\SSE04.ogg", "kr_se\\SSE03.ogg", "kr_cv\\GRANDPA01.ogg"}));

  // The start-up log of a start that went through, line for line.
  std::string log;
  for (const char* line : {"初期化開始", "DXLIB初期化成功", "共通データ読み込み開始", "スクリーンモード変更",
                           "DXサウンド初期化開始", "FAT読み込み開始", "FAT読み込み終了", "バッファ作成開始",
                           "初期スクリプト", "フォント1", "ウィンドウ関係", "フォント2", "鑑賞データ", "フォント3",
                           "タイトル初期化", " _SPRSET", " _BGSET", "初期化完了"}) {
    if (!log.empty()) log += "\r\n";
    log += Sjis(line);
  }
  EXPECT_EQ(ReadFile(platform::SjisPathToUtf8(core::kStartupLogFileName)), log);
  // Shutdown: the atlas file of the first start, the sequence log and the global save data.
  EXPECT_TRUE(fs::exists("_FONTSET.KRU"));
  const std::string sequence = ReadFile("_LOG_SEQ.TXT");
  EXPECT_NE(sequence.find("LETTER"), std::string::npos) << sequence;
  EXPECT_NE(sequence.find("LIGHTHOUSE"), std::string::npos) << sequence;
  EXPECT_TRUE(fs::exists(fs::path("save") / "save00.sav"));
}

}  // namespace
}  // namespace koru::test
