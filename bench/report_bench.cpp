// zantp-report-bench [RECORDS]: the report of the program itself under a pseudo-terminal on
// the real terminal back end, over a book of RECORDS records (1,000,000 by default). Prints,
// as figures: the bytes the terminal receives and the CPU time the program spends for one
// page of the screen listing (four records and "--MORE--"), and the time and CPU time of a
// printed listing of the whole book through a spooler that takes everything (cat), from
// the key at "Hit any key when ready" to "Press any key to go back to main menu.".
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/book_data.h"
#include "bench/measure.h"
#include "bench/pty_session.h"
#include "bench/store_ops.h"
#include "store/store.h"

namespace {

using zantp::bench::PtySession;
using namespace std::chrono_literals;

constexpr const char* kTerm = "xterm-256color";

struct Session {
  PtySession pty;
  explicit Session(const std::string& folder) : pty({ZANTP_PROGRAM_PATH}, folder, kTerm, 80, 25) {}
  void Expect(std::string_view text, std::chrono::milliseconds limit = 30s) {
    if (!pty.WaitFor(text, limit)) {
      std::fprintf(stderr, "zantp-report-bench: \"%.*s\" did not appear\n", static_cast<int>(text.size()), text.data());
      std::exit(1);
    }
  }
  // From the notice to the report's "Hit any key when ready" with these answers.
  void OpenReport(const char* answers) {
    Expect("Press any key to Continue");
    pty.Send("\r");
    Expect("Add and modify data in the database.");
    pty.Send("qr");
    Expect("Report Section");
    pty.Send(answers);
    Expect("Hit any key");
    pty.WaitQuiet(50ms);
    pty.Take();
  }
  void Leave() {
    pty.Send("\r");
    Expect("Listing of all records");
    pty.Send("\x1b");
    Expect("Exit program?");
    pty.Send("y");
    pty.Wait(60s);
  }
};

// A book of `records` records with both indexes built, in folder.
void WriteBook(const std::string& folder, int32_t records) {
  zantp::bench::Book book = zantp::bench::MakeBook(records, 0, 1);
  if (!zantp::bench::WriteBookDataFile(folder, book, nullptr)) std::exit(1);
  zantp::store::NullStoreUi ui;
  zantp::store::Store store(zantp::platform::PosixFileSystem(), folder, ui);
  store.InitStore();
  store.OpenStore();
  store.CloseStore();
}

void MeasureScreenPages(const std::string& folder) {
  Session s(folder);
  s.OpenReport("\r\r\r\r");
  constexpr int kPages = 50;
  size_t bytes = 0;
  long long before = s.pty.CpuNanoseconds();
  for (int i = 0; i < kPages; ++i) {
    // "--MORE--" stays where it was from the second page on, so nothing of it is sent again.
    s.pty.Send(i == 0 ? "\r" : " ");
    if (i == 0) s.Expect("MORE");
    s.pty.WaitQuiet(50ms);
    bytes += s.pty.Take().size();
  }
  const double cpu = (s.pty.CpuNanoseconds() - before) / 1e6 / kPages;
  std::printf("%-46s %10.0f bytes\n", "one page of the screen listing (4 records)", static_cast<double>(bytes) / kPages);
  std::printf("%-46s %10.3f ms CPU\n", "one page of the screen listing", cpu);
  s.pty.Send("\x1b");
  s.Expect("go back to main menu");
  s.Leave();
}

void MeasurePrinted(const std::string& folder, int32_t records) {
  Session s(folder);
  s.OpenReport("\r\r\rp\r");
  const auto start = std::chrono::steady_clock::now();
  long long before = s.pty.CpuNanoseconds();
  s.pty.Send("\r");
  s.Expect("go back to main menu", 600s);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = (s.pty.CpuNanoseconds() - before) / 1e9;
  s.pty.WaitQuiet(50ms);
  const std::string shown = s.pty.Take();
  if (shown.find("Database printed, Dude") == std::string::npos) {
    std::fprintf(stderr, "zantp-report-bench: the printed listing did not end well\n");
    std::exit(1);
  }
  const std::string what = "printed listing, " + std::to_string(records) + " records";
  std::printf("%-46s %10.2f s\n", what.c_str(), seconds);
  std::printf("%-46s %10.2f s CPU\n", what.c_str(), cpu);
  std::printf("%-46s %10.3f us CPU\n", "  per record", cpu * 1e6 / records);
  std::printf("%-46s %10zu bytes\n", "  to the terminal meanwhile", shown.size());
  s.Leave();
}

}  // namespace

int main(int argc, char** argv) {
  const int32_t records = argc > 1 ? static_cast<int32_t>(std::atol(argv[1])) : 1000000;
  zantp::bench::ScratchFolder folder;
  zantp::bench::ScratchFolder spooler;
  // The print spooler that the program finds first on PATH takes everything and keeps nothing.
  const std::string lp = spooler.path() + "/lp";
  std::ofstream(lp) << "#!/bin/sh\nexec cat >/dev/null\n";
  ::chmod(lp.c_str(), 0755);
  const char* path = std::getenv("PATH");
  ::setenv("PATH", (spooler.path() + ":" + (path != nullptr ? path : "/usr/bin:/bin")).c_str(), 1);

  WriteBook(folder.path(), records);
  std::printf("the report of zantp under a pseudo-terminal (TERM=%s, 80x25)\n", kTerm);
  MeasureScreenPages(folder.path());
  MeasurePrinted(folder.path(), records);
  return 0;
}
