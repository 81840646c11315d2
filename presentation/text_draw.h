// Text drawn into soft images outside the message page, and the speaker's name plate.
#pragma once

#include <cstdint>
#include <string>

namespace koru::presentation {

enum NamePlateState : int32_t { kNamePlateHidden = 0, kNamePlateShown = 1, kNamePlateKept = 2 };

inline int32_t gNamePlateState = kNamePlateHidden;
inline std::string gSpeakerPlateName;

// Graphs of the hiragana cells: 0 at start, 1 after a device loss, 2 after an atlas rebuild.
void BuildHiraganaGraphs(int mode);

}  // namespace koru::presentation
