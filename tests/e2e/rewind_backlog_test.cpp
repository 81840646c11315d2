// The rewind backlog of the sample's story, stepped through by the input poll as a
// player steps it: on the fifth page, three steps back show pages 4, 3 and 2, and
// three steps forward show pages 3 and 4 and then the page being read, each by
// the wheel, the page keys, the arrow keys, or the wheel back and clicks forward.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/backlog_store.h"
#include "presentation/transitions.h"
#include "screens/backlog.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "support/sample_chapter.h"

namespace koru::test {
namespace {

enum class Way { Wheel, PageKeys, ArrowKeys, WheelAndClicks };

struct StepCase {
  const char* name;
  Way way;
};

class RewindSteps : public SampleChapterTest, public ::testing::WithParamInterface<StepCase> {
 protected:
  bool Shown() const {
    return state::gScriptWait == state::kWaitPageClick && state::gTextState == 0 &&
           state::gBlockingEffect == state::kEffectNone && presentation::gTransition.type == 0 &&
           presentation::gWindowFade.framesLeft == 0 && !backend_->HasQueuedEvents();
  }
  void Older(uint32_t at) {
    switch (GetParam().way) {
      case Way::PageKeys: return Key(at, state::kKeyPageUp);
      case Way::ArrowKeys: return Key(at, state::kKeyUp);
      default: return backend_->Queue({at, Kind::Wheel, 1, 0});
    }
  }
  void Newer(uint32_t at) {
    switch (GetParam().way) {
      case Way::PageKeys: return Key(at, state::kKeyPageDown);
      case Way::ArrowKeys: return Key(at, state::kKeyDown);
      case Way::WheelAndClicks: return Click(at, 320, 240);
      default: return backend_->Queue({at, Kind::Wheel, -1, 0});
    }
  }
  // The page on screen, counted from the story's first (0 none known): a stored
  // one while the rewind backlog is open, else the page being read.
  int PageOnScreen() const {
    if (state::gSubScreen != state::kSubRewindBacklog) {
      return !pages_.empty() && PageLine() == pages_.back() ? static_cast<int>(pages_.size()) : 0;
    }
    const platform::StringList& texts = presentation::gBacklogLists[presentation::kBacklogText];
    const int i = texts.Count() - screens::gRewindBacklog.position;
    for (std::size_t k = 0; i >= 0 && k < stored_.size(); ++k) {
      if (stored_[k] == texts.At(i)) return static_cast<int>(k) + 1;
    }
    return 0;
  }
  // Notes the page being read and, from the second on, the one before as the
  // backlog stored it.
  void NotePage() {
    if (!pages_.empty() && pages_.back() == PageLine()) return;
    pages_.push_back(PageLine());
    const platform::StringList& texts = presentation::gBacklogLists[presentation::kBacklogText];
    if (pages_.size() > 1 && texts.Count() > 0) stored_.push_back(texts.At(texts.Count() - 1));
  }

  std::vector<std::string> pages_, stored_;
  int step_ = 0;
};

TEST_P(RewindSteps, BackThreeAndForwardThreeShowEveryPage) {
  ASSERT_NO_FATAL_FAILURE(StartWith("*JMP story\n"));
  backend_->Queue({1, Kind::MouseMove, 320, 240});
  constexpr int kCurrentPage = 5;
  constexpr int kSteps = 6;
  std::vector<int> shown;
  uint32_t mark = 0;
  EXPECT_EQ(Run([&](uint32_t presents) {
              if (closed_ || presents < mark || backend_->HasQueuedEvents()) return;
              if (static_cast<int>(pages_.size()) < kCurrentPage) {
                if (!Shown() || state::gSubScreen != state::kSubNone) return;
                NotePage();
                if (static_cast<int>(pages_.size()) < kCurrentPage) Key(presents, state::kKeyEnter);
                mark = presents + 3;
                return;
              }
              const int done = static_cast<int>(shown.size());
              if (done == kSteps) return Close(presents);
              // A few frames after each step, what it showed is noted.
              if (step_ > done) {
                shown.push_back(PageOnScreen());
                return;
              }
              ++step_;
              if (step_ <= kSteps / 2) {
                Older(presents);
              } else {
                Newer(presents);
              }
              mark = presents + 3;
            }),
            0);
  EXPECT_FALSE(stuck_);
  ASSERT_EQ(static_cast<int>(pages_.size()), kCurrentPage) << "the story's first pages did not show";
  ASSERT_EQ(static_cast<int>(stored_.size()), kCurrentPage - 1);
  EXPECT_EQ(shown, (std::vector<int>{4, 3, 2, 3, 4, kCurrentPage}));
  EXPECT_EQ(state::gSubScreen, state::kSubNone);
}

INSTANTIATE_TEST_SUITE_P(Sample, RewindSteps,
                         ::testing::Values(StepCase{"Wheel", Way::Wheel}, StepCase{"PageKeys", Way::PageKeys},
                                           StepCase{"ArrowKeys", Way::ArrowKeys},
                                           StepCase{"WheelAndClicks", Way::WheelAndClicks}),
                         [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace koru::test
