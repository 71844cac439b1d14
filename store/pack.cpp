// Pack: the deleted records leave the data file, then both indexes are rebuilt.
//
// The packed file is written beside the data file, as ZANTP.DTA.new, synced, and renamed
// over ZANTP.DTA, and the folder is synced: the old file stays whole until the one step that
// replaces it, so a pack cut short at any point leaves either the old data file or the
// packed one, each record once. The records take the places that filling each hole with the
// last live record gives (in-place packing's order), so the result is the same byte for
// byte. What a kill leaves, and how the next start deals with it:
//  - before the rename: the old data file and indexes, and maybe a part of ZANTP.DTA.new,
//    which OpenStore removes; ValidFlag reads 0, so the start reports the abnormal end and
//    a reindex gives every live record once;
//  - after the rename: the packed data file and the old indexes; ValidFlag reads 0 (or an
//    index file cut short by the rebuild is found bad and both are rebuilt at the start),
//    so again a reindex, from the packed file.
// The new file is locked before it takes the old one's place, so no other program can open
// the book between the rename and the end of the pack.
#include <algorithm>
#include <cstring>
#include <vector>

#include "store/internal/data_file.h"
#include "store/store.h"

namespace zantp::store {
namespace {

// Records per write of the packed file: 4096 records are 272 memory pages (1,088 KiB), so
// every write but the last covers whole pages of the file. Against 128 records a write
// (34 KiB, 7,000 writes for 900,000 records, each ending inside a page), the copy of a
// 1,000,000-record book takes 0.05-0.07 s instead of 0.11-0.15 s and its sync 0.03 s instead
// of 0.06 s.
constexpr int kCopyRecords = 4096;

}  // namespace

StoreStatus Store::PackedOrder(std::vector<RecNo>* source) {
  source->resize(static_cast<size_t>(TotalCount));
  for (RecNo n = 0; n < TotalCount; ++n) (*source)[static_cast<size_t>(n)] = n;
  // From the end: a deleted record's place gets the last live record, whose own place
  // goes; places after `last` hold only deleted records or records moved down.
  RecNo last = TotalCount - 1;
  for (RecNo n = last; n >= 0; --n) {
    const uint8_t* record = nullptr;
    if (StoreStatus st = LocateRecord(n, &record); st != kStatusOk) return st;
    if (record == nullptr) return Fail(Path(kDataFileName) + " ends before record " + std::to_string(n));
    if (GetI16(record + kDeletedFlagOffset) == 0) continue;
    if (n != last) (*source)[static_cast<size_t>(n)] = (*source)[static_cast<size_t>(last)];
    --last;
  }
  source->resize(static_cast<size_t>(last + 1));
  return CheckRecordReads();
}

StoreStatus Store::CountDeletedRecords(int32_t* deleted) {
  *deleted = 0;
  for (RecNo n = 0; n < TotalCount; ++n) {
    const uint8_t* record = nullptr;
    if (StoreStatus st = LocateRecord(n, &record); st != kStatusOk) return st;
    if (record == nullptr) return Fail(Path(kDataFileName) + " ends before record " + std::to_string(n));
    if (GetI16(record + kDeletedFlagOffset) != 0) ++*deleted;
  }
  return CheckRecordReads();
}

StoreStatus Store::ForEachDataRecord(const std::function<bool(RecNo, const DataRecord&)>& visit) {
  DataRecord record;
  return ForEachRecordRun([&](RecNo first, const uint8_t* records, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      std::memcpy(record.bytes.data(), records + i * kRecordSize, kRecordSize);
      if (!visit(first + static_cast<RecNo>(i), record)) return false;
    }
    return true;
  });
}

StoreStatus Store::ForEachRecordRun(const std::function<bool(RecNo, const uint8_t*, size_t)>& visit) {
  // Runs of at most this many records (about 1 MB), so that a scan's own work on a run
  // stays in the processor's caches.
  constexpr RecNo kRunRecords = 4096;
  for (RecNo n = 0; n < TotalCount;) {
    const uint8_t* first = nullptr;
    if (StoreStatus st = LocateRecord(n, &first); st != kStatusOk) return st;
    if (first == nullptr) return Fail(Path(kDataFileName) + " ends before record " + std::to_string(n));
    // The run goes on as far as the records lie one after another in memory: through the
    // mapping to the end of the run, through the block cache to the end of a block.
    const RecNo most = std::min(kRunRecords, TotalCount - n);
    RecNo count = 1;
    while (count < most && CachedRecord(n + count) == first + static_cast<size_t>(count) * kRecordSize) ++count;
    if (!visit(n, first, static_cast<size_t>(count))) break;
    n += count;
  }
  return CheckRecordReads();
}

StoreStatus Store::CopyRecord(RecNo recNo, DataRecord& target) {
  const uint8_t* bytes = nullptr;
  if (StoreStatus st = LocateRecord(recNo, &bytes); st != kStatusOk) return st;
  if (bytes == nullptr) return Fail(Path(kDataFileName) + " ends before record " + std::to_string(recNo));
  std::memcpy(target.bytes.data(), bytes, kRecordSize);
  return kStatusOk;
}

const uint8_t* Store::MappedRecords() { return data_ ? data_->MappedRecords(TotalCount) : nullptr; }

void Store::RemoveStalePackFile() {
  // Left by a pack that did not reach its rename: the data file beside it is the whole one.
  fs_.Remove(Path(kPackFileName));
}

StoreStatus Store::CompactDataFile() {
  // Worked out from the records themselves, in the one pass over them that the pack makes
  // before its copy: a damaged DeletedCount must not keep them in.
  std::vector<RecNo> source;
  if (StoreStatus st = PackedOrder(&source); st != kStatusOk) return st;
  if (source.size() == static_cast<size_t>(TotalCount)) return kStatusOk;  // nothing deleted
  if (readOnly_) return Fail(Path(kDataFileName) + ": the address book is open for reading only");
  // The packed file replaces the data file whole: the journal's changes must be in it.
  if (RetireJournal() != kStatusOk) return kStatusIoError;
  ui_.ClearMessageLine();
  ui_.ShowText(1, "Packing the data file...");

  const std::string packed = Path(kPackFileName);
  std::unique_ptr<platform::File> out;
  platform::Status s = fs_.Create(packed, &out);
  // Anything that goes wrong before the rename leaves the book as it was.
  const auto abandon = [&](StoreStatus st, std::string why) {
    out.reset();
    fs_.Remove(packed);
    LastError = std::move(why);
    return st;
  };
  if (!s.ok()) return abandon(kStatusIoError, s.message());
  std::vector<uint8_t> buffer(static_cast<size_t>(kCopyRecords) * kRecordSize);
  size_t held = 0;
  uint64_t offset = 0;
  for (size_t i = 0; i < source.size(); ++i) {
    if (ui_.StopRequested()) return abandon(kStatusInterrupted, "the pack was interrupted; the book is as it was");
    const uint8_t* record = nullptr;
    if (LocateRecord(source[i], &record) != kStatusOk || record == nullptr)
      return abandon(kStatusIoError, LastError.empty() ? "cannot read " + Path(kDataFileName) : LastError);
    std::copy_n(record, kRecordSize, buffer.data() + held * kRecordSize);
    if (++held == kCopyRecords || i + 1 == source.size()) {
      if (s = out->Write(offset, buffer.data(), held * kRecordSize); !s.ok()) return abandon(kStatusIoError, s.message());
      offset += held * kRecordSize;
      held = 0;
    }
  }
  if (CheckRecordReads() != kStatusOk) return abandon(kStatusIoError, LastError);
  if (s = out->Sync(); !s.ok()) return abandon(kStatusIoError, s.message());
  out.reset();
  std::unique_ptr<platform::FileLock> packedLock;
  if (s = fs_.Lock(packed, &packedLock); !s.ok()) return abandon(kStatusIoError, s.message());
  CloseDataFile();
  if (s = fs_.Rename(packed, Path(kDataFileName)); !s.ok()) {
    packedLock.reset();
    abandon(kStatusIoError, s.message());
    if (OpenDataFile(false) != kStatusOk) return kStatusIoError;
    LastError = s.message();
    return kStatusIoError;
  }
  // The packed file is the data file now, and its lock the book's.
  lock_ = std::move(packedLock);
  IndexesValid = 0;
  ActiveCount = 0;
  s = fs_.SyncFolder(FolderPath());
  if (OpenDataFile(false) != kStatusOk) return kStatusIoError;
  if (!s.ok()) return Fail(s.message());
  ActiveCount = TotalCount;  // the new file's length / 272
  DeletedCount = 0;
  return kStatusOk;
}

StoreStatus Store::PackStore() {
  LastError.clear();
  if (TotalCount <= 0) return kStatusEmpty;
  if (StoreStatus st = CompactDataFile(); st != kStatusOk) return st;
  if (StoreStatus st = RebuildAllIndexes(); st != kStatusOk) return st;
  return FirstEntry(CurrentIndex, CurrentRecNo, Indexes[CurrentIndex].position);
}

}  // namespace zantp::store
