// CommandInterpreter over posix_spawnp and waitpid.
#include <sys/wait.h>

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

class PosixCommandInterpreter final : public CommandInterpreter {
 public:
  Status Run(const std::string& line, CommandOutcome* outcome) override {
    bool through_sh = false;
    *outcome = CommandOutcome{};
    std::vector<std::string> argv = ArgumentsFor(line, &outcome->name, &through_sh);

    // What the program printed before must reach the terminal before the child's output.
    std::fflush(nullptr);
    // Ctrl-C at the terminal signals the whole foreground process group, so this program ignores
    // it while waiting for the child.
    IgnoredSignals ignored({SIGINT, SIGQUIT});
    pid_t pid = 0;
    if (int e = StartChild(argv, ChildStdio{}, &pid))
      return Status::Error(e, outcome->name + ": " + std::strerror(e));
    int status = 0;
    if (!WaitForChild(pid, &status)) return Status::Error(errno, outcome->name + ": " + std::strerror(errno));

    if (WIFEXITED(status)) outcome->exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome->signal = WTERMSIG(status);
    // Without the through_sh test, a 127 from a program started directly would be reported as a
    // missing command.
    if (through_sh && outcome->exit_code == kShellNotFound)
      return Status::Error(ENOENT, outcome->name + ": command not found");
    if (through_sh && outcome->exit_code == kShellCannotExecute)
      return Status::Error(EACCES, outcome->name + ": cannot execute");
    // Other nonzero exit codes, and death by a signal, still return Ok; the caller finds them in
    // outcome.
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
