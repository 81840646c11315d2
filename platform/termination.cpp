#include "platform/termination.h"

#include <signal.h>

#include <initializer_list>

#include "platform/fresh_state.h"

namespace koru::platform {
namespace {

volatile sig_atomic_t gTerminationRequested = 0;
KORU_PROCESS_WIDE(Termination, "a signal asks the process to end, whichever run it came in", gTerminationRequested);

void OnTerminationSignal(int) { gTerminationRequested = 1; }

}  // namespace

void InstallTerminationHandlers() {
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  // Reset to the default after one delivery; restarted calls keep reads and
  // waits from failing with EINTR mid-frame.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool TerminationRequested() { return gTerminationRequested != 0; }

void ResetTerminationForTests() { gTerminationRequested = 0; }

}  // namespace koru::platform
