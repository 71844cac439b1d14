// A program run under a pseudo-terminal for the benchmarks: it sees a real terminal of a
// given size, we type into it and count what it writes back, and we read the CPU time it
// has used so far. Linux only (forkpty, /proc/<pid>/schedstat).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace zantp::bench {

class PtySession {
 public:
  // Starts argv[0] (a path) in folder with TERM and a UTF-8 locale, on a terminal of
  // columns x rows. ok() is false when it could not be started.
  PtySession(const std::vector<std::string>& argv, const std::string& folder, const std::string& term,
             int columns, int rows);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  bool ok() const { return pid_ > 0; }
  void Send(std::string_view bytes);
  // Reads what the program writes until text has appeared in what was read since the last
  // Take (true), or until the time limit (false).
  bool WaitFor(std::string_view text, std::chrono::milliseconds limit = std::chrono::seconds(30));
  // Reads until the program has written nothing for quiet.
  void WaitQuiet(std::chrono::milliseconds quiet = std::chrono::milliseconds(150));
  // The bytes read since the last Take, and starts counting afresh.
  std::string Take();
  // CPU time the program has used, in nanoseconds (user and system).
  long long CpuNanoseconds() const;
  // Waits for the program to end; its exit status, or -1.
  int Wait(std::chrono::milliseconds limit = std::chrono::seconds(30));

 private:
  // Reads what is there within wait; false when nothing came.
  bool ReadSome(std::chrono::milliseconds wait);

  pid_t pid_ = -1;
  int master_ = -1;
  std::string read_;
};

}  // namespace zantp::bench
