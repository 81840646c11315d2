// The variable banks that scripts and the engine share.
#pragma once

#include <cstdint>

namespace koru::script {

inline int16_t gVarBankV[10000];
inline uint8_t gVarBankB[30000];
inline uint8_t gVarBankF[1250];
inline uint8_t gVarBankE[125];
inline int32_t gVarBankD[1000];
inline int32_t gVarBankR[1000];
inline int32_t gVarBankS[1000];
inline int16_t gVarBankL[10][100];
inline int32_t gVarBankG[100];

}  // namespace koru::script
