// A FIFO planted under a file's name, with a watchdog: a reader that opens it
// the ordinary way waits for a writer forever. After a grace period the
// watchdog plays that writer, so the test ends and reports the hang instead
// of running into the time limit.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace koru::test {

class PlantedFifo {
 public:
  explicit PlantedFifo(std::string path) : path_(std::move(path)) {
    made_ = ::mkfifo(path_.c_str(), 0600) == 0;
    watchdog_ = std::thread([this] {
      using namespace std::chrono_literals;
      const auto start = std::chrono::steady_clock::now();
      while (!stop_) {
        std::this_thread::sleep_for(20ms);
        if (std::chrono::steady_clock::now() - start < 2s) continue;
        // Succeeds only while a reader holds the FIFO open: by now, one that hangs.
        const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
          hung_ = true;
          ::close(fd);
        }
      }
    });
  }
  ~PlantedFifo() {
    stop_ = true;
    watchdog_.join();
    ::unlink(path_.c_str());
  }
  PlantedFifo(const PlantedFifo&) = delete;
  PlantedFifo& operator=(const PlantedFifo&) = delete;

  bool made() const { return made_; }
  // True when a reader blocked on the FIFO until the watchdog let it go.
  bool hung() const { return hung_; }

 private:
  std::string path_;
  bool made_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<bool> hung_{false};
  std::thread watchdog_;
};

}  // namespace koru::test
