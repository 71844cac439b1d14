// What the tests that run the real contact programs (khard, abook, vobject, Radicale,
// vdirsyncer) share: file contents, a shell command line with its exit status, whether a
// program is installed, and quoting for the shell. Test code only.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace zantp::tool::testing {

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a shell command line; its exit status, or -1.
inline int Shell(const std::string& line) {
  const int raw = std::system(line.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

inline bool Installed(const std::string& program) {
  return Shell("command -v " + program + " >/dev/null 2>&1") == 0;
}

// Single quotes for the shell (the texts quoted hold none).
inline std::string Quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace zantp::tool::testing
