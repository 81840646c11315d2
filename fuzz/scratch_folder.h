// A private temporary folder for the targets that must go through real files:
// made once per process, and removed with everything in it when the process
// ends (libFuzzer ends a finished run through exit()).
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace koru::fuzz {

class ScratchFolder {
 public:
  ScratchFolder() {
    // In memory when the system offers it: the writers fsync every file.
    char shm[] = "/dev/shm/koru-fuzz-XXXXXX";
    char tmp[] = "/tmp/koru-fuzz-XXXXXX";
    if (::mkdtemp(shm)) {
      path_ = shm;
    } else if (::mkdtemp(tmp)) {
      path_ = tmp;
    }
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The process's scratch folder.
inline const std::string& ScratchPath() {
  static ScratchFolder folder;
  return folder.Path();
}

// Makes the scratch folder the working folder (the data folder) for one run
// and goes back after it: libFuzzer names its corpus and crash files relative
// to the folder it was started in.
class InScratchFolder {
 public:
  InScratchFolder() : previous_(std::filesystem::current_path()) { std::filesystem::current_path(ScratchPath()); }
  ~InScratchFolder() { std::filesystem::current_path(previous_); }
  InScratchFolder(const InScratchFolder&) = delete;
  InScratchFolder& operator=(const InScratchFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

}  // namespace koru::fuzz
