/*
 * Turns an address into an xdg-open argument vector and starts it with posix_spawnp, so no shell
 * parses it. WebOpenArguments accepts http or https in any case, or a bare host it prefixes, and
 * refuses control bytes. KitOpenWebAddress records the vector, skips spawning when headless and
 * keeps pids so later calls reap ended openers.
 */
#include "platform/web_address.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>

#include "platform/backend.h"
#include "platform/fresh_state.h"

extern char** environ;

namespace koru::platform {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char p, char t) {
    const char lower = (t >= 'A' && t <= 'Z') ? static_cast<char>(t - 'A' + 'a') : t;
    return lower == p;
  });
}

bool IsAsciiAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A host and path with no scheme of its own: no "://", and no ":" before the first "/".
bool HasNoScheme(std::string_view address) {
  return !address.empty() && IsAsciiAlnum(address[0]) && address.find("://") == std::string_view::npos &&
         address.substr(0, address.find('/')).find(':') == std::string_view::npos;
}

std::vector<std::string>& LastOpen() {
  static std::vector<std::string> arguments;
  return arguments;
}

// Openers started earlier; each is reaped once it has ended.
std::vector<pid_t>& Started() {
  static std::vector<pid_t> pids;
  return pids;
}

// The address a run opened last is that run's.
KORU_FRESH_STATE(WebOpen, LastOpen());
KORU_PROCESS_WIDE(WebOpeners, "an opener a run started is still reaped by a later one, whichever run that is",
                  Started());

void ReapEnded() {
  auto& pids = Started();
  // WNOHANG gives 0 for a running child; an ended one or an error drops the entry, so finished
  // openers are cleared on a later open.
  pids.erase(std::remove_if(pids.begin(), pids.end(), [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; }),
             pids.end());
}

}  // namespace

std::vector<std::string> WebOpenArguments(std::string_view address) {
  std::string url;
  if (StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://")) {
    url = address;
  } else if (HasNoScheme(address)) {
    url = "http://" + std::string(address);
  } else {
    return {};
  }
  const bool control = std::any_of(url.begin(), url.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
  });
  if (control) return {};
  return {"xdg-open", url};
}

const std::vector<std::string>& KitLastWebOpen() { return LastOpen(); }

int KitOpenWebAddress(std::string_view address) {
  const std::vector<std::string> arguments = WebOpenArguments(address);
  if (arguments.empty()) return -1;
  // Recorded before the headless check, so tests see the vector while nothing starts.
  LastOpen() = arguments;
  if (CurrentBackend().IsHeadless()) return -1;
  ReapEnded();
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp looks "xdg-open" up on PATH; a failed spawn keeps no pid to reap.
  if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  Started().push_back(pid);
  return 0;
}

}  // namespace koru::platform
