// A command interpreter for tests: each line runs through the system's own interpreter, but
// what the child writes is caught and appended to a string that stands for the terminal's
// normal screen (a test device's), and what it reads comes from a text of typed lines, so
// that no test touches the real terminal. Test code only.
#pragma once

#include <string>
#include <vector>

#include "platform/command_interpreter.h"
#include "platform/process_test_util.h"
#include "platform/temp_dir.h"

namespace zantp::platform {

class CapturingInterpreter final : public CommandInterpreter {
 public:
  explicit CapturingInterpreter(std::string& normal_screen) : normal_screen_(normal_screen) {}

  Status Run(const std::string& line, CommandOutcome* outcome) override {
    lines.push_back(line);
    WriteWholeFile(files_ / "typed", typed);
    Status status;
    {
      RedirectedFd keyboard(STDIN_FILENO, files_ / "typed", false);
      RedirectedFd screen(STDOUT_FILENO, files_ / "out", true);
      RedirectedFd errors(STDERR_FILENO, files_ / "err", true);
      status = PosixCommandInterpreter().Run(line, outcome);
    }
    normal_screen_ += ReadWholeFile(files_ / "out") + ReadWholeFile(files_ / "err");
    return status;
  }

  std::vector<std::string> lines;  // every line it was asked to run
  std::string typed;               // what the child finds on its standard input

 private:
  std::string& normal_screen_;
  TempDir files_;
};

}  // namespace zantp::platform
