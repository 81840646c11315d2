// A file's bytes without a copy: the file mapped read-only and private, so a
// page is read from the disk when it is first touched and only the pages
// touched take memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace koru::platform {

class MappedFile {
 public:
  MappedFile() = default;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  ~MappedFile();

  // Maps the regular file at `path` whole (a link there is not followed);
  // false, and nothing mapped, when it cannot be opened or mapped or is empty.
  // The file must not be cut short in place while mapped; the engine replaces
  // its files by renaming new ones over them, which leaves a mapping intact.
  bool Open(const std::string& path);
  void Close();

  const uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  const uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace koru::platform
