// Reindex: a rebuild throws an index file away and inserts one entry per record of the data
// file (deleted records too, flagged), reading the file in batches of 50. It leaves
// IndexesValid cleared when it fails or is stopped (StoreUi::StopRequested).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "store/store.h"

namespace zantp::store {
namespace {

constexpr int kBatchSize = 50;
constexpr int kCounterColumn = 70;

struct BatchElement {
  uint16_t deleted;
  RecNo recNo;
  uint8_t key[27];
};

}  // namespace

StoreStatus Store::RebuildIndex(int index) {
  const IndexShape& shape = kIndexShapes[index];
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

  if (RecreateIndexFile(index) != kStatusOk) return Fail(LastError.empty() ? "cannot create " + Path(def.fileName) : LastError);
  PageImage header;  // root 0, DeletedCount 0, ValidFlag 0
  if (WritePage(index, 0, header) != kStatusOk) return Fail(LastError.empty() ? "cannot write " + Path(def.fileName) : LastError);

  long keys = 0;
  int32_t deleted = 0;
  RecNo lastRead = 0;
  BatchElement batch[kBatchSize];
  DataRecord copy;
  for (RecNo next = 0; next < TotalCount;) {
    int filled = 0;
    while (filled < kBatchSize && next < TotalCount) {
      if (ReadRecord(next, WorkRecord, copy) != kStatusOk)
        return Fail(LastError.empty() ? "cannot read " + Path(kDataFileName) : LastError);
      BatchElement& b = batch[filled++];
      b.deleted = WorkRecord.DeletedFlag();
      b.recNo = next;
      std::memcpy(b.key, WorkRecord.bytes.data() + shape.keyOffset, static_cast<size_t>(shape.keyBytes));
      if (b.deleted != 0) ++deleted;
      lastRead = next++;
    }
    for (int k = 0; k < filled; ++k) {
      if (ui_.StopRequested()) {
        LastError = "the reindex was interrupted";
        IndexesValid = 0;
        return kStatusInterrupted;
      }
      const BatchElement& b = batch[k];
      ++keys;
      std::memcpy(WorkRecord.bytes.data() + shape.keyOffset, b.key, static_cast<size_t>(shape.keyBytes));
      WorkRecord.SetDeletedFlag(b.deleted);
      if (InsertKey(index, b.recNo, def.position) != kStatusOk)
        return Fail(LastError.empty() ? "cannot write " + Path(def.fileName) : LastError);
      if (keys % kBatchSize == 0) ui_.ShowCounter(kCounterColumn, keys);
    }
  }
  // From an empty data file no record is read; record 0 is then the current one, which
  // nothing uses while ActiveCount is 0.
  if (index == CurrentIndex) CurrentRecNo = lastRead;

  if (index == 0) {
    if (ReadPage(0, 0, PageBuffer) != kStatusOk) return Fail(LastError.empty() ? "cannot read " + Path(def.fileName) : LastError);
    PageBuffer.SetStoredDeletedCount(deleted);
    if (WritePage(0, 0, PageBuffer) != kStatusOk) return Fail(LastError.empty() ? "cannot write " + Path(def.fileName) : LastError);
    DeletedCount = deleted;
    ActiveCount = TotalCount - DeletedCount;
  }
  ui_.ShowCounter(kCounterColumn, keys);
  if (FlushPages(false) != kStatusOk) return Fail(LastError.empty() ? "cannot write " + Path(def.fileName) : LastError);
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
