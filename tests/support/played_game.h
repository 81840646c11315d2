// A game folder played through the program's own entry, headless. The player is the
// test's present hook: it queues scripted input by present count and closes the
// window when it is done. The test program's own entry gives every test a fresh
// engine, headless backend and scratch folder, and RunProgram starts from a fresh
// engine again, so a fixture only says which folder to play.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "core/frame_loop.h"
#include "platform/backend.h"
#include "platform/kit_window.h"
#include "presentation/message_window.h"
#include "presentation/transitions.h"
#include "state/game_state.h"

namespace koru::test {

class PlayedGameTest : public ::testing::Test {
 protected:
  using Kind = platform::ScriptedEvent::Kind;

  void SetUp() override {
    backend_ = &platform::UseHeadlessBackend();
    backend_->KeepPresentedFrames();
  }

  // Runs the program with `onPresent` called after every present, until the window
  // is closed (Close()) or the game stops by itself; a game still running after
  // `maxPresents_` presents is closed and marked stuck.
  int Run(std::function<void(uint32_t presents)> onPresent) {
    backend_->SetPresentHook([this, onPresent](uint32_t presents) {
      if (closed_) return;
      if (presents >= maxPresents_) {
        stuck_ = true;
        Close(presents);
        return;
      }
      onPresent(presents);
    });
    const int result = core::RunProgram();
    backend_->SetPresentHook(nullptr);
    return result;
  }

  void Close(uint32_t at) {
    backend_->Queue({at, Kind::Close, 0, 0});
    closed_ = true;
  }
  void Click(uint32_t at, int x, int y, int button = platform::kMouseLeft) {
    backend_->Queue({at, Kind::MouseMove, x, y});
    backend_->Queue({at, Kind::ButtonDown, button, 0});
    backend_->Queue({at + 1, Kind::ButtonUp, button, 0});
  }
  void Key(uint32_t at, int code) {
    backend_->Queue({at, Kind::KeyDown, code, 0});
    backend_->Queue({at + 1, Kind::KeyUp, code, 0});
  }
  void Move(uint32_t at, int x, int y) { backend_->Queue({at, Kind::MouseMove, x, y}); }

  // A page stands whole in its open window, no screen over it and nothing queued.
  bool PageShown() const {
    return state::gScriptWait == state::kWaitPageClick && state::gTextState == 0 &&
           state::gSubScreen == state::kSubNone && presentation::gWindowFade.framesLeft == 0 &&
           !backend_->HasQueuedEvents();
  }

  // Nothing queued, no transition or blocking effect running, and the frames asked
  // for have passed.
  bool Ready(uint32_t presents) const {
    return !backend_->HasQueuedEvents() && presentation::gTransition.type == 0 &&
           state::gBlockingEffect == state::kEffectNone && presents >= busyUntil_;
  }

  platform::HeadlessBackend* backend_ = nullptr;
  uint32_t maxPresents_ = 6000;
  uint32_t busyUntil_ = 0;
  bool closed_ = false;
  bool stuck_ = false;
};

}  // namespace koru::test
