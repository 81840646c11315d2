// Elapsed times taken from the kit's 32-bit millisecond counter stay right when
// the counter passes 2^31 (24.8 days after the system started) and 2^32.
#include <gtest/gtest.h>

#include "core/compositor.h"
#include "platform/kit_window.h"
#include "presentation/movies.h"
#include "tests/core/compositor_test_support.h"

namespace koru::test {
namespace {

TEST(ClockWrap, ElapsedTimesCrossTheCountersWrap) {
  for (const uint32_t start : {0x7FFFFFF0u, 0x80000064u, 0xFFFFFFF0u}) {
    platform::HeadlessBackend& backend = FreshSceneFrame(64, 48);
    backend.AdvanceClock(start);
    const int32_t since = static_cast<int32_t>(platform::KitGetMilliseconds());
    backend.AdvanceClock(300);
    EXPECT_EQ(platform::MillisecondsSince(since), 300) << start;

    // A picture sequence of 10 frames a second started then is at its third frame.
    presentation::gMovieMode = 0;
    presentation::gFrameAnimName = "NO_SUCH_SEQUENCE";
    presentation::gFrameAnim = presentation::FrameAnim{10, 0, -1, since, 2};
    core::ComposeFrame();
    EXPECT_EQ(presentation::gFrameAnim.frame, 3) << start;
  }
}

}  // namespace
}  // namespace koru::test
