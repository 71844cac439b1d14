// Opening and closing the store, and the free-space check before a change.
//
// The abnormal-end detection rests on ValidFlag (offset 14 of page 0 of I1ZANTP.INX):
// OpenStore writes 0 there and syncs it before anything can change; only CloseStore
// writes IndexesValid there, after every index page has been written and synced. A run
// that ends any other way leaves 0, and the next OpenStore answers 3.
#include <cmath>

#include "store/store.h"

namespace zantp::store {

bool Store::IndexFileBad(int index) {
  if (OpenIndexFile(index) != kStatusOk || !indexFiles_[index]) return true;
  uint64_t length = 0;
  if (!indexFiles_[index]->Length(&length).ok()) return true;
  if (length < 2 * kPageSize || length % kPageSize != 0) return true;
  PageImage header;
  if (ReadPageFile(index, 0, header) != kStatusOk) return true;
  const int32_t root = header.Root();
  return root < 0 || static_cast<uint64_t>(root) >= length / kPageSize;
}

StoreStatus Store::SyncIndexFile(int index) {
  if (!indexFiles_[index]) return kStatusOk;
  platform::Status s = indexFiles_[index]->Sync();
  if (s.ok()) return kStatusOk;
  LastError = s.message();
  return kStatusIoError;
}

StoreStatus Store::OpenStore() {
  LastError.clear();
  IndexesValid = 0;
  ActiveCount = 0;
  DeletedCount = 0;

  // One program per address book: the lock is taken before any file is touched.
  if (!lock_) {
    platform::Status s = fs_.Lock(Path(kDataFileName), &lock_);
    if (!s.ok()) {
      lock_.reset();
      if (s.code() == platform::FileSystem::kLockedCode) {
        LastError = "The address book in this folder is already open.";
        return kStatusLocked;
      }
      LastError = s.message();
      return kStatusIoError;
    }
  }

  // A file shorter than one record is new: it is created empty and both indexes follow.
  bool dataNew = false;
  if (OpenDataFile(false) != kStatusOk || TotalCount <= 0) {
    CloseDataFile();
    if (OpenDataFile(true) != kStatusOk) {
      if (LastError.empty()) LastError = "cannot create " + Path(kDataFileName);
      lock_.reset();
      return kStatusIoError;
    }
    dataNew = true;
    TotalCount = 0;
  }
  LastError.clear();
  IndexesValid = dataNew ? 1 : 0;

  bool anyBad = false;
  int16_t valid = IndexesValid;
  for (int index : IndexOrder()) {
    IndexDef& def = Indexes[index];
    const bool bad = IndexFileBad(index);
    anyBad = anyBad || bad;
    if (dataNew || bad) {
      if (RebuildIndex(index) != kStatusOk) {
        lock_.reset();
        return kStatusIoError;
      }
    }
    if (ReadPage(index, 0, PageBuffer) != kStatusOk) {
      lock_.reset();
      return Fail(LastError.empty() ? "cannot read " + Path(def.fileName) : LastError);
    }
    def.root = PageBuffer.Root();
    def.lastPage = IndexPageCount(index) - 1;
    if (index != CurrentIndex) continue;

    if (!dataNew) {
      valid = bad ? 1 : (PageBuffer.ValidFlag() == 1 ? 1 : 0);
      DeletedCount = PageBuffer.StoredDeletedCount();
      // A stored count that no data file of this length can have: the header does not
      // belong to this data file, so the indexes cannot be trusted.
      if (DeletedCount < 0 || DeletedCount > TotalCount) {
        DeletedCount = 0;
        valid = 0;
      }
    }
    // From here until CloseStore the file says "not closed properly".
    PageBuffer.SetValidFlag(0);
    if (WritePageFile(index, 0, PageBuffer) != kStatusOk || WritePage(index, 0, PageBuffer) != kStatusOk ||
        SyncIndexFile(index) != kStatusOk) {
      lock_.reset();
      return Fail(LastError.empty() ? "cannot write " + Path(def.fileName) : LastError);
    }
  }
  IndexesValid = valid;

  if (IndexesValid == 0) {
    ActiveCount = 0;
    return kStatusAbnormalExit;
  }
  ActiveCount = TotalCount - DeletedCount;
  StoreStatus r = FirstEntry(CurrentIndex, CurrentRecNo, Indexes[CurrentIndex].position);
  if (!dataNew && anyBad) r = static_cast<StoreStatus>(r + kStatusRebuilt);
  return r;
}

StoreStatus Store::CloseStore() {
  // Nothing of ours is open (OpenStore failed or was refused the lock).
  if (!lock_) return kStatusOk;
  LastError.clear();
  bool ok = FlushPages(true) == kStatusOk;
  for (int i = 0; i < kIndexCount; ++i) ok = SyncIndexFile(i) == kStatusOk && ok;
  // Bulk work that deferred its syncs ends here at the latest.
  ok = SyncData() == kStatusOk && ok;
  CloseDataFile();
  indexFiles_[1].reset();

  // Only pages known to be on disk may be declared valid.
  const int16_t valid = ok ? IndexesValid : 0;
  bool headerOk = indexFiles_[0] && ReadPageFile(0, 0, PageBuffer) == kStatusOk;
  if (headerOk) {
    PageBuffer.SetStoredDeletedCount(DeletedCount);
    PageBuffer.SetValidFlag(valid);
    headerOk = WritePageFile(0, 0, PageBuffer) == kStatusOk && SyncIndexFile(0) == kStatusOk;
  }
  indexFiles_[0].reset();
  lock_.reset();
  if (!ok || !headerOk) {
    if (LastError.empty()) LastError = "cannot write " + Path(Indexes[0].fileName);
    return kStatusIoError;
  }
  return kStatusOk;
}

double Store::FreeDiskBytes() {
  double bytes = 0;
  // Free space that cannot be known is no reason to warn of a full disk.
  if (!fs_.FreeBytes(folder_.empty() ? "." : folder_, &bytes).ok()) return HUGE_VAL;
  return bytes;
}

StoreStatus Store::CheckDiskSpace() {
  float need = 0;
  for (const IndexDef& def : Indexes) {
    double pages = std::log((def.lastPage + 1) / 2.0) / std::log(def.maxKeys / 2.0) + 1;
    need = static_cast<float>(need + pages * kPageSize);
  }
  need = static_cast<float>(need + kRecordSize);
  return need > FreeDiskBytes() - 2048 ? kStatusNoSpace : kStatusOk;
}

}  // namespace zantp::store
