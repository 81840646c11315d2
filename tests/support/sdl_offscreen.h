// Tests that open an SDL window on its offscreen video driver.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace koru::test {

// The video driver's own libraries keep allocations the leak checker would
// report as ours; what SDL allocates inside these calls is not looked at.
struct IgnoreDriverAllocations {
#if defined(__SANITIZE_ADDRESS__)
  IgnoreDriverAllocations() { __lsan_disable(); }
  ~IgnoreDriverAllocations() { __lsan_enable(); }
#else
  IgnoreDriverAllocations() {}
  ~IgnoreDriverAllocations() {}
#endif
};

}  // namespace koru::test
