// Opening and closing the store, and the free-space check before a change.
//
// The abnormal-end detection rests on ValidFlag (offset 14 of page 0 of I1ZANTP.INX):
// OpenStore writes 0 there and syncs it before anything can change; only CloseStore
// writes IndexesValid there, after every index page has been written and synced. A run
// that ends any other way leaves 0, and the next OpenStore answers kStatusAbnormalExit.
//
// Only a missing data file, or one shorter than one record, is a new one; an index file
// that is missing, short, not a whole number of pages or whose root lies outside it is bad,
// and then both indexes are rebuilt (the validity of both is recorded in I1ZANTP.INX alone).
// Any other failure to open or read a file ends the open with kStatusIoError and touches
// no file.
#include <cmath>

#include "store/internal/journal.h"
#include "store/internal/index_file_state.h"
#include "store/internal/page_cache.h"
#include "store/store.h"

namespace zantp::store {

namespace {

// ValidFlag and DeletedCount live in page 0 of index "last".
constexpr int kHeaderIndex = 0;

}  // namespace

StoreStatus Store::ExamineIndexFile(int index, bool* bad, int16_t* validFlag) {
  *bad = true;
  if (validFlag != nullptr) *validFlag = -1;
  index_[index]->Close();
  // A missing file is bad; one that is there and cannot be opened is not ours to replace.
  if (!fs_.Exists(Path(Indexes[index].fileName))) return kStatusOk;
  if (OpenIndexFile(index) != kStatusOk) return kStatusIoError;
  uint64_t length = 0;
  if (platform::Status s = index_[index]->file->Length(&length); !s.ok()) return Fail(s.message());
  PageImage header;
  if (validFlag != nullptr && length >= kPageSize) {
    // Even a file that is rebuilt tells whether the run before ended properly.
    size_t got = 0;
    if (index_[index]->file->Read(0, header.bytes.data(), header.bytes.size(), &got).ok() && got == header.bytes.size())
      *validFlag = header.ValidFlag();
  }
  if (length < 2 * kPageSize || length % kPageSize != 0) return kStatusOk;
  if (ReadPageFile(index, 0, header) != kStatusOk) return kStatusIoError;
  const int32_t root = header.Root();
  *bad = root < 0 || root >= index_[index]->pages;
  return kStatusOk;
}

void Store::CloseFiles() {
  pageCache_->Clear();
  CloseDataFile();
  journal_.reset();
  for (auto& file : index_) file->Close();
  lock_.reset();
}

StoreStatus Store::Refuse(StoreStatus status) {
  CloseFiles();
  return status;
}

StoreStatus Store::LoadIndexHeaders(bool trustFlag) {
  for (int index : IndexOrder()) {
    IndexDef& def = Indexes[index];
    if (ReadPage(index, 0, PageBuffer) != kStatusOk)
      return Fail(LastError.empty() ? "cannot read " + Path(def.fileName) : LastError);
    def.root = PageBuffer.Root();
    def.lastPage = IndexPageCount(index) - 1;
  }
  if (ReadPage(kHeaderIndex, 0, PageBuffer) != kStatusOk) return kStatusIoError;
  IndexesValid = trustFlag ? (PageBuffer.ValidFlag() == 1 ? 1 : 0) : 1;
  DeletedCount = PageBuffer.StoredDeletedCount();
  // A stored count that no data file of this length can have: the header does not belong
  // to this data file, so the indexes cannot be trusted.
  if (DeletedCount < 0 || DeletedCount > TotalCount) {
    DeletedCount = 0;
    IndexesValid = 0;
  }
  return kStatusOk;
}

StoreStatus Store::BeginOpen(bool readOnly) {
  LastError.clear();
  IndexesValid = 0;
  IndexesRebuilt = false;
  Damage.clear();
  PreviousRunEndedBadly = false;
  ActiveCount = 0;
  DeletedCount = 0;
  readOnly_ = readOnly;
  cutOwed_ = -1;
  journalAhead_ = false;
  // The lock is taken before any file is touched: one writer, or any number of readers.
  if (lock_) return kStatusOk;
  return LockBook(fs_, folder_, readOnly, &lock_, &LastError);
}

StoreStatus Store::OpenStore() {
  if (StoreStatus st = BeginOpen(false); st != kStatusOk) return st;
  RemoveStalePackFile();
  // Changes that a run cut short may have torn in place: written again whole, before the
  // data file is measured.
  bool replayed = false;
  if (ReplayJournal(&replayed) != kStatusOk) return Refuse(kStatusIoError);

  // Only a missing data file or one shorter than one record is new; it is created empty
  // and both indexes follow.
  const std::string dataPath = Path(kDataFileName);
  std::unique_ptr<platform::File> file;
  platform::Status s = fs_.Open(dataPath, &file);
  if (!s.ok() && s.code() != platform::FileSystem::kNotFoundCode) return Refuse(Fail(s.message()));
  uint64_t dataLength = 0;
  if (s.ok() && !file->Length(&dataLength).ok()) dataLength = 0;
  if (s.ok() && AdoptDataFile(std::move(file)) != kStatusOk) return Refuse(kStatusIoError);
  const bool dataNew = TotalCount <= 0;
  if (dataNew && OpenDataFile(true) != kStatusOk) {
    if (LastError.empty()) LastError = "cannot create " + dataPath;
    return Refuse(kStatusIoError);
  }

  bool anyBad = false;
  int16_t flag = -1;
  for (int index = 0; index < kIndexCount; ++index) {
    bool bad = false;
    if (ExamineIndexFile(index, &bad, index == kHeaderIndex ? &flag : nullptr) != kStatusOk)
      return Refuse(kStatusIoError);
    if (bad && !dataNew) Damage.push_back(Path(Indexes[index].fileName) + " was missing or damaged and is built again");
    anyBad = anyBad || bad;
  }
  PreviousRunEndedBadly = replayed || flag == 0;
  if (dataNew || anyBad) {
    for (int index : IndexOrder())
      if (RebuildIndex(index) != kStatusOk) return Refuse(kStatusIoError);
    // The names of files just created must survive a power cut as well as their bytes.
    if (platform::Status synced = fs_.SyncFolder(FolderPath()); !synced.ok())
      return Refuse(Fail(synced.message()));
  }
  LastError.clear();
  // Indexes rebuilt from the data file just now match it, whatever the flag said.
  if (LoadIndexHeaders(!(dataNew || anyBad)) != kStatusOk) return Refuse(kStatusIoError);
  // Changes written again from a journal may be missing from the indexes.
  if (replayed && !(dataNew || anyBad)) IndexesValid = 0;
  if (!dataNew) CheckBookAtOpen(dataLength, !anyBad && !PreviousRunEndedBadly);

  // From here until CloseStore the file says "not closed properly".
  PageBuffer.SetValidFlag(0);
  if (WritePageFile(kHeaderIndex, 0, PageBuffer) != kStatusOk || WritePage(kHeaderIndex, 0, PageBuffer) != kStatusOk ||
      SyncIndexFile(kHeaderIndex) != kStatusOk)
    return Refuse(Fail(LastError.empty() ? "cannot write " + Path(Indexes[kHeaderIndex].fileName) : LastError));

  if (IndexesValid == 0) {
    ActiveCount = 0;
    return kStatusAbnormalExit;
  }
  ActiveCount = TotalCount - DeletedCount;
  StoreStatus r = FirstEntry(CurrentIndex, CurrentRecNo, Indexes[CurrentIndex].position);
  if (r == kStatusIoError) return DistrustIndexes();
  IndexesRebuilt = !dataNew && anyBad;
  return r;
}

StoreStatus Store::DistrustIndexes() {
  // The first record cannot be reached (LastError says why): the book is open, as after an
  // abnormal end, so that a reindex can put it right; what is wrong is said, not an abnormal
  // end that did not happen.
  if (!PreviousRunEndedBadly && !LastError.empty()) Damage.push_back(LastError);
  IndexesValid = 0;
  ActiveCount = 0;
  return kStatusAbnormalExit;
}

StoreStatus Store::OpenStoreForReading() {
  if (StoreStatus st = BeginOpen(true); st != kStatusOk) return st;
  if (OpenDataFile(false) != kStatusOk) return Refuse(kStatusIoError);
  // A journal's changes may be missing from the data file (or torn there) until a start of
  // the program writes them; a reader cannot.
  size_t pending = 0;
  if (PendingJournalChanges(&pending) != kStatusOk) return Refuse(kStatusIoError);
  if (pending > 0) {
    PreviousRunEndedBadly = true;
    LastError = Path(kJournalFileName) + " holds " + std::to_string(pending) +
                (pending == 1 ? " change" : " changes") + " that the next start of the program writes into " +
                Path(kDataFileName);
    Damage.push_back(LastError);
    return DistrustIndexes();
  }
  // Nothing can be rebuilt here: an index file that OpenStore would rebuild leaves the book
  // open as after an abnormal end (kStatusAbnormalExit), LastError saying which file.
  bool anyBad = false;
  for (int index = 0; index < kIndexCount; ++index) {
    bool bad = false;
    if (ExamineIndexFile(index, &bad) != kStatusOk) return Refuse(kStatusIoError);
    if (bad && !anyBad) LastError = Path(Indexes[index].fileName) + " is missing or damaged";
    anyBad = anyBad || bad;
  }
  if (TotalCount <= 0) {
    // A data file without a whole record is an empty book, unless its indexes hold entries.
    if (!anyBad && LoadIndexHeaders(false) != kStatusOk) return Refuse(kStatusIoError);
    for (int index = 0; index < kIndexCount && !anyBad; ++index) {
      if (Indexes[index].root > 0) {
        LastError = Path(Indexes[index].fileName) + " holds entries, but " + Path(kDataFileName) + " no record";
        return DistrustIndexes();
      }
    }
    IndexesValid = 1;
    return kStatusEmpty;
  }
  if (anyBad) return DistrustIndexes();
  if (LoadIndexHeaders(true) != kStatusOk) return Refuse(kStatusIoError);
  if (IndexesValid == 0) {
    PreviousRunEndedBadly = PageBuffer.ValidFlag() != 1;
    if (!PreviousRunEndedBadly)
      Damage.push_back(Path(Indexes[0].fileName) + " counts " + std::to_string(PageBuffer.StoredDeletedCount()) +
                       " deleted records, " + Path(kDataFileName) + " holds " + std::to_string(TotalCount));
    return kStatusAbnormalExit;
  }
  ActiveCount = TotalCount - DeletedCount;
  StoreStatus r = FirstEntry(CurrentIndex, CurrentRecNo, Indexes[CurrentIndex].position);
  return r == kStatusIoError ? DistrustIndexes() : r;
}

StoreStatus Store::CloseStore() {
  // Nothing of ours is open (OpenStore failed or was refused the lock).
  if (!lock_) return kStatusOk;
  if (readOnly_) {
    // Nothing was written, so there is nothing to make durable or to declare valid.
    CloseFiles();
    readOnly_ = false;
    return kStatusOk;
  }
  LastError.clear();
  bool ok = true;
  // What a failed change could not take back at once is tried again now.
  if (cutOwed_ >= 0) {
    ok = TruncateDataFile(cutOwed_) == kStatusOk;
    if (ok) cutOwed_ = -1;
  }
  if (journalAhead_) ok = RewriteFromJournal() == kStatusOk && ok;
  ok = FlushPages(true) == kStatusOk && ok;
  for (int i = 0; i < kIndexCount; ++i) ok = SyncIndexFile(i) == kStatusOk && ok;
  // Records appended in bulk (AppendRecords) are durable here at the latest; then the
  // journal's changes are all durable in the data file, and the journal goes.
  const bool dataSynced = SyncData() == kStatusOk;
  ok = dataSynced && ok;
  if (dataSynced && !journalAhead_ && journal_ && journal_->exists()) {
    if (platform::Status s = journal_->Remove(); !s.ok()) {
      Fail(s.message());
      ok = false;
    }
  }
  // The first failure is the cause; what fails after it only follows from it.
  const std::string cause = LastError;
  CloseDataFile();
  index_[1]->file.reset();

  // Only pages known to be on disk may be declared valid.
  const int16_t valid = ok ? IndexesValid : 0;
  bool headerOk = index_[kHeaderIndex]->file && ReadPageFile(kHeaderIndex, 0, PageBuffer) == kStatusOk;
  if (headerOk) {
    PageBuffer.SetStoredDeletedCount(DeletedCount);
    PageBuffer.SetValidFlag(valid);
    headerOk = WritePageFile(kHeaderIndex, 0, PageBuffer) == kStatusOk && SyncIndexFile(kHeaderIndex) == kStatusOk;
  }
  CloseFiles();
  if (!ok || !headerOk) {
    if (!cause.empty()) LastError = cause;
    if (LastError.empty()) LastError = "cannot write " + Path(Indexes[kHeaderIndex].fileName);
    return kStatusIoError;
  }
  return kStatusOk;
}

double Store::FreeDiskBytes() {
  double bytes = 0;
  // Free space that cannot be known is no reason to warn of a full disk.
  if (!fs_.FreeBytes(FolderPath(), &bytes).ok()) return HUGE_VAL;
  return bytes;
}

StoreStatus Store::CheckDiskSpace() {
  float need = 0;
  for (const IndexDef& def : Indexes) {
    double pages = std::log((def.lastPage + 1) / 2.0) / std::log(def.maxKeys / 2.0) + 1;
    need = static_cast<float>(need + pages * kPageSize);
  }
  need = static_cast<float>(need + kRecordSize);
  // The first change after an open creates the change journal whole, every slot written:
  // a save needs that room too, or the disk's first sign of filling is a failed save.
  if (!journal_ || !journal_->exists()) need += static_cast<float>(Journal::kSlots * Journal::kSlotSize);
  return need > FreeDiskBytes() - 2048 ? kStatusNoSpace : kStatusOk;
}

}  // namespace zantp::store
