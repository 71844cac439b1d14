// Timing, peak memory and running one engine's work in a child process, so each engine's
// peak memory is its own and neither warms the other's caches.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace zantp::bench {

// One measured figure of a run, named by its row in the table.
struct Figure {
  std::string row;   // e.g. "insert both indexes"
  std::string unit;  // "s", "ns/step", "us/lookup", "MB"
  double value;
  double anonMb = -1;  // the peak private memory of the run's process, where measured
  std::string failed = "";  // why the row's run failed, shown in the table in place of its figure
};

// One run of a program as a process of its own: its exit status, its time from start to
// exit, and the peak of its private (anonymous) resident memory: RssAnon of /proc/PID/status,
// sampled every millisecond (pages of files that the kernel caches, read or mapped, are not
// in it; a copy of them in the process is).
struct ProcessRun {
  int status = -1;
  double seconds = 0;
  double peakAnonMb = 0;
};
// Standard input from input ("" for /dev/null), standard output to output.
ProcessRun RunProcess(const std::vector<std::string>& args, const std::string& input,
                      const std::string& output = "/dev/null");
using Figures = std::vector<Figure>;

class Stopwatch {
 public:
  Stopwatch() : start_(std::chrono::steady_clock::now()) {}
  double Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

// Peak resident memory of this process so far, in MB.
double PeakRssMb();

// Runs work in a forked child and hands back the figures it produced, with the child's
// peak memory added as the row "peak memory". Empty when the child failed.
Figures RunInChild(const std::function<Figures()>& work);

// A fresh folder on disk for one run, removed with its files at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace zantp::bench
