#include "presentation/picture_cache.h"

namespace koru::presentation {

int LoadPictureCached(const std::string&) { return -1; }

}  // namespace koru::presentation
