// Reindex and pack. A rebuild throws an index file away and inserts one entry per record
// of the data file (deleted records too, flagged), reading the file in batches of 50. A
// pack moves live records from the end of the file into the places of deleted ones, cuts
// the file and rebuilds both indexes. Either leaves IndexesValid cleared when it fails.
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
    if (RebuildIndex(i) != kStatusOk) {
      // An index cut short names no record reliably: nothing is current until a rebuild
      // succeeds.
      ActiveCount = 0;
      return kStatusIoError;
    }
  }
  IndexesValid = 1;
  return kStatusOk;
}

StoreStatus Store::CompactDataFile() {
  ui_.ClearMessageLine();
  ui_.ShowText(1, "Packing the data file...");
  const int16_t validBefore = IndexesValid;
  const RecNo totalBefore = TotalCount;
  DataRecord copy, moved;
  std::vector<RecNo> filled;  // places of deleted records that now hold a moved record
  RecNo movingTo = -1;        // the place whose write failed during a move
  RecNo last = TotalCount - 1;
  bool ok = true;
  for (RecNo n = last; n >= 0 && ok; --n) {
    ok = ReadRecord(n, WorkRecord, copy) == kStatusOk;
    if (!ok || WorkRecord.DeletedFlag() == 0) continue;
    if (n != last) {
      ok = ReadRecord(last, moved, copy) == kStatusOk;
      if (!ok) break;
      if (WriteRecord(moved, n) != kStatusOk) {
        ok = false;
        movingTo = n;
        break;
      }
      filled.push_back(n);
    }
    --last;
  }
  // The moved records must be on disk before the file is cut below their old places:
  // an interruption can then leave a record twice, never lose one.
  if (ok && SyncData() == kStatusOk && TruncateDataFile(last + 1) == kStatusOk) return kStatusOk;

  LastError = LastError.empty() ? "cannot write " + Path(kDataFileName) : LastError;
  const std::string why = LastError;
  // A failed write may still have put the whole record there (torn after its last byte):
  // then the move is done; a partial copy that reads live is flagged again if possible.
  if (movingTo >= 0) {
    DataRecord back;
    if (ReadRecord(movingTo, back, copy) == kStatusOk && back.DeletedFlag() == 0) {
      if (back == moved) {
        filled.push_back(movingTo);
        --last;
      } else {
        back.SetDeletedFlag(1);
        WriteRecord(back, movingTo);
      }
    }
  }
  if (filled.empty()) {
    // No live record has moved, so the indexes still hold; at most deleted records at the
    // end of the file were cut off.
    if (TotalCount < totalBefore) DeletedCount = std::max(0, DeletedCount - (totalBefore - TotalCount));
    LastError = why;
    IndexesValid = validBefore;
    return kStatusIoError;
  }
  // Every place after last now holds a deleted record or the old copy of a moved one.
  // Cutting there needs no disk space and leaves each record once, under numbers the
  // indexes do not know yet: nothing is current until a reindex, as after an abnormal end.
  if (TotalCount != last + 1) SyncData();  // best effort: the moved copies before the cut
  if (TotalCount == last + 1 || TruncateDataFile(last + 1) == kStatusOk || TotalCount == last + 1) {
    DeletedCount = std::max(0, DeletedCount - (totalBefore - TotalCount));
    ActiveCount = 0;
    LastError = why;
    IndexesValid = 0;
    return kStatusIoError;
  }
  // The file cannot be cut: flag the filled places deleted again instead, so that the
  // moved records stay at their old places, where the indexes have them.
  bool undone = true;
  for (RecNo n : filled) {
    undone = ReadRecord(n, WorkRecord, copy) == kStatusOk && undone;
    WorkRecord.SetDeletedFlag(1);
    undone = WriteRecord(WorkRecord, n) == kStatusOk && undone;
  }
  undone = SyncData() == kStatusOk && undone;
  LastError = why;
  IndexesValid = undone ? validBefore : 0;
  if (!undone) ActiveCount = 0;
  return kStatusIoError;
}

StoreStatus Store::PackStore() {
  LastError.clear();
  if (TotalCount <= 0) return kStatusEmpty;
  if (DeletedCount > 0) {
    if (CompactDataFile() != kStatusOk) return kStatusIoError;
    ActiveCount = TotalCount;  // the reopened file's length / 272
    DeletedCount = 0;
  }
  if (RebuildAllIndexes() != kStatusOk) return kStatusIoError;
  return FirstEntry(CurrentIndex, CurrentRecNo, Indexes[CurrentIndex].position);
}

}  // namespace zantp::store
