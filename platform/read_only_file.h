// A regular file kept open for reading pieces of it where they are wanted
// (a link in its place is not followed). A piece that cannot be read whole,
// because the file was cut short since, reads as zeros: a reader never fails
// halfway through a piece it was promised.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace koru::platform {

class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ReadOnlyFile(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
  ~ReadOnlyFile();

  // False, and nothing open, when `path` is not a regular file that can be read.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // The size the file had when it was opened.
  std::size_t size() const { return size_; }
  // Fills `out` with `bytes` bytes from `offset` on; false (and `out` zeros)
  // when they are not all there.
  bool ReadAt(std::size_t offset, uint8_t* out, std::size_t bytes) const;

 private:
  int fd_ = -1;
  std::size_t size_ = 0;
};

}  // namespace koru::platform
