/*
 * Maps picture names to their variant forms; every other per-game hook is an empty body.
 */
#include "presentation/hooks.h"

#include "platform/sjis.h"
#include "presentation/picture_variant.h"

namespace koru::presentation {

std::string RemapPictureName(const std::string& name) {
  std::string upper = platform::SjisToUpper(name);
  // An empty name skips the variant lookup.
  if (upper.empty()) return upper;
  return presentation::ApplyPictureVariant(upper);
}

void RunGameStartupHook() {}
void DrawGameWindowHook() {}
void RunGameRestoreHook() {}
void RunDictCommand(uint16_t) {}
void RunSpecialCommand(uint8_t) {}
void RunQuickButtonHook() {}

}  // namespace koru::presentation
