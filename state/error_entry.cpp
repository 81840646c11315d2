/*
 * Sends every script error report either to gScriptErrorSink, when one is set, or to standard
 * error. Printing is skipped while HushScriptErrors holds a nonzero depth. Each printed line
 * carries the place from ScriptStepPlace, so it has a place only between MarkScriptStep(true) and
 * MarkScriptStep(false) and only after SetScriptErrorPlace.
 */
#include "state/error_entry.h"
#include "state/error_scope.h"

#include <cstdio>

#include "platform/sjis.h"

namespace koru::state {

namespace {

int gHushDepth = 0;
bool gInScriptStep = false;
KORU_FRESH_STATE(ErrorScope, gHushDepth, gInScriptStep);

// Past the limit the set holds one more entry, the empty text (no printed line is
// empty), and nothing more is printed.
void PrintOnce(const std::string& place, std::string_view text) {
  if (gPrintedErrors.size() > kMaxPrintedErrors) return;
  std::string line = "koru: ";
  if (!place.empty()) line += place + ": ";
  line += platform::SjisForTerminal(text);
  // Lines are compared after the place prefix and the terminal conversion, so the same text at two
  // places prints twice.
  if (gPrintedErrors.count(line) != 0) return;
  // On the first new line past the limit, the empty marker takes the extra slot, so the size check
  // at the top stops every later call.
  if (gPrintedErrors.size() == kMaxPrintedErrors) {
    gPrintedErrors.insert(std::string());
    std::fprintf(stderr, "koru: more than %zu different errors; the rest are not printed\n", kMaxPrintedErrors);
    return;
  }
  gPrintedErrors.insert(line);
  std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

void ReportScriptError(int kind, std::string_view text) { ReportScriptErrorAt(kind, ScriptStepPlace(), text); }

void ReportScriptErrorAt(int kind, const std::string& place, std::string_view text) {
  // A sink hears every report, hushed or repeated alike, and nothing is printed then.
  if (gScriptErrorSink) {
    gScriptErrorSink(kind, text);
    return;
  }
  if (gHushDepth == 0) PrintOnce(place, text);
}

std::string ScriptStepPlace() {
  return gInScriptStep && gScriptErrorPlace != nullptr ? gScriptErrorPlace() : std::string();
}

// A release at depth 0 is ignored, so unbalanced releases never push the depth below zero.
void HushScriptErrors(bool hush) { gHushDepth += hush ? 1 : (gHushDepth > 0 ? -1 : 0); }

void MarkScriptStep(bool inStep) { gInScriptStep = inStep; }

void SetScriptErrorPlace(ScriptErrorPlace place) { gScriptErrorPlace = place; }

}  // namespace koru::state
