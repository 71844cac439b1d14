// Reindex: a rebuild throws an index file away and inserts one entry per record of the data
// file (deleted records too, flagged), in RecNo order. The tree is built in memory by the same
// insertion as InsertKey (IndexBuilder), then the file is made anew and written whole, so the
// file is the one that inserting the keys through the page cache gives. It leaves
// IndexesValid cleared when it fails or is stopped (StoreUi::StopRequested); stopped before
// its file is written, it leaves the old file as it was.
#include <algorithm>
#include <cstdio>
#include <new>

#include "store/internal/data_file.h"
#include "store/internal/index_builder.h"
#include "store/internal/index_file_state.h"
#include "store/internal/page_cache.h"
#include "store/store.h"

namespace zantp::store {
namespace {

constexpr int kCounterEvery = 50;
constexpr int kCounterColumn = 70;

}  // namespace

StoreStatus Store::BeginRebuild(int index) {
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
  return kStatusOk;
}

StoreStatus Store::BuildIndex(IndexBuild& build, const uint8_t* records) try {
  for (RecNo next = 0; next < TotalCount; ++next) {
    if (ui_.StopRequested()) {
      LastError = "the reindex was interrupted";
      IndexesValid = 0;
      return kStatusInterrupted;
    }
    const uint8_t* record = records ? records + static_cast<size_t>(next) * kRecordSize : nullptr;
    if (record == nullptr && (LocateRecord(next, &record) != kStatusOk || record == nullptr))
      return Fail(LastError.empty() ? "cannot read " + Path(kDataFileName) : LastError);
    if (GetI16(record + kDeletedFlagOffset) != 0) ++build.deleted;
    build.builder.Insert(record, next);
    build.lastRead = next;
    if ((next + 1) % kCounterEvery == 0) ui_.ShowCounter(kCounterColumn, next + 1);
  }
  return CheckRecordReads();
} catch (const std::bad_alloc&) {
  return Fail("no memory for the pages of " + Path(Indexes[build.builder.index()].fileName));
}

StoreStatus Store::FinishRebuild(int index, IndexBuild& build) {
  IndexDef& def = Indexes[index];
  if (RecreateIndexFile(index) != kStatusOk) return Fail(LastError.empty() ? "cannot create " + Path(def.fileName) : LastError);
  if (platform::Status s = build.builder.WriteTo(*IndexFile(index), build.deleted); !s.ok()) return Fail(s.message());
  def.root = build.builder.root();
  def.lastPage = build.builder.lastPage();
  def.position = build.builder.position();
  index_[index]->pages = def.lastPage + 1;
  index_[index]->diskRoot = def.root;
  // From an empty data file no record is read; record 0 is then the current one, which
  // nothing uses while ActiveCount is 0.
  if (index == CurrentIndex) CurrentRecNo = build.lastRead;
  if (index == 0) {
    DeletedCount = build.deleted;
    ActiveCount = TotalCount - DeletedCount;
  }
  ui_.ShowCounter(kCounterColumn, TotalCount);
  return kStatusOk;
}

StoreStatus Store::RebuildIndex(int index) { return RebuildIndexFrom(index, nullptr); }

StoreStatus Store::RebuildIndexFrom(int index, const uint8_t* records) {
  if (StoreStatus st = BeginRebuild(index); st != kStatusOk) return st;
  IndexBuild build(index);
  if (StoreStatus st = BuildIndex(build, records); st != kStatusOk) return st;
  return FinishRebuild(index, build);
}

StoreStatus Store::RebuildAllIndexes() {
  LastError.clear();
  IndexesValid = 0;
  const std::array<int, kIndexCount> order = IndexOrder();
  StoreStatus st = kStatusOk;
  // Both builds read the records through the data file's mapping where it holds them all.
  const uint8_t* records = data_ ? data_->MappedRecords(TotalCount) : nullptr;
  for (int i : order)
    if ((st = RebuildIndexFrom(i, records)) != kStatusOk) break;
  if (st != kStatusOk) {
    // An index cut short names no record reliably: nothing is current until a rebuild
    // succeeds.
    ActiveCount = 0;
    return st == kStatusInterrupted ? st : kStatusIoError;
  }
  IndexesValid = 1;
  return kStatusOk;
}

}  // namespace zantp::store
