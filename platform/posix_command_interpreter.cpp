// CommandInterpreter over posix_spawnp and waitpid.
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/child_process.h"
#include "platform/command_interpreter.h"

namespace zantp::platform {
namespace {

// POSIX shells exit with these when the command is missing or cannot be executed.
constexpr int kShellNotFound = 127;
constexpr int kShellCannotExecute = 126;

// Builds the argument vector and the name for messages; through_sh tells Run whether exit codes
// 126 and 127 may be the shell's own.
std::vector<std::string> ArgumentsFor(const std::string& line, std::string* name, bool* through_sh) {
  *through_sh = false;
  if (strcasecmp(line.c_str(), "command") == 0) {
    const char* shell = std::getenv("SHELL");
    *name = (shell != nullptr && *shell != '\0') ? shell : "/bin/sh";
    return {*name};
  }
  *name = line;
  // The whole line must match: "dir" runs ls -l, but "dir x" goes to /bin/sh.
  if (strcasecmp(line.c_str(), "DIR") == 0) return {"ls", "-l"};
  *through_sh = true;
  return {"/bin/sh", "-c", line};
}

// A child that took the terminal for a process group of its own (an interactive shell
// does, for its jobs) and ended without giving it back leaves this program in the
// background, where its next read of a key, or change of the terminal's modes, stops it
// (SIGTTIN, SIGTTOU) with nobody to continue it: the terminal comes back to our group.
void ReclaimTerminal() {
  if (!isatty(STDIN_FILENO)) return;
  const pid_t ours = getpgrp();
  const pid_t foreground = tcgetpgrp(STDIN_FILENO);
  if (foreground < 0 || foreground == ours) return;
  IgnoredSignals quiet({SIGTTOU});
  tcsetpgrp(STDIN_FILENO, ours);
}

class PosixCommandInterpreter final : public CommandInterpreter {
 public:
  Status Run(const std::string& line, CommandOutcome* outcome) override {
    bool through_sh = false;
    *outcome = CommandOutcome{};
    std::vector<std::string> argv = ArgumentsFor(line, &outcome->name, &through_sh);

    // What the program printed before must reach the terminal before the child's output.
    std::fflush(nullptr);
    IgnoredSignals ignored({SIGINT, SIGQUIT});
    pid_t pid = 0;
    if (int e = StartChild(argv, ChildStdio{}, &pid))
      return Status::Error(e, outcome->name + ": " + std::strerror(e));
    int status = 0;
    const bool waited = WaitForChild(pid, &status);
    const int waitError = errno;
    ReclaimTerminal();
    if (!waited) return Status::Error(waitError, outcome->name + ": " + std::strerror(waitError));

    if (WIFEXITED(status)) outcome->exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome->signal = WTERMSIG(status);
    if (through_sh && outcome->exit_code == kShellNotFound)
      return Status::Error(ENOENT, outcome->name + ": command not found");
    if (through_sh && outcome->exit_code == kShellCannotExecute)
      return Status::Error(EACCES, outcome->name + ": cannot execute");
    return Status::Ok();
  }
};

}  // namespace

CommandInterpreter& PosixCommandInterpreter() {
  // The word class is needed because the function of the same name hides the type.
  static class PosixCommandInterpreter interpreter;
  return interpreter;
}

}  // namespace zantp::platform
