// Reading files that another hand may have put in place: the open never waits
// (a FIFO or a device planted under a file's name would block it forever), and
// only a regular file is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "platform/fresh_state.h"

namespace koru::platform {

// Opens `path` read-only as a regular file, blocking reads as usual once it is
// known to be one: the descriptor, or -1 with errno set (EINVAL for anything
// that is not a regular file). With `followLinks` false a link is refused too.
int OpenRegularFile(const std::string& path, bool followLinks = true);
// The same as a stdio stream ("rb"), or null.
std::FILE* OpenRegularFileStream(const std::string& path);

enum class FileRead {
  Read,    // `out` holds the file, or its first `limit` bytes
  Absent,  // there is no file of that name
  Failed,  // there is one, but it could not be read (errno tells why)
};
// Reads at most `limit` bytes of the regular file at `path`; a failure is never
// mistaken for an empty or a missing file.
FileRead ReadRegularFile(const std::string& path, std::vector<uint8_t>* out,
                         std::size_t limit = std::numeric_limits<std::size_t>::max(), bool followLinks = true);

// Test seam: while non-zero, every open through this module fails with this
// errno, as it would in a process out of descriptors.
inline int gRegularFileOpenFault = 0;

KORU_FRESH_STATE(RegularFile, gRegularFileOpenFault);

}  // namespace koru::platform
