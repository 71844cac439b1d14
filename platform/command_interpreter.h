// The command interpreter: runs a command line on the program's own terminal and waits
// until it ends. The caller hands the terminal over before (the console's Suspend) and
// takes it back after (Resume); this starts the child and waits, nothing more.
//
// Contract: Run never throws or exits; while the child runs this program ignores SIGINT
// and SIGQUIT (as system() does) and the child has them at their defaults, so Ctrl-C
// ends the child and not the program; their dispositions are back as they were when Run
// returns. The child inherits standard input, output and error and nothing else, so the
// address book's lock stays with this program and a second one started there is refused.
#pragma once

#include <string>

#include "platform/status.h"

namespace zantp::platform {

// How a run ended.
struct CommandOutcome {
  // What the user is told about a line that could not be run, after "Error executing ":
  // the shell that "command" starts (SHELL, or /bin/sh), otherwise the line itself.
  std::string name;
  // The exit status of a program that ran and exited, else -1.
  int exit_code = -1;
  // The signal that ended a program that ran, else 0.
  int signal = 0;
};

class CommandInterpreter {
 public:
  virtual ~CommandInterpreter() = default;
  // Runs a line as the program's commands name it, letters in either case:
  //  - "command": the user's interactive shell, named by the environment variable SHELL,
  //    or /bin/sh when SHELL is unset or empty;
  //  - "DIR": the current folder listed as `ls -l` lists it;
  //  - any other line: /bin/sh -c LINE.
  // Ok when the program ran, whatever its exit status. An error Status when it could not
  // be started, and for a line given to /bin/sh when the shell found no such command
  // (exit status 127) or could not execute it (126); outcome->name is filled either way.
  virtual Status Run(const std::string& line, CommandOutcome* outcome) = 0;
};

// The interpreter of this system: posix_spawnp with an argument vector.
CommandInterpreter& PosixCommandInterpreter();

}  // namespace zantp::platform
