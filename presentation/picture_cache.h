// The picture and graph caches.
#pragma once

#include <cstdint>
#include <string>

namespace koru::presentation {

// Answers the cached soft image of `name`; an empty name empties the caches.
int LoadPictureCached(const std::string& name);

}  // namespace koru::presentation
