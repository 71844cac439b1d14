// Reindex: a rebuild throws an index file away and inserts one entry per record of the data
// file (deleted records too, flagged), in RecNo order. The tree is built in memory by the same
// insertion as InsertKey (IndexBuilder), then the file is made anew and written whole, so the
// file is the one that inserting the keys through the page cache gives. It leaves
// IndexesValid cleared when it fails or is stopped (StoreUi::StopRequested); stopped before
// its file is written, it leaves the old file as it was.
#include <cstdio>

#include "store/index_builder.h"
#include "store/page_cache.h"
#include "store/store.h"

namespace zantp::store {
namespace {

constexpr int kCounterEvery = 50;
constexpr int kCounterColumn = 70;

}  // namespace

StoreStatus Store::RebuildIndex(int index) {
  // Pages of the old file may still sit in the cache; they must not be read back or
  // written into the new file.
  if (FlushPages(true) != kStatusOk) return Fail(LastError.empty() ? "cannot write the index files" : LastError);
  IndexDef& def = Indexes[index];
  def.root = 0;
  def.lastPage = 0;

  ui_.ClearMessageLine();
  char text[96];
  std::snprintf(text, sizeof text, "Reindexing %ld keys for index file %d ...", static_cast<long>(TotalCount), index);
  ui_.ShowText(1, text);
  ui_.ShowText(60, "Counter : 0");

  IndexBuilder builder(index);
  long keys = 0;
  int32_t deleted = 0;
  RecNo lastRead = 0;
  for (RecNo next = 0; next < TotalCount; ++next) {
    if (ui_.StopRequested()) {
      LastError = "the reindex was interrupted";
      IndexesValid = 0;
      return kStatusInterrupted;
    }
    const uint8_t* record = nullptr;
    if (LocateRecord(next, &record) != kStatusOk || record == nullptr)
      return Fail(LastError.empty() ? "cannot read " + Path(kDataFileName) : LastError);
    if (GetI16(record + kDeletedFlagOffset) != 0) ++deleted;
    builder.Insert(record, next);
    lastRead = next;
    if (++keys % kCounterEvery == 0) ui_.ShowCounter(kCounterColumn, keys);
  }
  if (CheckRecordReads() != kStatusOk) return kStatusIoError;

  if (RecreateIndexFile(index) != kStatusOk) return Fail(LastError.empty() ? "cannot create " + Path(def.fileName) : LastError);
  if (platform::Status s = builder.WriteTo(*IndexFile(index), deleted); !s.ok()) return Fail(s.message());
  def.root = builder.root();
  def.lastPage = builder.lastPage();
  def.position = builder.position();
  filePages_[index] = def.lastPage + 1;
  diskRoot_[index] = def.root;
  // From an empty data file no record is read; record 0 is then the current one, which
  // nothing uses while ActiveCount is 0.
  if (index == CurrentIndex) CurrentRecNo = lastRead;
  if (index == 0) {
    DeletedCount = deleted;
    ActiveCount = TotalCount - DeletedCount;
  }
  ui_.ShowCounter(kCounterColumn, keys);
  return kStatusOk;
}

StoreStatus Store::RebuildAllIndexes() {
  LastError.clear();
  IndexesValid = 0;
  for (int i : IndexOrder()) {
    if (StoreStatus st = RebuildIndex(i); st != kStatusOk) {
      // An index cut short names no record reliably: nothing is current until a rebuild
      // succeeds.
      ActiveCount = 0;
      return st == kStatusInterrupted ? st : kStatusIoError;
    }
  }
  IndexesValid = 1;
  return kStatusOk;
}

}  // namespace zantp::store
