// Runs the whole-store rows: the store and SQLite each in a child process of their own, on
// scratch folders on disk, and the two imports of one CSV file written for them.
#include "bench/store_ops.h"

#include <algorithm>
#include <cstdio>

#include "bench/runs.h"

namespace zantp::bench {

namespace {

// Puts the figures before the column's peak memory row; a child's own peak memory row is
// left out, as the column already has one.
void Merge(Figures& column, const Figures& more) {
  auto peak = std::find_if(column.begin(), column.end(), [](const Figure& f) { return f.row == kRowPeak; });
  size_t at = static_cast<size_t>(peak - column.begin());
  for (const Figure& f : more)
    if (f.row != kRowPeak) column.insert(column.begin() + static_cast<std::ptrdiff_t>(at++), f);
}

}  // namespace

void AddStoreOpsRows(const Book& book, Figures& zantp, Figures& sqlite) {
  Merge(zantp, RunInChild([&] {
          ScratchFolder folder;
          return RunZantpStoreOps(book, folder.path());
        }));
  Merge(sqlite, RunInChild([&] {
          ScratchFolder folder;
          return RunSqliteStoreOps(book, folder.path());
        }));
  Figures zantpAppend, sqliteAppend;
  DurableAppendRows(book, zantpAppend, sqliteAppend);
  Merge(zantp, zantpAppend);
  Merge(sqlite, sqliteAppend);
  ScratchFolder csvFolder;
  const std::string csv = csvFolder.path() + "/book.csv";
  WriteInputFile(csv, BookCsv(book));
  {
    ScratchFolder folder;
    Merge(zantp, RunZantpWhole(book, csv, folder.path()));
  }
  {
    ScratchFolder folder;
    Merge(sqlite, RunSqliteWhole(csv, folder.path()));
  }
  {
    ScratchFolder folder;
    Merge(zantp, RunToolRows(book, csv, folder.path()));
  }
  {
    ScratchFolder folder;
    Merge(zantp, RunSyncRows(folder.path()));
  }
}

}  // namespace zantp::bench
