// The durable append and update rows: a store holding the whole book and SQLite's table of it
// (with its two indexes, WAL mode, synchronous=FULL) take single changes in turns (a zantp
// append, a SQLite insert, a zantp update of a record's address), so that a disk whose flush
// time drifts (a shared machine) treats all alike. Each figure is the median of the single
// times, which one slow flush does not move; both zantp rows stand beside SQLite's insert.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/sqlite_database.h"
#include "bench/store_ops.h"
#include "platform/file.h"
#include "store/store.h"

namespace zantp::bench {

namespace {

double MedianMs(std::vector<double> seconds) {
  if (seconds.empty()) return 0;
  std::sort(seconds.begin(), seconds.end());
  return seconds[seconds.size() / 2] * 1e3;
}

Figures Run(const Book& book) {
  ScratchFolder zantpFolder, sqliteFolder;
  store::NullStoreUi ui;
  if (!WriteBookDataFile(zantpFolder.path(), book, nullptr)) return {};
  store::Store s(platform::PosixFileSystem(), zantpFolder.path(), ui);
  s.InitStore();
  s.OpenStore();  // builds both indexes
  if (!s.IndexesRebuilt) return {};

  SqliteDatabase db(sqliteFolder.path() + "/book.db");
  if (!LoadBook(db, book.records) || !db.Exec("CREATE INDEX book_last ON book(f2)") ||
      !db.Exec("CREATE INDEX book_first ON book(f1)") || !db.Exec("PRAGMA journal_mode=WAL") ||
      !db.Exec("PRAGMA synchronous=FULL"))
    return {};
  sqlite3_stmt* insert = db.Prepare("INSERT INTO book(f1, f2, f3, f4, f5, f6, f7, f8) VALUES (?,?,?,?,?,?,?,?)");
  if (!insert) return {};

  std::vector<double> zantpTimes, sqliteTimes, updateTimes;
  for (int i = 0; i < kDurableAppends; ++i) {
    const store::DataRecord& record = book.records[static_cast<size_t>(i) % book.records.size()];
    {
      s.WorkRecord = record;
      Stopwatch watch;
      store::StoreStatus st = s.AppendRecord();
      zantpTimes.push_back(watch.Seconds());
      if (st != store::kStatusOk) {
        std::fprintf(stderr, "zantp: AppendRecord gave %d: %s\n", st, s.LastError.c_str());
        return {};
      }
    }
    {
      BindFields(insert, record, 1);
      Stopwatch watch;
      int rc = sqlite3_step(insert);
      sqliteTimes.push_back(watch.Seconds());
      sqlite3_reset(insert);
      if (rc != SQLITE_DONE) return {};
    }
    {
      // A record spread over the book: its address changes, as an edit in the form does.
      const store::RecNo r = static_cast<store::RecNo>((static_cast<size_t>(i) * 7919) % book.records.size());
      if (s.ReadRecord(r, s.CurrentRecord, s.WorkRecord) != store::kStatusOk) return {};
      s.CurrentRecNo = r;
      s.WorkRecord.SetField(3, ("edited " + std::to_string(i)).c_str());
      Stopwatch watch;
      store::StoreStatus st = s.UpdateRecord();
      updateTimes.push_back(watch.Seconds());
      if (st != store::kStatusOk) {
        std::fprintf(stderr, "zantp: UpdateRecord gave %d: %s\n", st, s.LastError.c_str());
        return {};
      }
    }
  }
  sqlite3_finalize(insert);
  if (s.CloseStore() != store::kStatusOk) return {};
  // Both figures come back from one child, named for their engine until they are sorted.
  return {{"zantp", "ms", MedianMs(zantpTimes)}, {"sqlite", "ms", MedianMs(sqliteTimes)},
          {"update", "ms", MedianMs(updateTimes)}};
}

}  // namespace

void DurableAppendRows(const Book& book, Figures& zantp, Figures& sqlite) {
  Figures both = RunInChild([&] { return Run(book); });
  for (const Figure& f : both) {
    if (f.row == "zantp") zantp.push_back({kRowAppend, f.unit, f.value});
    if (f.row == "sqlite") {
      sqlite.push_back({kRowAppend, f.unit, f.value});
      sqlite.push_back({kRowUpdate, f.unit, f.value});
    }
    if (f.row == "update") zantp.push_back({kRowUpdate, f.unit, f.value});
  }
}

}  // namespace zantp::bench
