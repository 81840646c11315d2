#include "tools/kru-make/interruption.h"

#include <signal.h>

#include <initializer_list>

namespace koru::make_step {
namespace {

volatile sig_atomic_t gInterruption = 0;

void Note(int signal) {
  if (gInterruption == 0) gInterruption = signal;
}

}  // namespace

void NoteInterruptions() {
  struct sigaction action {};
  action.sa_handler = Note;
  sigemptyset(&action.sa_mask);
  // Restarted calls: reads, writes and waits go on as if nothing came, and
  // the loops ask Interruption() between scripts.
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction before {};
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

int Interruption() { return gInterruption; }

void EndIfInterrupted() {
  const int signal = gInterruption;
  if (signal == 0) return;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
}

}  // namespace koru::make_step
