// zantp-bench [--only=zantp|sqlite] [records...]: runs the store and SQLite on the same
// generated book for each size (100,000 and 1,000,000 by default) and prints their figures
// side by side. --only runs one engine (for profiling); --index-rows leaves out the
// whole-store rows.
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

void PrintTable(long records, const Figures& zantp, const Figures& sqlite) {
  std::printf("\n%ld records\n", records);
  std::printf("%-22s %14s %14s %-10s %8s\n", "", "zantp", "SQLite", "unit", "ratio");
  for (const Figure& z : zantp) {
    const Figure* q = Find(sqlite, z.row);
    if (q == nullptr) {  // a row of zantp's own, with nothing of SQLite's beside it
      std::printf("%-22s %14.3f %14s %-10s %8s\n", z.row.c_str(), z.value, "-", z.unit.c_str(), "-");
      continue;
    }
    double other = q->value;
    std::printf("%-22s %14.3f %14.3f %-10s %8.2f\n", z.row.c_str(), z.value, other, z.unit.c_str(),
                other > 0 ? z.value / other : 0.0);
  }
}

}  // namespace

int main(int argc, char** argv) {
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
  constexpr int kLookups = 10000;
  std::printf("ratio = zantp / SQLite (below 1: zantp is faster or smaller).\n"
              "Peak memory is each engine's own process and includes the generated book (272 bytes a record).\n");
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
