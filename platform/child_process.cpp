// Children are started with posix_spawnp: no shell between us and the program, and a
// failure of exec (a missing program) comes back as the call's own error.
#include "platform/child_process.h"

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <cerrno>

extern char** environ;

namespace zantp::platform {
namespace {

// The signals that this program ignores or catches around its children.
constexpr int kResetInChild[] = {SIGINT, SIGQUIT, SIGPIPE};

// Owns the attributes and file actions for one posix_spawnp call. Prepare fills them, and the
// object must outlive the call that reads them.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawnattr_init(&attr_);
    posix_spawn_file_actions_init(&actions_);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attr_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  int Prepare(const ChildStdio& stdio) {
    sigset_t defaults, mask;
    sigemptyset(&defaults);
    for (int s : kResetInChild) sigaddset(&defaults, s);
    sigemptyset(&mask);
    int e = posix_spawnattr_setsigdefault(&attr_, &defaults);
    if (e == 0) e = posix_spawnattr_setsigmask(&attr_, &mask);
    // Without these flags posix_spawnp disregards both sets, and the child would inherit this
    // program's mask and ignored signals.
    if (e == 0) e = posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    const int targets[] = {stdio.in, stdio.out, stdio.err};
    for (int fd = 0; fd < 3 && e == 0; ++fd)
      if (targets[fd] >= 0) e = posix_spawn_file_actions_adddup2(&actions_, targets[fd], fd);
    // File actions run in the order they were added, so this must follow the copies: a target such
    // as descriptor 7 has to reach 0, 1 or 2 before everything from 3 up is closed.
    if (e == 0) e = posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
    return e;
  }

  const posix_spawnattr_t* attr() const { return &attr_; }
  const posix_spawn_file_actions_t* actions() const { return &actions_; }

 private:
  posix_spawnattr_t attr_;
  posix_spawn_file_actions_t actions_;
};

}  // namespace

long long MonotonicMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  // 5 s and 250999999 ns give 5250; the part below a millisecond is dropped.
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

int StartChild(const std::vector<std::string>& argv, const ChildStdio& stdio, pid_t* pid) {
  if (argv.empty() || argv[0].empty()) return ENOENT;
  std::vector<char*> args;
  // The pointers borrow argv's strings, which stay alive until the call below returns.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  SpawnSetup setup;
  if (int e = setup.Prepare(stdio)) return e;
  return posix_spawnp(pid, args[0], setup.actions(), setup.attr(), args.data(), environ);
}

bool WaitForChild(pid_t pid, int* status) {
  while (::waitpid(pid, status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

bool WaitForChildFor(pid_t pid, int timeout_ms, int* status) {
  const long long deadline = MonotonicMs() + timeout_ms;
  // Pauses run 1, 2, 4, 8, 16, 32 and then 20 ms, so a short child is noticed quickly and a long
  // one costs few wakeups. Asking before looking at the clock gives even a timeout of 0 one check.
  for (int pause = 1;; pause = pause < 20 ? pause * 2 : 20) {
    pid_t r = ::waitpid(pid, status, WNOHANG);
    if (r == pid) return true;
    if (r < 0 && errno != EINTR) return false;
    long long left = deadline - MonotonicMs();
    // A child still running here has not been reaped; the caller has to wait for it again.
    if (left <= 0) return false;
    ::poll(nullptr, 0, static_cast<int>(left < pause ? left : pause));
  }
}

IgnoredSignals::IgnoredSignals(std::initializer_list<int> signals) {
  struct sigaction ignore{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int s : signals) {
    Saved saved{s, {}};
    // Only signals whose change succeeded are recorded, so the destructor leaves the others alone.
    if (::sigaction(s, &ignore, &saved.action) == 0) saved_.push_back(saved);
  }
}

IgnoredSignals::~IgnoredSignals() {
  for (const Saved& s : saved_) ::sigaction(s.signal, &s.action, nullptr);
}

}  // namespace zantp::platform
