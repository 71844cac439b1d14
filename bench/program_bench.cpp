// zantp-program-bench [RECORDS]: the program itself under a pseudo-terminal on the real
// terminal back end. Prints, as figures: the bytes the terminal receives and the CPU time
// the program spends for one character typed into a field and for opening and closing a
// pull-down; and the time from the start to the notice screen and from the key on the
// notice to the first form, with a book of RECORDS records (1,000,000 by default).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/book_data.h"
#include "bench/measure.h"
#include "bench/pty_session.h"
#include "bench/store_ops.h"
#include "store/store.h"

namespace {

using zantp::bench::PtySession;
using namespace std::chrono_literals;

constexpr const char* kTerm = "xterm-256color";
constexpr const char* kNotice = "Press any key to Continue";
// The help line of the bar, drawn on the blank row 25 of a start with records.
constexpr const char* kBarHelp = "Add and modify data in the database.";
constexpr const char* kEsc = "\x1b";
constexpr const char* kHome = "\x1b[H";

struct Session {
  PtySession pty;
  explicit Session(const std::string& folder)
      : pty({ZANTP_PROGRAM_PATH}, folder, kTerm, 80, 25) {}
  void Expect(std::string_view text) {
    if (!pty.WaitFor(text)) {
      std::fprintf(stderr, "zantp-program-bench: \"%.*s\" did not appear\n", static_cast<int>(text.size()), text.data());
      std::exit(1);
    }
  }
};

double Milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Sends the keys and waits until the program has answered them (nothing more comes for a
// while); the bytes it wrote.
size_t Step(Session& s, std::string_view keys) {
  s.pty.Take();
  s.pty.Send(keys);
  s.pty.WaitQuiet(60ms);
  return s.pty.Take().size();
}

// Typing and the pull-down, in an empty book. The screen changes only where it differs
// from what the terminal shows, so after the start the steps wait for quiet, not for text.
void MeasureKeys() {
  zantp::bench::ScratchFolder folder;
  Session s(folder.path());
  s.Expect(kNotice);
  s.pty.Send("\r");
  s.Expect("press any key to continue");
  Step(s, "\r");

  // A pull-down: open it from the bar, close it (Esc leaves it and the bar for the exit
  // question), and N brings the bar back.
  constexpr int kRounds = 20;
  size_t openBytes = 0, closeBytes = 0;
  long long cpu = 0;
  for (int i = 0; i < kRounds; ++i) {
    long long before = s.pty.CpuNanoseconds();
    openBytes += Step(s, "d");
    closeBytes += Step(s, kEsc);
    cpu += s.pty.CpuNanoseconds() - before;
    Step(s, "n");
  }
  std::printf("%-44s %10.0f bytes\n", "open a pull-down", static_cast<double>(openBytes) / kRounds);
  std::printf("%-44s %10.0f bytes\n", "close it (and the bar: the exit question)",
              static_cast<double>(closeBytes) / kRounds);
  std::printf("%-44s %10.3f ms CPU\n", "open and close a pull-down", cpu / 1e6 / kRounds);

  // Typing into field 8 of a new record: 50 characters, then Home, over and over.
  Step(s, "da");
  Step(s, std::string(7, '\r'));
  const size_t oneChar = Step(s, "x");
  Step(s, kHome);
  constexpr int kLines = 40, kPerLine = 50;
  size_t typedBytes = 0;
  long long before = s.pty.CpuNanoseconds();
  for (int i = 0; i < kLines; ++i)
    typedBytes += Step(s, std::string(kPerLine, static_cast<char>('a' + i % 26)) + kHome);
  const double keys = kLines * (kPerLine + 1);
  const double perKey = (s.pty.CpuNanoseconds() - before) / 1e6 / keys;
  std::printf("%-44s %10zu bytes\n", "one character typed into a field", oneChar);
  std::printf("%-44s %10.1f bytes\n", "  (average of 2,040 keys typed in runs)", typedBytes / keys);
  std::printf("%-44s %10.4f ms CPU\n", "one character typed into a field", perKey);

  Step(s, kEsc);
  Step(s, "a");
  s.pty.Send("ee");
  s.pty.Wait();
}

// The start-up over a book of `records` records.
void MeasureStartUp(int32_t records) {
  zantp::bench::ScratchFolder folder;
  {
    zantp::bench::Book book = zantp::bench::MakeBook(records, 0, 1);
    if (!zantp::bench::WriteBookDataFile(folder.path(), book, nullptr)) std::exit(1);
    zantp::store::NullStoreUi ui;
    zantp::store::Store store(zantp::platform::PosixFileSystem(), folder.path(), ui);
    store.InitStore();
    store.OpenStore();  // no index files yet: both are built
    if (store.ActiveCount != records || store.CloseStore() != zantp::store::kStatusOk) {
      std::fprintf(stderr, "zantp-program-bench: the book of %d records was not built\n", records);
      std::exit(1);
    }
  }
  constexpr int kRuns = 7;
  std::vector<double> toNotice, toForm;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = std::chrono::steady_clock::now();
    Session s(folder.path());
    s.Expect(kNotice);
    const auto notice = std::chrono::steady_clock::now();
    s.pty.Send("\r");
    s.Expect(kBarHelp);
    const auto form = std::chrono::steady_clock::now();
    toNotice.push_back(Milliseconds(notice - start));
    toForm.push_back(Milliseconds(form - notice));
    s.pty.Send("ee");
    s.pty.Wait();
  }
  std::sort(toNotice.begin(), toNotice.end());
  std::sort(toForm.begin(), toForm.end());
  std::printf("%-44s %10.2f ms (median of %d)\n", ("start to the notice, " + std::to_string(records) + " records").c_str(),
              toNotice[kRuns / 2], kRuns);
  std::printf("%-44s %10.2f ms (median of %d)\n", ("notice key to the form, " + std::to_string(records) + " records").c_str(),
              toForm[kRuns / 2], kRuns);
}

}  // namespace

int main(int argc, char** argv) {
  const int32_t records = argc > 1 ? static_cast<int32_t>(std::atol(argv[1])) : 1000000;
  std::printf("zantp under a pseudo-terminal (TERM=%s, 80x25)\n", kTerm);
  MeasureKeys();
  MeasureStartUp(records);
  return 0;
}
