// zantp-bench [--only=zantp|sqlite] [--index-rows] [records...]: runs the store and SQLite on
// the same generated book for each size (100,000 and 1,000,000 by default) and prints their
// figures side by side, with the peak private memory of every row that runs as a process of
// its own. --only runs one engine (for profiling); --index-rows leaves out the whole-store
// rows. zantp-bench --search-in FOLDER runs the criteria search of the search rows over the
// book in FOLDER and prints its time in ms (the benchmark runs it as a process of its own).
// zantp-bench --write-inputs N FOLDER writes the import files of the whole-process and tool
// rows for a book of N records (book.csv, book.vcf), to time or profile an import alone.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/book_data.h"
#include "bench/measure.h"
#include "bench/runs.h"
#include "bench/store_ops.h"

namespace {

using zantp::bench::Figure;
using zantp::bench::Figures;

const Figure* Find(const Figures& figures, const std::string& row) {
  for (const Figure& f : figures)
    if (f.row == row) return &f;
  return nullptr;
}

// The targets that rows are held to: a ratio zantp / SQLite, or zantp / another row of
// zantp's (against), or a figure of the row's own unit (below).
struct Target {
  const char* row;
  double ratio;
  const char* against = nullptr;
  double below = 0;
};
constexpr Target kTargets[] = {
    {zantp::bench::kRowImport, 0.7},
    {zantp::bench::kRowReindex, 0.7},
    {zantp::bench::kRowUpdate, 1.0},
    {zantp::bench::kRowSyncNew, 1.0, zantp::bench::kRowVdirExportImport},
    {zantp::bench::kRowSyncUnchanged, 0, nullptr, 1.0},
};

const Target* TargetOf(const std::string& row) {
  for (const Target& t : kTargets)
    if (row == t.row) return &t;
  return nullptr;
}

std::string Mb(double mb) {
  if (mb < 0) return "";
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", mb);
  return text;
}

void PrintTable(long records, const Figures& zantp, const Figures& sqlite) {
  std::printf("\n%ld records\n", records);
  std::printf("%-26s %12s %12s %-10s %7s %7s  %9s %9s\n", "", "zantp", "SQLite", "unit", "ratio", "target", "zantp MB",
              "SQLite MB");
  double budget = -1;
  std::vector<std::string> against;  // the ratios of rows to other rows of zantp's
  for (const Figure& z : zantp) {
    const Figure* q = Find(sqlite, z.row);
    const Target* t = TargetOf(z.row);
    std::string target;
    if (t != nullptr && t->below > 0) target = "< " + std::to_string(t->below).substr(0, 3) + " " + z.unit;
    else if (t != nullptr) target = "<= " + std::to_string(t->ratio).substr(0, 3);
    if (z.row == zantp::bench::kRowIndexFiles) budget = z.value + 32;
    if (!z.failed.empty() || (q != nullptr && !q->failed.empty())) {
      std::printf("%-26s failed: %s\n", z.row.c_str(),
                  (z.failed.empty() ? "SQLite: " + q->failed : q == nullptr || q->failed.empty() ? z.failed : z.failed + "; SQLite: " + q->failed).c_str());
      continue;
    }
    const double other = q ? q->value : 0;
    if (q == nullptr) {  // a row of zantp's own, with nothing of SQLite's beside it, or another row of zantp's
      const Figure* mine = t != nullptr && t->against != nullptr ? Find(zantp, t->against) : nullptr;
      std::string ratio = "-";
      if (mine != nullptr && mine->failed.empty() && mine->value > 0) {
        ratio = std::to_string(z.value / mine->value).substr(0, 4);
        against.push_back("\"" + z.row + "\" / \"" + mine->row + "\"");
      }
      std::printf("%-26s %12.3f %12s %-10s %7s %7s  %9s %9s\n", z.row.c_str(), z.value, "-", z.unit.c_str(),
                  ratio.c_str(), target.c_str(), Mb(z.anonMb).c_str(), "");
      continue;
    }
    std::printf("%-26s %12.3f %12.3f %-10s %7.2f %7s  %9s %9s\n", z.row.c_str(), z.value, other, z.unit.c_str(),
                other > 0 ? z.value / other : 0.0, target.c_str(), Mb(z.anonMb).c_str(), Mb(q->anonMb).c_str());
  }
  for (const std::string& ratio : against) std::printf("ratio %s\n", ratio.c_str());
  if (budget > 0)
    std::printf("MB: peak private memory (RssAnon, sampled every ms) of the row's own process; the budget of zantp's "
                "is the index files + 32 MB = %.0f MB\n",
                budget);
}

}  // namespace

int main(int argc, char** argv) {
  constexpr int kLookups = 10000;
  if (argc == 3 && std::string(argv[1]) == "--search-in") {
    const double ms = zantp::bench::SearchBookIn(argv[2]);
    if (ms < 0) return 1;
    std::printf("%.3f\n", ms);
    return 0;
  }
  if (argc == 4 && std::string(argv[1]) == "--write-inputs") {
    const zantp::bench::Book book = zantp::bench::MakeBook(static_cast<int32_t>(std::atol(argv[2])), kLookups, 1987);
    const std::string folder = argv[3];
    zantp::bench::WriteInputFile(folder + "/book.csv", zantp::bench::BookCsv(book));
    zantp::bench::WriteInputFile(folder + "/book.vcf", zantp::bench::BookVcard(book));
    return 0;
  }
  std::vector<long> sizes;
  std::string only;
  bool indexRowsOnly = false;  // --index-rows: insert, walk and lookup only
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("--only=", 0) == 0) only = arg.substr(7);
    else if (arg == "--index-rows") indexRowsOnly = true;
    else sizes.push_back(std::atol(argv[i]));
  }
  if (sizes.empty()) sizes = {100000, 1000000};
  std::printf("ratio = zantp / SQLite (below 1: zantp is faster or smaller).\n"
              "Peak memory is each engine's own process and includes the generated book (272 bytes a record);\n"
              "the whole-process rows run the command line programs (zantp-tool, the sqlite3 shell).\n");
  for (long n : sizes) {
    zantp::bench::Book book = zantp::bench::MakeBook(static_cast<int32_t>(n), kLookups, 1987);
    Figures z, q;
    if (only != "sqlite") {
      z = zantp::bench::RunInChild([&] {
        zantp::bench::ScratchFolder folder;
        return zantp::bench::RunZantp(book, folder.path());
      });
    }
    if (only != "zantp") {
      q = zantp::bench::RunInChild([&] {
        zantp::bench::ScratchFolder folder;
        return zantp::bench::RunSqlite(book, folder.path());
      });
    }
    if (only == "sqlite") z = q;
    if ((z.empty() && only != "sqlite") || (q.empty() && only != "zantp")) {
      std::fprintf(stderr, "a run failed for %ld records\n", n);
      return 1;
    }
    if (only.empty() && !indexRowsOnly) zantp::bench::AddStoreOpsRows(book, z, q);
    PrintTable(n, z, q);
  }
  return 0;
}
