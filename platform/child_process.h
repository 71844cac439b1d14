// Starting and waiting for child programs, shared by the command interpreter and the
// printer device. A child starts with an empty signal mask, with SIGINT, SIGQUIT and
// SIGPIPE at their defaults whatever this program does with them, and with no descriptor
// open beyond 0, 1 and 2, so that it never holds the address book's files or lock.
#pragma once

#include <sys/types.h>

#include <initializer_list>
#include <signal.h>
#include <string>
#include <vector>

namespace zantp::platform {

// Descriptors that become the child's standard input, output and error; -1 leaves the
// program's own in place.
struct ChildStdio {
  int in = -1;
  int out = -1;
  int err = -1;
};

// Starts argv[0], looked up on PATH when it holds no slash, with argv as its arguments.
// Returns 0 and sets *pid, or the errno that says why the program could not be started
// (ENOENT when it is missing, EACCES when it cannot be executed).
int StartChild(const std::vector<std::string>& argv, const ChildStdio& stdio, pid_t* pid);

// Waits for the child to end and gives its waitpid status; a signal that interrupts the
// wait does not end it. False only when the child cannot be waited for.
bool WaitForChild(pid_t pid, int* status);

// Waits for the child to end for at most timeout_ms; true and its status when it ended.
bool WaitForChildFor(pid_t pid, int timeout_ms, int* status);

// Milliseconds of the monotonic clock, for the deadlines of these waits.
long long MonotonicMs();

// Ignores the given signals for as long as it lives, and puts back their dispositions
// as they were when it ends.
class IgnoredSignals {
 public:
  explicit IgnoredSignals(std::initializer_list<int> signals);
  ~IgnoredSignals();
  IgnoredSignals(const IgnoredSignals&) = delete;
  IgnoredSignals& operator=(const IgnoredSignals&) = delete;

 private:
  struct Saved {
    int signal;
    struct sigaction action;
  };
  std::vector<Saved> saved_;
};

}  // namespace zantp::platform
