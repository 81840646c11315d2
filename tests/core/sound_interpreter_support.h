// Interpreter tests that play sound: the sound system on the null mixer at
// full volumes, with the stepping clock the interpreter tests use.
#pragma once

#include "platform/kit_sound.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "tests/core/interpreter_support.h"
#include "tests/sound/sound_test_support.h"

namespace koru::test {

class SoundInterpreterTest : public InterpreterTest {
 protected:
  SoundInterpreterTest() = default;
  // A screen of that size, for tests that click on what is drawn.
  SoundInterpreterTest(int width, int height) : width_(width), height_(height) {}

  void SetUp() override {
    InterpreterTest::SetUp();
    const auto step = core::Ops().stepScript;
    backend_ = &FreshSoundSystem(width_, height_);
    gClockForSteps = backend_;
    core::Ops().stepScript = step;
    for (int i = 0; i < 5; ++i) state::gVarBankG[state::SettingSlot::Volumes + i] = 255;
    platform::KitClearSoundEvents();
  }
  // Frames of 16 ms of the virtual clock.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      backend_->AdvanceClock(16);
      Frame();
    }
  }

 private:
  int width_ = 64, height_ = 48;
};

}  // namespace koru::test
