// Shared by the choice-list and click-map tests: scripts compiled from source and
// run through the real dispatcher on a 640 x 480 headless kit, the choice code
// the interpreter's own, the mouse and buttons moved through the kit's input,
// and the system sounds of the choices recorded.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/input.h"
#include "platform/backend.h"
#include "platform/kit_draw.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_window.h"
#include "presentation/background.h"
#include "presentation/choices.h"
#include "presentation/message_window.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/input_state.h"
#include "support/headless.h"
#include "tests/core/interpreter_support.h"

namespace koru::test {

inline std::vector<int> gChoiceSounds;

class ChoiceTest : public InterpreterTest {
 protected:
  using Kind = platform::ScriptedEvent::Kind;

  void SetUp() override {
    InterpreterTest::SetUp();
    UseGameSizedKit();
    state::gScreenWidth = 640;
    state::gScreenHeight = 480;
    state::gDrawOriginX = state::gDrawOriginY = 0;
    state::gFrameCounter = 1;
    core::InterpOps().startChoiceSelect = presentation::StartChoiceSelect;
    core::InterpOps().startClickMap = presentation::StartClickMap;
    ForgetChoiceState();
    gChoiceSounds.clear();
    presentation::gChoiceSound = [](int number) { gChoiceSounds.push_back(number); };
    presentation::gChoicePlateSoft = Filled(400, 40, 0x404040);
    presentation::gChoicePlateHoverSoft = Filled(400, 40, 0xC0C0C0);
    state::gConfig.choiceCentreY = 200;
    state::gConfig.choiceGap = 20;
  }

  // The choice code's tables as a fresh start finds them; the handles belong to
  // the kit of the test that made them.
  static void ForgetChoiceState() {
    using namespace presentation;
    gChoiceItemCount = gChoiceHover = gChoiceResult = gChoiceBlinkFrames = gChoiceCancelTarget = 0;
    gChoicePlateGraph = gChoiceHoverPlateGraph = -1;
    gChoiceItemImages = gChoiceGraphs = platform::NoHandleRows<kChoiceAreas, 2>();
    gAreaPictureSofts = gAreaPictureGraphs = platform::NoHandleRows<kChoiceAreas, kAreaPictureKinds>();
    gClickMapBaseSoft = gClickMapBaseGraph = gClickMapHoverSoft = gClickMapHoverGraph = -1;
    gClickMapPartsSoft = gClickMapExtraGraph = -1;
    gClickMapPartSofts = gClickMapPartGraphs = platform::NoHandles<kChoiceAreas>();
    gClickMapType = gClickMapSlowFade = gClickMapOverScene = 0;
    for (int i = 0; i < kChoiceAreas; ++i) gAreaSlowFade[i] = gAreaHoverFade[i] = 0;
    gBgGraph = -1;
  }

  static int Filled(int w, int h, uint32_t rgb) {
    const int soft = platform::KitCreateSoftImage(w, h);
    platform::KitFillSoftImage(soft, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 255);
    return soft;
  }

  // One frame as the program runs it: window messages (the queued input), the
  // frame, the present.
  void Step() {
    platform::KitPumpMessages();
    Frame();
    platform::KitPresentScreen();
    ++state::gFrameCounter;
  }
  // Frames until the game leaves scene mode and a transition it started is over.
  void StepToChoice(int frames = 200) {
    for (int f = 0; f < frames; ++f) {
      if (state::gGameMode != state::kModeScene && state::gBlockingEffect == state::kEffectNone &&
          presentation::gTransition.type == 0) {
        return;
      }
      Step();
    }
  }
  // Frames until the game is back in scene mode; answers how many it took.
  int StepToScene(int frames = 200) {
    for (int f = 0; f < frames; ++f) {
      if (state::gGameMode == state::kModeScene) return f;
      Step();
    }
    return frames;
  }

  // Input applied at the next frame: the mouse moved to (x, y) and hovering there.
  void MoveTo(int x, int y) {
    backend_->Queue({backend_->PresentCount(), Kind::MouseMove, x, y});
    Step();
  }
  // A press at (x, y) in the next frame, released in the one after it (not run).
  void Press(int x, int y, int button = platform::kMouseLeft) {
    backend_->Queue({backend_->PresentCount(), Kind::MouseMove, x, y});
    backend_->Queue({backend_->PresentCount(), Kind::ButtonDown, button, 0});
    backend_->Queue({backend_->PresentCount() + 1, Kind::ButtonUp, button, 0});
  }
};

}  // namespace koru::test
