// Choices and click maps.
#pragma once

#include <cstdint>
#include <string>

namespace koru::presentation {

inline int32_t gChoiceCancelTarget = 0;

void EndChoiceSelect();
void EndClickMap();

}  // namespace koru::presentation
