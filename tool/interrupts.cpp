#include "tool/interrupts.h"

#include <signal.h>

#include <csignal>
#include <initializer_list>

namespace zantp::tool {
namespace {

volatile std::sig_atomic_t caught = 0;

void Note(int signal) { caught = signal; }

}  // namespace

void CatchInterrupts() {
  struct sigaction action = {};
  action.sa_handler = Note;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls go on: the work itself looks at the flag between records.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

int InterruptSignal() { return caught; }

}  // namespace zantp::tool
