// The variable banks that scripts and the engine share, addressed by one 16-bit address
// (ScriptVarAddress):
//   0-9999 V, 10000-39999 B, 40000-49999 F (bits), 50000-50999 E (bits, global),
//   51000-51999 D, 52000-52999 R, 53000-53999 S, 54000-54999 L (ten rows of 100),
//   55000-55099 G (settings), 55100-65099 a constant (address - 55100),
//   0xFFFF a missing operand.
#pragma once

#include <cstdint>

#include "platform/fresh_state.h"

namespace koru::state {

inline constexpr int kMissingOperand = 0xFFFF;

// Reported for an address outside every bank: "変数範囲外エラー".
inline constexpr const char kMsgVariableRange[] =
    "\x95\xcf\x90\x94\x94\xcd\x88\xcd\x8a\x4f\x83\x47\x83\x89\x81\x5b";

inline constexpr int kVarBaseV = 0;
inline constexpr int kVarBaseB = 10000;
inline constexpr int kVarBaseF = 40000;
inline constexpr int kVarBaseE = 50000;
inline constexpr int kVarBaseD = 51000;
inline constexpr int kVarBaseR = 52000;
inline constexpr int kVarBaseS = 53000;
inline constexpr int kVarBaseL = 54000;
inline constexpr int kVarBaseG = 55000;
inline constexpr int kVarBaseConstant = 55100;
inline constexpr int kVarEndConstant = 65100;  // first address past the plain constants
inline constexpr int kVarEndRandom = 57000;    // first address past the random form

inline int16_t gVarBankV[10000];
inline uint8_t gVarBankB[30000];
inline uint8_t gVarBankF[1250];  // 10000 bits
inline uint8_t gVarBankE[125];   // 1000 bits
inline int32_t gVarBankD[1000];
inline int32_t gVarBankR[1000];
inline int32_t gVarBankS[1000];
inline int16_t gVarBankL[10][100];
inline int32_t gVarBankG[100];

// One bit per script line: the script's read base plus its line.
inline constexpr int kReadLineFlagBits = 524288;
inline uint8_t gReadLineFlags[kReadLineFlagBits / 8];
// One bit per gallery picture, by its position in the gallery picture list.
inline constexpr int kSeenPictureFlagBits = 16384;
inline uint8_t gSeenPictureFlags[kSeenPictureFlagBits / 8];

// E bits with a fixed meaning.
inline constexpr int kGlobalFlagPictureRegistered = 998;
inline constexpr int kGlobalFlagGameCleared = 999;

// Plain read: the element (V and L sign-extended, B zero-extended), 0 or 1 for a bit,
// address - 55100 for 55100-65099, -1 for 0xFFFF; anything else reports
// "変数範囲外エラー" and reads 0.
int32_t ReadVariable(int address);

// The form expressions use: 55100-56999 give a random number below address - 55100;
// from 57000 on (0xFFFF included) the range error, reading 0.
int32_t ReadVariableOrRandom(int address);

// Writes by the bank's rules (B is read-only to scripts, an E bit is never cleared by a
// write of 0). Answers true only for an address beyond the banks, which reports the range
// error and changes nothing.
bool WriteVariable(int address, int32_t value);

// Bit helpers take the bit number, not the address; a number outside the array does nothing
// (and tests 0).
void SetGlobalFlag(int n);
void ClearGlobalFlag(int n);
int TestGlobalFlag(int n);
void SetGameFlag(int n);
void ClearGameFlag(int n);
void SetCgSeenFlag(int n);
void ClearCgSeenFlag(int n);
int TestCgSeenFlag(int n);
void SetReadLineFlag(int n);
void ClearReadLineFlag(int n);
int TestReadLineFlag(int n);

KORU_FRESH_STATE(Variables, gVarBankV, gVarBankB, gVarBankF, gVarBankE, gVarBankD, gVarBankR, gVarBankS, gVarBankL,
    gVarBankG, gReadLineFlags, gSeenPictureFlags);

}  // namespace koru::state
