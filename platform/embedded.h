// Files built into the program (the heart picture and the like): the build turns
// every file of embedded/ into a byte array.
#pragma once

#include <cstddef>

namespace koru::embedded {

struct Blob {
  const unsigned char* data;
  std::size_t size;
};

// The embedded file of that name, or {nullptr, 0}.
Blob Find(const char* name);

}  // namespace koru::embedded
