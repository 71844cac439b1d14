// Record updates: append, update and delete, each keeping ZANTP.DTA, both indexes and the
// counts in step. The data file's change is made durable first (its record in the change
// journal, synced, then written in place), then the index entries follow and the changed
// pages are written. A failure returns kStatusIoError and leaves the data file as it was
// before the call; when an index may be incomplete IndexesValid is cleared, so the next start asks for
// a reindex.
#include <cstring>
#include <string>

#include "store/internal/data_file.h"
#include "store/internal/journal.h"
#include "store/store.h"

namespace zantp::store {
namespace {

// The key field of an index: field 2 for "last", field 1 for "first".
int KeyField(int index) { return index == 0 ? 2 : 1; }

bool KeyChanged(const DataRecord& work, const DataRecord& current, int index) {
  int n = KeyField(index);
  return std::strcmp(work.Field(n), current.Field(n)) != 0;
}

}  // namespace

std::array<IndexPosition, kIndexCount> Store::SavedPositions() const {
  std::array<IndexPosition, kIndexCount> saved;
  for (int i = 0; i < kIndexCount; ++i) saved[i] = Indexes[i].position;
  return saved;
}

void Store::RestorePositions(const std::array<IndexPosition, kIndexCount>& saved) {
  for (int i = 0; i < kIndexCount; ++i) Indexes[i].position = saved[i];
}

std::array<int, kIndexCount> Store::IndexOrder() const {
  std::array<int, kIndexCount> order{};
  int k = 0;
  for (int i = 0; i < kIndexCount; ++i)
    if (i != CurrentIndex) order[k++] = i;
  order[k] = CurrentIndex;
  return order;
}

bool Store::RestoreRecord(RecNo recNo, const DataRecord& old) {
  JournalWrite how;
  if (WriteThroughJournal(old, recNo, &how) == kStatusOk) return true;
  if (!how.inPlace) return false;
  // The entry is durable but the data file may not hold it: the journal is written into the
  // data file again before it goes, and the next start replays it if this run cannot.
  journalAhead_ = true;
  return true;
}

StoreStatus Store::TruncateDataFile(RecNo records) {
  // What the journal holds is made durable first; its entry for the record being cut off
  // must not come back at the next start, so the journal goes once the cut is durable.
  const bool synced = SyncData() == kStatusOk;
  // The data file's own handle maps the file; cutting through a separate handle and
  // reopening afterwards keeps the mapping from showing records that are gone.
  CloseDataFile();
  std::string path = Path(kDataFileName);
  std::unique_ptr<platform::File> file;
  platform::Status s = fs_.Open(path, &file);
  if (s.ok()) s = file->Truncate(static_cast<uint64_t>(records) * kRecordSize);
  if (s.ok()) s = file->Sync();
  file.reset();
  if (s.ok() && synced && journal_ && journal_->exists()) s = journal_->Remove();
  StoreStatus reopened = OpenDataFile(false);
  if (!s.ok()) {
    LastError = s.message();
    return kStatusIoError;
  }
  if (reopened != kStatusOk) {
    if (LastError.empty()) LastError = "cannot open " + path;
    return kStatusIoError;
  }
  return kStatusOk;
}

StoreStatus Store::CheckCurrentRecNo() {
  // A damaged index can name a record beyond the end; writing there would grow the file
  // by records of zeros.
  if (CurrentRecNo >= 0 && CurrentRecNo < TotalCount) return kStatusOk;
  return Fail("record " + std::to_string(CurrentRecNo) + ", named by an index, lies outside " + Path(kDataFileName) +
              " of " + std::to_string(TotalCount) + " records");
}

StoreStatus Store::LocateCurrentEntry(int index, IndexPosition& position, bool* found) {
  *found = false;
  // In the current index the position already names the current record's entry; it is
  // checked all the same, because marking a wrong entry would hide another record.
  if (index == CurrentIndex) {
    StoreStatus st = kStatusOk;
    const PageImage* page = position.page > 0 ? PeekPage(index, position.page, &st) : nullptr;
    if (st != kStatusOk) return st;
    int entrySize = kIndexShapes[index].entrySize;
    if (page && page->IsLeaf() && position.slot >= 0 && position.slot < page->Count()) {
      const uint8_t* e = page->Entry(entrySize, position.slot);
      if (EntryRecNo(e) == CurrentRecNo && EntryDeleted(e) == 0) {
        *found = true;
        return kStatusOk;
      }
    }
  }
  IndexPosition p = position;
  StoreStatus st = FindByRecNo(index, CurrentRecNo, p);
  if (st == kStatusOk) {
    position = p;
    *found = true;
    return kStatusOk;
  }
  if (st == kStatusIoError) return st;
  return kStatusOk;
}

void Store::WithdrawEntries(RecNo recNo) {
  for (int i = 0; i < kIndexCount; ++i) {
    IndexPosition at;
    if (Locate(i, WorkRecord, true, recNo, nullptr, at) != kStatusOk) continue;
    StoreStatus st = kStatusOk;
    PageImage* page = EditPage(i, at.page, &st);
    const int count = page == nullptr ? 0 : page->Count();
    if (at.slot < 0 || at.slot >= count) continue;
    const int es = kIndexShapes[i].entrySize;
    if (count == 1) {
      // The only entry of its leaf (the first record of a new index): flagged, since a
      // leaf without entries has no place in the tree; the reindex that the next start
      // asks for takes it out.
      SetEntryDeleted(page->Entry(es, at.slot), 1);
      continue;
    }
    // Taken out of its leaf: an entry of a record that is not in the data file would be
    // damage, even flagged deleted. The keys left stay within their separators.
    std::memmove(page->Entry(es, at.slot), page->Entry(es, at.slot + 1), static_cast<size_t>((count - at.slot - 1) * es));
    std::memset(page->Entry(es, count - 1), 0, static_cast<size_t>(es));
    page->SetCount(static_cast<int16_t>(count - 1));
  }
}

void Store::RelocatePositions(RecNo recNo) {
  if (ActiveCount <= 0) return;
  for (int i = 0; i < kIndexCount; ++i) {
    IndexPosition at;
    if (Locate(i, CurrentRecord, true, recNo, nullptr, at) == kStatusOk) Indexes[i].position = at;
  }
}

StoreStatus Store::AppendRecord() {
  LastError.clear();
  FailedChangeMayApply = false;
  const int16_t validBefore = IndexesValid;
  // The record of an append that failed and could not be cut off: cut it now, or the new
  // record would follow it.
  if (cutOwed_ >= 0) {
    if (TruncateDataFile(cutOwed_) != kStatusOk) {
      TotalCount = cutOwed_;
      return kStatusIoError;
    }
    cutOwed_ = -1;
  }
  WorkRecord.SetDeletedFlag(0);
  const RecNo recNo = TotalCount;
  const RecNo recNoBefore = CurrentRecNo;
  const auto positionsBefore = SavedPositions();
  JournalWrite how;
  if (WriteThroughJournal(WorkRecord, recNo, &how) != kStatusOk) {
    std::string why = LastError.empty() ? "cannot write " + Path(kDataFileName) : LastError;
    // A torn write may have left part of a record at the end: cut it off again, and the
    // journal's entry for it with it.
    FailedChangeMayApply = how.inPlace ? !TakeBackAppend(recNo) : how.entryLeft;
    LastError = why;
    IndexesValid = validBefore;  // no index was touched
    return kStatusIoError;
  }
  CurrentRecNo = recNo;
  TotalCount = recNo + 1;

  bool ok = true;
  for (int i : IndexOrder()) ok = InsertKey(i, CurrentRecNo, Indexes[i].position) == kStatusOk && ok;
  ok = FlushPages(false) == kStatusOk && ok;
  if (!ok) {
    std::string why = LastError.empty() ? "cannot write the index files" : LastError;
    // Take the record back out, so that a failed save is not half there: its entries too,
    // or a retry, which appends at the same RecNo, would be listed twice.
    WithdrawEntries(recNo);
    FailedChangeMayApply = !TakeBackAppend(recNo);
    CurrentRecNo = recNoBefore;
    RestorePositions(positionsBefore);
    // A split may have moved the current record's entries since the positions were taken.
    RelocatePositions(recNoBefore);
    LastError = why;
    IndexesValid = 0;
    return kStatusIoError;
  }
  ActiveCount += 1;
  CurrentRecord = WorkRecord;
  return kStatusOk;
}

bool Store::TakeBackAppend(RecNo recNo) {
  const bool cancelled = !journal_ || journal_->Cancel().ok();
  const bool cut = TruncateDataFile(recNo) == kStatusOk;
  if (!cut) {
    // The record may still be at the end of the data file: the store counts it out, so that
    // the next append writes over it, and the cut is tried again.
    cutOwed_ = recNo;
    TotalCount = recNo;
  }
  // The cut removes the journal, once the data file is synced; otherwise its entry stays
  // unless it was blanked.
  return cut && (cancelled || !journal_ || !journal_->exists());
}

StoreStatus Store::AppendRecords(const uint8_t* records, size_t n) {
  LastError.clear();
  if (readOnly_) return Fail(Path(kDataFileName) + ": the address book is open for reading only");
  if (!data_) return Fail(Path(kDataFileName) + " is not open");
  if (n > static_cast<size_t>(INT32_MAX - TotalCount))
    return Fail(Path(kDataFileName) + " cannot hold " + std::to_string(n) + " more records");
  // These records bypass the journal: what it holds must be in the data file before them.
  if (RetireJournal() != kStatusOk) return kStatusIoError;
  const RecNo at = TotalCount;
  if (platform::Status s = data_->WriteRecords(at, records, n); !s.ok()) {
    const int16_t validBefore = IndexesValid;
    const std::string why = s.message();
    // A part of the records may have reached the file: cut it off again.
    const bool cut = TruncateDataFile(at) == kStatusOk;
    LastError = why;
    IndexesValid = cut ? validBefore : 0;
    return kStatusIoError;
  }
  TotalCount = at + static_cast<RecNo>(n);
  // The indexes name none of them until the rebuild.
  IndexesValid = 0;
  return kStatusOk;
}

StoreStatus Store::TakeBackAppends(RecNo count, int16_t validBefore) {
  LastError.clear();
  if (readOnly_) return Fail(Path(kDataFileName) + ": the address book is open for reading only");
  if (!data_) return Fail(Path(kDataFileName) + " is not open");
  if (count < 0 || count > TotalCount) return Fail(Path(kDataFileName) + " holds fewer records than are to be kept");
  if (TruncateDataFile(count) != kStatusOk) {
    IndexesValid = 0;
    return kStatusIoError;
  }
  IndexesValid = validBefore;
  return kStatusOk;
}

StoreStatus Store::OverwriteCurrent(const DataRecord& old) {
  const int16_t validBefore = IndexesValid;
  JournalWrite how;
  if (WriteThroughJournal(WorkRecord, CurrentRecNo, &how) == kStatusOk) return kStatusOk;
  std::string why = LastError.empty() ? "cannot write " + Path(kDataFileName) : LastError;
  // Nothing reached the data file and the journal holds no entry: the book is as it was.
  if (how.inPlace || how.entryLeft) FailedChangeMayApply = !RestoreRecord(CurrentRecNo, old);
  LastError = why;
  IndexesValid = validBefore;  // no index was touched
  return kStatusIoError;
}

StoreStatus Store::RetireCurrentEntry(int index, bool* marked) {
  *marked = false;
  IndexPosition& pos = Indexes[index].position;
  bool found = false;
  if (StoreStatus st = LocateCurrentEntry(index, pos, &found); st != kStatusOk) return st;
  // An entry that cannot be found means a damaged index: leave it alone rather than flag
  // another record's entry, and let the next start ask for a reindex.
  if (!found) {
    IndexesValid = 0;
    return kStatusOk;
  }
  if (MarkEntryDeleted(index, pos) != kStatusOk) return kStatusIoError;
  *marked = true;
  return kStatusOk;
}

void Store::RestoreEntries(const DataRecord& old) {
  const DataRecord attempted = WorkRecord;
  for (int i = 0; i < kIndexCount; ++i) {
    IndexPosition at;
    if (KeyChanged(attempted, old, i) && Locate(i, attempted, true, CurrentRecNo, nullptr, at) == kStatusOk)
      MarkEntryDeleted(i, at);
    at = IndexPosition{};
    if (Locate(i, old, true, CurrentRecNo, nullptr, at) != kStatusNotFound) continue;
    // Its entry was flagged deleted before the change failed: the record gets one again,
    // and the index's position names it.
    WorkRecord = old;
    WorkRecord.SetDeletedFlag(0);
    InsertKey(i, CurrentRecNo, Indexes[i].position);
    WorkRecord = attempted;
  }
}

StoreStatus Store::UndoChange(StoreStatus failed, const DataRecord& old,
                              const std::array<IndexPosition, kIndexCount>& positions) {
  std::string why = LastError.empty() ? "cannot write the index files" : LastError;
  FailedChangeMayApply = !RestoreRecord(CurrentRecNo, old);
  RestorePositions(positions);
  // The indexes too name the record by what it holds again, so that it stays in the order
  // under its old keys, once.
  RestoreEntries(old);
  RelocatePositions(CurrentRecNo);
  LastError = why;
  IndexesValid = 0;
  return failed;
}

StoreStatus Store::UpdateRecord() {
  LastError.clear();
  FailedChangeMayApply = false;
  // Without a current record CurrentRecNo names no record of the form: writing there
  // would overwrite whatever record has that number.
  if (ActiveCount <= 0) return kStatusEmpty;
  if (StoreStatus st = CheckCurrentRecNo(); st != kStatusOk) return st;
  const DataRecord old = CurrentRecord;
  const auto positionsBefore = SavedPositions();
  if (StoreStatus st = OverwriteCurrent(old); st != kStatusOk) return st;
  WorkRecord.SetDeletedFlag(0);

  StoreStatus failed = kStatusOk;
  for (int i : IndexOrder()) {
    if (!KeyChanged(WorkRecord, CurrentRecord, i)) continue;
    bool marked = false;
    failed = RetireCurrentEntry(i, &marked);
    if (failed == kStatusOk && marked && InsertKey(i, CurrentRecNo, Indexes[i].position) != kStatusOk)
      failed = kStatusIoError;
    if (failed != kStatusOk) break;
  }
  if (FlushPages(false) != kStatusOk) failed = kStatusIoError;
  if (failed != kStatusOk) return UndoChange(failed, old, positionsBefore);
  CurrentRecord = WorkRecord;
  return kStatusOk;
}

StoreStatus Store::DeleteRecord() {
  LastError.clear();
  FailedChangeMayApply = false;
  if (ActiveCount <= 0) return kStatusEmpty;
  if (StoreStatus st = CheckCurrentRecNo(); st != kStatusOk) return st;
  const DataRecord old = CurrentRecord;
  const auto positionsBefore = SavedPositions();
  WorkRecord.SetDeletedFlag(1);
  if (StoreStatus st = OverwriteCurrent(old); st != kStatusOk) return st;

  StoreStatus failed = kStatusOk;
  for (int i : IndexOrder()) {
    bool marked = false;
    failed = RetireCurrentEntry(i, &marked);
    if (failed != kStatusOk) break;
  }
  if (failed == kStatusOk) {
    // The deleted count lives in page 0 of "last"; its ValidFlag stays 0 while running.
    if (ReadPage(0, 0, PageBuffer) != kStatusOk) {
      failed = kStatusIoError;
    } else {
      PageBuffer.SetStoredDeletedCount(DeletedCount + 1);
      if (WritePage(0, 0, PageBuffer) != kStatusOk) failed = kStatusIoError;
    }
  }
  if (FlushPages(false) != kStatusOk) failed = kStatusIoError;
  if (failed != kStatusOk) return UndoChange(failed, old, positionsBefore);
  DeletedCount += 1;
  ActiveCount -= 1;
  if (ActiveCount <= 0) return kStatusEmpty;

  IndexPosition& pos = Indexes[CurrentIndex].position;
  StoreStatus r = NextEntry(CurrentIndex, CurrentRecNo, pos);
  if (r == kStatusBeyondBottom) return PrevEntry(CurrentIndex, CurrentRecNo, pos);
  return r;
}

}  // namespace zantp::store
