// Child processes report their figures through a pipe as lines of "row\tunit\tvalue\tanonMb".
#include "bench/measure.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
    // Read after work has returned, so the peak covers the whole run.
    figures.push_back({"peak memory", "MB", PeakRssMb()});
    std::ostringstream out;
    for (const Figure& f : figures)
      out << f.row << '\t' << f.unit << '\t' << f.value << '\t' << f.anonMb << '\t' << f.failed << '\n';
    std::string text = out.str();
    ssize_t written = write(fds[1], text.data(), text.size());
    // A short write ends in status 1, and the parent then drops all the figures rather than using
    // part of them.
    _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
  }
  // The parent must give up its own write end, or the read loop below would never see the end of
  // the pipe.
  close(fds[1]);
  std::string text;
  char buf[4096];
  // Reading comes before waitpid: a child with more text than the pipe holds blocks in write until
  // it is read, and waiting first would leave both stuck.
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  Figures figures;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // Four tabs separate five fields; the last is the failure text, which may be empty. For
    // "insert\ts\t1.5\t-1\t" the tabs are at 6, 8, 12 and 15, and atof stops at the next tab. A
    // line with fewer tabs is skipped.
    size_t a = line.find('\t'), b = line.find('\t', a + 1), c = line.find('\t', b + 1), d = line.find('\t', c + 1);
    if (a == std::string::npos || b == std::string::npos || c == std::string::npos || d == std::string::npos) continue;
    figures.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), std::atof(line.c_str() + b + 1),
                       std::atof(line.c_str() + c + 1), line.substr(d + 1)});
  }
  return figures;
}

namespace {

// RssAnon of a process in MB, 0 when it cannot be read (the process has ended).
double AnonMb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("RssAnon:", 0) == 0) return std::atof(line.c_str() + 8) / 1024.0;  // in kB
  return 0;
}

}  // namespace

ProcessRun RunProcess(const std::vector<std::string>& args, const std::string& input, const std::string& output) {
  ProcessRun run;
  std::fflush(stdout);
  // Closed by the exec: until then the child is a copy of this process, whose memory is not
  // the program's.
  int execed[2];
  if (pipe2(execed, O_CLOEXEC) != 0) return run;
  Stopwatch watch;
  pid_t pid = fork();
  if (pid < 0) return run;
  if (pid == 0) {
    int in = open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY);
    int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  // Without this close the read below would wait for ever, since this process would still hold a
  // write end. It returns 0 once the exec, or the child's exit, closes the other one.
  close(execed[1]);
  char byte;
  while (read(execed[0], &byte, 1) < 0 && errno == EINTR) {
  }
  close(execed[0]);
  int status = 0;
  for (;;) {
    // Sampled before the check for the end, so even a short program gets one attempt. An ended
    // process reads as 0, which leaves the peak as it was.
    run.peakAnonMb = std::max(run.peakAnonMb, AnonMb(pid));
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0) return run;
    usleep(1000);
  }
  run.seconds = watch.Seconds();
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

ScratchFolder::ScratchFolder() {
  // Under /var/tmp: on disk even where /tmp is a memory file system.
  char tmpl[] = "/var/tmp/zantp-bench-XXXXXX";
  // mkdtemp fills in the X's in tmpl itself; if it fails, the current folder is used.
  const char* made = mkdtemp(tmpl);
  path_ = made ? made : ".";
}

ScratchFolder::~ScratchFolder() {
  // "." marks a folder this object did not make; removing it would delete the files of the working
  // folder.
  if (path_ != ".") std::filesystem::remove_all(path_);
}

}  // namespace zantp::bench
