/*
 * Rewrites a picture name from the script's variant selections, matching keys and variant texts
 * with character-aligned searches so a match never begins inside a double-byte character.
 */
#include "presentation/picture_variant.h"

#include <algorithm>

#include "platform/sjis.h"
#include "presentation/set_definitions.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::presentation {
namespace {

constexpr int kConsultedKeys = 100;

// Character-aligned position of `needle` in `text`; an empty needle occurs nowhere.
std::size_t Find(const std::string& text, const std::string& needle) {
  return needle.empty() ? std::string::npos : platform::SjisFind(text, needle);
}

}  // namespace

std::string ApplyPictureVariant(const std::string& name) {
  // Also capped by the defined keys and by kMaxVariantKeys, so k never runs past either.
  const int keys = std::min({kConsultedKeys, gVariantKeys.Count(), kMaxVariantKeys});
  for (int k = 0; k < keys; ++k) {
    const int32_t selection = state::gVarBankS[state::SysSlot::PictureVariants + k];
    if (selection == 0 || Find(name, gVariantKeys.At(k)) == std::string::npos) continue;
    const platform::StringList& variants = gFaceVariantLists[k];
    for (const std::string& text : variants.items) {
      const std::size_t at = Find(name, text);
      if (at == std::string::npos) continue;
      // A selection beyond the key's variants names no variant.
      if (selection < 1 || selection > variants.Count()) return name;
      std::string result = name;
      // Example: key "girl", variants {"_a", "_b"}, selection 2, name "girl_a": at is 4 and the
      // result is "girl_b".
      result.replace(at, text.size(), variants.At(selection - 1));
      return result;
    }
    // The first matching key ends the search even when none of its texts occurs; later keys are
    // not tried.
    return name;
  }
  return name;
}

}  // namespace koru::presentation
