// The error entry without a sink prints each report on standard error once, with
// the place the script engine hands in, its text safe for a terminal; a run of
// ever new reports stops after a bound with one line that says so.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "state/error_entry.h"
#include "state/error_scope.h"

namespace koru::state {
namespace {

std::vector<std::string> Printed(const std::function<void()>& report) {
  testing::internal::CaptureStderr();
  report();
  std::istringstream in(testing::internal::GetCapturedStderr());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string gPlace;
std::string Place() { return gPlace; }

TEST(ErrorEntry, EachReportIsPrintedOnceForItsPlaceAndSafeForATerminal) {
  EXPECT_EQ(Printed([] {
              ReportScriptError(kErrorPlay, "GRA:SEA \x82\xaa\x82\xc8\x82\xa2");
              ReportScriptError(kErrorPlay, "GRA:SEA \x82\xaa\x82\xc8\x82\xa2");
            }),
            std::vector<std::string>{"koru: GRA:SEA がない"});
  SetScriptErrorPlace(Place);
  gPlace = "_START line 3";
  MarkScriptStep(true);  // a record runs
  EXPECT_EQ(Printed([] {
              ReportScriptError(kErrorPlay, "GRA:SEA \x82\xaa\x82\xc8\x82\xa2");  // a new place
              ReportScriptError(kErrorPlay, "GRA:SEA \x82\xaa\x82\xc8\x82\xa2");
              gPlace = "_START line 4";
              ReportScriptError(kErrorPlay, "GRA:SEA \x82\xaa\x82\xc8\x82\xa2");
              gPlace.clear();  // no script yet
              ReportScriptError(kErrorCompile, "\x1b[2Jbell\a");
            }),
            (std::vector<std::string>{"koru: _START line 3: GRA:SEA がない", "koru: _START line 4: GRA:SEA がない",
                                      "koru: \\x1B[2Jbell\\x07"}));
  // Outside a record (a frame's drawing) no place; hushed, nothing.
  MarkScriptStep(false);
  gPlace = "_START line 9";
  EXPECT_EQ(Printed([] {
              ReportScriptError(kErrorPlay, "drawn");
              HushScriptErrors(true);
              ReportScriptError(kErrorPlay, "left out");
              HushScriptErrors(false);
            }),
            std::vector<std::string>{"koru: drawn"});
  // A sink hears the reports in the printing's place.
  int heard = 0;
  gScriptErrorSink = [&](int, std::string_view) { ++heard; };
  EXPECT_TRUE(Printed([] { ReportScriptError(kErrorPlay, "heard"); }).empty());
  EXPECT_EQ(heard, 1);
  gScriptErrorSink = nullptr;
}

TEST(ErrorEntry, ALoopOfEverNewReportsStopsAfterTheBound) {
  const std::vector<std::string> lines = Printed([] {
    for (std::size_t i = 0; i < kMaxPrintedErrors + 50; ++i) ReportScriptError(kErrorPlay, "V " + std::to_string(i));
  });
  ASSERT_EQ(lines.size(), kMaxPrintedErrors + 1);
  EXPECT_EQ(lines.front(), "koru: V 0");
  EXPECT_EQ(lines[kMaxPrintedErrors - 1], "koru: V " + std::to_string(kMaxPrintedErrors - 1));
  EXPECT_EQ(lines.back(), "koru: more than 1000 different errors; the rest are not printed");
  EXPECT_TRUE(Printed([] { ReportScriptError(kErrorPlay, "V 0"); }).empty());
}

}  // namespace
}  // namespace koru::state
