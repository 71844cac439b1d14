// zantp-program-bench [RECORDS]: the program itself under a pseudo-terminal on the real
// terminal back end. Prints, as figures: the bytes the terminal receives and the CPU time
// the program spends for one character typed into a field and for opening and closing a
// pull-down; the time from the start to the notice screen and from the key on the notice
// to the first form; and, in a book of RECORDS records (1,000,000 by default), the bytes
// and CPU time of a next record (Alt-N in the form, Ctrl-PgDn in the menus) and the time
// of a criteria search that finds nothing, beside SQLite's full scan for the same.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/book_data.h"
#include "bench/measure.h"
#include "bench/pty_session.h"
#include "bench/sqlite_database.h"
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

// Writes the book into folder as the program finds it: the data file and both indexes.
void WriteBook(const std::string& folder, const zantp::bench::Book& book) {
  const int32_t records = static_cast<int32_t>(book.records.size());
  if (!zantp::bench::WriteBookDataFile(folder, book, nullptr)) std::exit(1);
  zantp::store::NullStoreUi ui;
  zantp::store::Store store(zantp::platform::PosixFileSystem(), folder, ui);
  store.InitStore();
  store.OpenStore();  // no index files yet: both are built
  if (store.ActiveCount != records || store.CloseStore() != zantp::store::kStatusOk) {
    std::fprintf(stderr, "zantp-program-bench: the book of %d records was not built\n", records);
    std::exit(1);
  }
}

// The start-up over a book of `records` records.
void MeasureStartUp(int32_t records) {
  zantp::bench::ScratchFolder folder;
  WriteBook(folder.path(), zantp::bench::MakeBook(records, 0, 1));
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

// One key, over and over: the average bytes the terminal receives for it and the average
// CPU time the program spends on it, and the most bytes any one took.
void MeasureKey(Session& s, const std::string& key, const char* what) {
  constexpr int kRounds = 100;
  size_t bytes = 0, most = 0;
  long long cpu = 0;
  for (int i = 0; i < kRounds; ++i) {
    s.pty.Take();
    const long long before = s.pty.CpuNanoseconds();
    s.pty.Send(key);
    s.pty.WaitQuiet(30ms);
    cpu += s.pty.CpuNanoseconds() - before;
    const size_t n = s.pty.Take().size();
    bytes += n;
    most = std::max(most, n);
  }
  std::printf("%-44s %10.0f bytes (at most %zu)\n", what, static_cast<double>(bytes) / kRounds, most);
  std::printf("%-44s %10.3f ms CPU\n", what, cpu / 1e6 / kRounds);
}

// SQLite's full scan for the two criteria of the search, on the same book: the median time.
double SqliteLikeScanMs(const std::string& folder, const zantp::bench::Book& book) {
  zantp::bench::SqliteDatabase db(folder + "/book.db");
  if (!zantp::bench::LoadBook(db, book.records)) std::exit(1);
  sqlite3_stmt* q = db.Prepare("SELECT rowid FROM book WHERE f4 LIKE 'Springfield%' AND f7 LIKE '556%'");
  if (q == nullptr) std::exit(1);
  std::vector<double> ms;
  for (int i = 0; i < 5; ++i) {
    long rows = 0;
    const auto start = std::chrono::steady_clock::now();
    while (sqlite3_step(q) == SQLITE_ROW) ++rows;
    ms.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
    sqlite3_reset(q);
    if (rows != 0) std::fprintf(stderr, "zantp-program-bench: the scan found %ld rows\n", rows);
  }
  sqlite3_finalize(q);
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

// A next record, in the form and in the menus, and TopSrch over the whole book with two
// criteria that no record meets (every city is Springfield, no telephone begins with 556),
// from the key to "No such record found".
void MeasureBrowsing(int32_t records) {
  zantp::bench::ScratchFolder folder;
  const zantp::bench::Book book = zantp::bench::MakeBook(records, 0, 1);
  WriteBook(folder.path(), book);
  const std::string inBook = " (" + std::to_string(records) + " records)";
  {
    Session s(folder.path());
    s.Expect(kNotice);
    s.pty.Send("\r");
    s.Expect(kBarHelp);
    s.pty.WaitQuiet();

    s.pty.Send("de");
    s.Expect("Edit a record");
    s.pty.WaitQuiet();
    MeasureKey(s, "\x1bn", ("Alt-N in the form" + inBook).c_str());
    s.pty.Send(kEsc);
    s.Expect(kBarHelp);
    s.pty.WaitQuiet();
    MeasureKey(s, "\x1b[6;5~", ("Ctrl-PgDn in the menus" + inBook).c_str());

    // The criteria typed into the form from the Query menu: city (field 4) and telephone
    // (field 7). Its Esc runs the first search; the next ones are TopSrch from the menu.
    s.pty.Send(kEsc);
    s.Expect("Exit program?");
    s.pty.Send("n");
    s.Expect(kBarHelp);
    s.pty.Send("qss");
    s.Expect("Set search criteria");
    s.pty.Send("\r\r\rSpringfield\r\r\r556");
    s.pty.WaitQuiet();
    s.pty.Take();
    s.pty.Send(kEsc);
    s.Expect("No such record found");
    std::vector<double> ms, cpuMs;
    for (int i = 0; i < 5; ++i) {
      s.pty.Send("\r");
      s.pty.WaitQuiet();
      s.pty.Send("s");  // the SEARCH menu
      s.pty.WaitQuiet();
      s.pty.Take();
      const long long before = s.pty.CpuNanoseconds();
      const auto start = std::chrono::steady_clock::now();
      s.pty.Send("t");
      s.Expect("No such record found");
      ms.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
      cpuMs.push_back((s.pty.CpuNanoseconds() - before) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpuMs.begin(), cpuMs.end());
    std::printf("%-44s %10.1f ms (median of 5)\n", ("TopSrch, two criteria, none" + inBook).c_str(), ms[2]);
    std::printf("%-44s %10.1f ms CPU (median of 5)\n", "  of which the program's CPU", cpuMs[2]);
    s.pty.Send("\r");
    s.pty.WaitQuiet();
    s.pty.Send(kEsc);
    s.Expect("Exit program?");
    s.pty.Send("y");
    s.pty.Wait();
  }
  std::printf("%-44s %10.1f ms (median of 5)\n", "SQLite: full scan, two LIKE 'x%' conditions", SqliteLikeScanMs(folder.path(), book));
}

}  // namespace

int main(int argc, char** argv) {
  const int32_t records = argc > 1 ? static_cast<int32_t>(std::atol(argv[1])) : 1000000;
  std::printf("zantp under a pseudo-terminal (TERM=%s, 80x25)\n", kTerm);
  MeasureKeys();
  MeasureStartUp(records);
  MeasureBrowsing(records);
  return 0;
}
