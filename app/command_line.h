// The program's command line: it takes no arguments but --no-mouse (the terminal's mouse
// left to the terminal). --help and --version print a short text and end with status 0;
// any other argument gets a one-line usage message and status 2, so that a mistyped
// argument never opens a book.
#pragma once

#include <ostream>

namespace zantp::app {

struct CommandLine {
  bool run = true;  // false: the program ends at once with status
  int status = 0;
  bool mouse = true;  // clicks and the wheel act in the menus and the form
};

CommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace zantp::app
