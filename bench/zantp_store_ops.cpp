// The store's side of the whole-store rows, on the operating system's files: a data file
// written straight (as a book that another program filled), then the rebuild, the search,
// and the pack through the store's own operations, with progress going to a StoreUi that
// shows nothing.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/store_ops.h"
#include "platform/file.h"
#include "store/store.h"
#include "store/store_ui.h"

namespace zantp::bench {

namespace {

bool Ok(store::StoreStatus st, store::StoreStatus want, const store::Store& s, const char* what) {
  if (st == want) return true;
  std::fprintf(stderr, "zantp: %s gave %d (expected %d): %s\n", what, st, want, s.LastError.c_str());
  return false;
}

}  // namespace

bool WriteBookDataFile(const std::string& folder, const Book& book, bool (*deleted)(size_t)) {
  std::vector<uint8_t> bytes(book.records.size() * store::kRecordSize);
  for (size_t r = 0; r < book.records.size(); ++r) {
    store::DataRecord record = book.records[r];
    record.SetDeletedFlag(deleted && deleted(r) ? 1 : 0);
    std::copy(record.bytes.begin(), record.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(r * store::kRecordSize));
  }
  std::unique_ptr<platform::File> file;
  platform::FileSystem& fs = platform::PosixFileSystem();
  platform::Status s = fs.Create(folder + "/" + store::kDataFileName, &file);
  if (s.ok()) s = file->Write(0, bytes.data(), bytes.size());
  if (s.ok()) s = file->Sync();
  if (!s.ok()) std::fprintf(stderr, "zantp: cannot write the data file: %s\n", s.message().c_str());
  return s.ok();
}

namespace {

// The search of the search rows, from just before the first entry so that it examines every
// record: its time in ms, or a negative number when it failed.
double SearchWholeBook(store::Store& s) {
  s.CriteriaRecord.ClearFields();
  s.CriteriaRecord.SetField(4, kSearchCity);
  s.CriteriaRecord.SetField(7, kSearchPhone);
  store::IndexPosition pos{-1, 1};
  store::RecNo recNo = 0;
  Stopwatch watch;
  if (!Ok(s.CriteriaSearch(s.CurrentIndex, 'F', recNo, pos), store::kStatusNotFound, s, "CriteriaSearch")) return -1;
  return watch.Seconds() * 1e3;
}

}  // namespace

double SearchBookIn(const std::string& folder) {
  store::NullStoreUi ui;
  store::Store s(platform::PosixFileSystem(), folder, ui);
  s.InitStore();
  // Open for reading, as a query in the sqlite3 shell reads its database.
  if (store::StoreStatus st = s.OpenStoreForReading(); st != store::kStatusOk && st != store::kStatusAlreadyTop) {
    std::fprintf(stderr, "zantp: OpenStore gave %d: %s\n", st, s.LastError.c_str());
    return -1;
  }
  const double ms = SearchWholeBook(s);
  return s.CloseStore() == store::kStatusOk ? ms : -1;
}

Figures RunZantpStoreOps(const Book& book, const std::string& folder) {
  Figures figures;
  store::NullStoreUi ui;
  if (!WriteBookDataFile(folder, book, nullptr)) return {};
  {
    store::Store s(platform::PosixFileSystem(), folder, ui);
    s.InitStore();
    // Both index files are missing, so the start builds them.
    if (store::StoreStatus st = s.OpenStore(); !s.IndexesRebuilt) {
      std::fprintf(stderr, "zantp: OpenStore gave %d\n", st);
      return {};
    }
    {
      Stopwatch watch;
      if (!Ok(s.RebuildAllIndexes(), store::kStatusOk, s, "RebuildAllIndexes")) return {};
      figures.push_back({kRowRebuild, "s", watch.Seconds()});
    }
    const double ms = SearchWholeBook(s);
    if (ms < 0) return {};
    figures.push_back({kRowSearch, "ms", ms});
    if (!Ok(s.CloseStore(), store::kStatusOk, s, "CloseStore")) return {};
  }

  // A tenth of the records flagged deleted in the file, and a reindex so that the counts
  // and the index entries agree with it, as after that many deletes.
  if (!WriteBookDataFile(folder, book, DeletedByPack)) return {};
  store::Store s(platform::PosixFileSystem(), folder, ui);
  s.InitStore();
  if (store::StoreStatus st = s.OpenStore(); st < 0) return {};
  if (!Ok(s.RebuildAllIndexes(), store::kStatusOk, s, "RebuildAllIndexes")) return {};
  {
    Stopwatch watch;
    store::StoreStatus st = s.PackStore();
    if (st != store::kStatusOk && st != store::kStatusAlreadyTop && !Ok(st, store::kStatusOk, s, "PackStore")) return {};
    figures.push_back({kRowPack, "s", watch.Seconds()});
  }
  if (!Ok(s.CloseStore(), store::kStatusOk, s, "CloseStore")) return {};
  return figures;
}

}  // namespace zantp::bench
