// Child processes report their figures through a pipe as lines of "row\tunit\tvalue".
#include "bench/measure.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace zantp::bench {

double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KB on Linux
}

Figures RunInChild(const std::function<Figures()>& work) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    close(fds[0]);
    Figures figures = work();
    figures.push_back({"peak memory", "MB", PeakRssMb()});
    std::ostringstream out;
    for (const Figure& f : figures) out << f.row << '\t' << f.unit << '\t' << f.value << '\n';
    std::string text = out.str();
    ssize_t written = write(fds[1], text.data(), text.size());
    _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
  }
  close(fds[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  Figures figures;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    size_t a = line.find('\t'), b = line.find('\t', a + 1);
    if (a == std::string::npos || b == std::string::npos) continue;
    figures.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), std::atof(line.c_str() + b + 1)});
  }
  return figures;
}

ScratchFolder::ScratchFolder() {
  // Under /var/tmp: on disk even where /tmp is a memory file system.
  char tmpl[] = "/var/tmp/zantp-bench-XXXXXX";
  const char* made = mkdtemp(tmpl);
  path_ = made ? made : ".";
}

ScratchFolder::~ScratchFolder() {
  if (path_ != ".") std::filesystem::remove_all(path_);
}

}  // namespace zantp::bench
