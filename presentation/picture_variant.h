// Picture-variant substitution: one picture name in a script shows different
// outfits or expressions chosen by script variables (S700 + key).
#pragma once

#include <string>

namespace koru::presentation {

// Looks at the first 100 variant keys in order and takes the first whose
// selection is non-zero and which occurs in the name; then replaces the first
// of that key's variant texts found in the name (at its first occurrence) by
// the selected variant text (counted from 1). Without such a key, text or
// variant, the name comes back unchanged.
std::string ApplyPictureVariant(const std::string& name);

}  // namespace koru::presentation
