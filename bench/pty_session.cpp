/*
 * Starts a program on a new pseudo-terminal, types into it and gathers its output in one buffer.
 * Send writes to the master side; the waiting methods go through ReadSome, which appends what
 * arrives to read_, and Take empties that buffer. WaitFor searches what has gathered since the
 * last Take, so a Take before sending keeps output already read from matching. Output is read only
 * inside the waiting calls.
 */
#include "bench/pty_session.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace zantp::bench {

PtySession::PtySession(const std::vector<std::string>& argv, const std::string& folder, const std::string& term,
                       int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    setenv("TERM", term.c_str(), 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  if (pid_ < 0) master_ = -1;
}

PtySession::~PtySession() {
  if (pid_ > 0) {
    // Wait sets pid_ to -1 once it has reaped the program, so this signal cannot reach another
    // process that was given the same number. The waitpid after it leaves no zombie behind.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

void PtySession::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

bool PtySession::ReadSome(std::chrono::milliseconds wait) {
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, static_cast<int>(wait.count())) <= 0) return false;
  char buf[65536];
  ssize_t n = read(master_, buf, sizeof buf);
  if (n <= 0) return false;
  read_.append(buf, static_cast<size_t>(n));
  return true;
}

bool PtySession::WaitFor(std::string_view text, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (read_.find(text) == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    ReadSome(std::min(left, std::chrono::milliseconds(100)));
  }
  return true;
}

void PtySession::WaitQuiet(std::chrono::milliseconds quiet) {
  // Each chunk starts the wait anew: with quiet at 60 ms and output at 0, 50 and 100 ms, this
  // returns at about 160 ms.
  while (ReadSome(quiet)) {
  }
}

std::string PtySession::Take() {
  std::string out;
  out.swap(read_);
  return out;
}

long long PtySession::CpuNanoseconds() const {
  // The first figure of schedstat is the time spent on the CPU, in nanoseconds.
  std::ifstream in("/proc/" + std::to_string(pid_) + "/schedstat");
  // Stays -1 when the file cannot be opened, for instance after Wait has reaped the program.
  long long ns = -1;
  in >> ns;
  return ns;
}

int PtySession::Wait(std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    ReadSome(std::chrono::milliseconds(20));  // keep the terminal drained
    int status = 0;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
  }
  // The time limit passed without an end being seen; pid_ is kept, so the destructor still kills
  // and reaps the program.
  return -1;
}

}  // namespace zantp::bench
