/*
 * Reads and writes script variables by one address that falls into one of several banks, and sets,
 * clears and tests the flag bit arrays. ReadBank serves both read forms, which differ only in what
 * lies past the banks: plain constants, or a random number. Every bit helper ignores bit numbers
 * outside its array, so a bad number never touches memory.
 */
#include "state/variables.h"

#include "platform/random.h"
#include "state/error_entry.h"

namespace koru::state {

namespace {

// Bit n lives in byte n >> 3 at position n & 7: for n = 13 that is byte 1, bit 5.
void SetBit(uint8_t* bits, int bitCount, int n) {
  if (n < 0 || n >= bitCount) return;
  bits[n >> 3] = static_cast<uint8_t>(bits[n >> 3] | (1u << (n & 7)));
}

void ClearBit(uint8_t* bits, int bitCount, int n) {
  if (n < 0 || n >= bitCount) return;
  bits[n >> 3] = static_cast<uint8_t>(bits[n >> 3] & ~(1u << (n & 7)));
}

int TestBit(const uint8_t* bits, int bitCount, int n) {
  if (n < 0 || n >= bitCount) return 0;
  return (bits[n >> 3] >> (n & 7)) & 1;
}

// Returns 0 so a read can hand back this call as its value.
int32_t RangeError() {
  ReportScriptError(kErrorPlay, kMsgVariableRange);
  return 0;
}

// The banks V to G, which both read forms share; false for an address past them.
bool ReadBank(int address, int32_t& value) {
  // The branches rely on the bases rising in order; each one subtracts its own bank's base.
  if (address < 0) return false;
  if (address < kVarBaseB) {
    value = gVarBankV[address];
  } else if (address < kVarBaseF) {
    value = gVarBankB[address - kVarBaseB];
  } else if (address < kVarBaseE) {
    value = TestBit(gVarBankF, 10000, address - kVarBaseF);
  } else if (address < kVarBaseD) {
    value = TestBit(gVarBankE, 1000, address - kVarBaseE);
  } else if (address < kVarBaseR) {
    value = gVarBankD[address - kVarBaseD];
  } else if (address < kVarBaseS) {
    value = gVarBankR[address - kVarBaseR];
  } else if (address < kVarBaseL) {
    value = gVarBankS[address - kVarBaseS];
  } else if (address < kVarBaseG) {
    // Address 54250 gives n = 250, which is row 2, column 50.
    const int n = address - kVarBaseL;
    value = gVarBankL[n / 100][n % 100];
  } else if (address < kVarBaseConstant) {
    value = gVarBankG[address - kVarBaseG];
  } else {
    return false;
  }
  return true;
}

}  // namespace

int32_t ReadVariable(int address) {
  // 0xFFFF also lies past kVarEndConstant, so without this check it would report the range error.
  if (address == kMissingOperand) return -1;
  int32_t value = 0;
  if (ReadBank(address, value)) return value;
  // Address 55105 reads the constant 5.
  if (address >= kVarBaseConstant && address < kVarEndConstant) return address - kVarBaseConstant;
  return RangeError();
}

int32_t ReadVariableOrRandom(int address) {
  int32_t value = 0;
  if (ReadBank(address, value)) return value;
  // Address 55110 gives the remainder of NextRandom() divided by 10.
  if (address >= kVarBaseConstant && address < kVarEndRandom) {
    const int range = address - kVarBaseConstant;
    // A range of 0 has no number below it; it reads 0 rather than dividing by zero.
    return range == 0 ? 0 : platform::NextRandom() % range;
  }
  return RangeError();
}

bool WriteVariable(int address, int32_t value) {
  // A negative address is treated like one past the banks: it is reported and nothing is written.
  if (address < 0) {
    RangeError();
    return true;
  }
  if (address < kVarBaseB) {
    // The value is narrowed to 16 bits, so writing 70000 stores 4464.
    gVarBankV[address] = static_cast<int16_t>(value);
  } else if (address < kVarBaseF) {
    // Scripts cannot write the B bank.
  } else if (address < kVarBaseE) {
    // Any non-zero value sets the flag, not only 1.
    if (value != 0) {
      SetGameFlag(address - kVarBaseF);
    } else {
      ClearGameFlag(address - kVarBaseF);
    }
  } else if (address < kVarBaseD) {
    // Only FLAGSET and the global-flag helpers clear an E bit.
    if (value != 0) SetGlobalFlag(address - kVarBaseE);
  } else if (address < kVarBaseR) {
    gVarBankD[address - kVarBaseD] = value;
  } else if (address < kVarBaseS) {
    gVarBankR[address - kVarBaseR] = value;
  } else if (address < kVarBaseL) {
    gVarBankS[address - kVarBaseS] = value;
  } else if (address < kVarBaseG) {
    const int n = address - kVarBaseL;
    gVarBankL[n / 100][n % 100] = static_cast<int16_t>(value);
  } else if (address < kVarBaseConstant) {
    gVarBankG[address - kVarBaseG] = value;
  } else {
    RangeError();
    return true;
  }
  // False for every address in the banks, including B, even though a B write stores nothing.
  return false;
}

void SetGlobalFlag(int n) { SetBit(gVarBankE, 1000, n); }
void ClearGlobalFlag(int n) { ClearBit(gVarBankE, 1000, n); }
int TestGlobalFlag(int n) { return TestBit(gVarBankE, 1000, n); }
void SetGameFlag(int n) { SetBit(gVarBankF, 10000, n); }
void ClearGameFlag(int n) { ClearBit(gVarBankF, 10000, n); }
void SetCgSeenFlag(int n) { SetBit(gSeenPictureFlags, kSeenPictureFlagBits, n); }
void ClearCgSeenFlag(int n) { ClearBit(gSeenPictureFlags, kSeenPictureFlagBits, n); }
int TestCgSeenFlag(int n) { return TestBit(gSeenPictureFlags, kSeenPictureFlagBits, n); }
void SetReadLineFlag(int n) { SetBit(gReadLineFlags, kReadLineFlagBits, n); }
void ClearReadLineFlag(int n) { ClearBit(gReadLineFlags, kReadLineFlagBits, n); }
int TestReadLineFlag(int n) { return TestBit(gReadLineFlags, kReadLineFlagBits, n); }

}  // namespace koru::state
