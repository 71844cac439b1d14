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
// the book between the rename and the end of the pack. The current index is built beside
// the copy, from the old file's records in their packed order, and written after the
// rename, as a rebuild then would: a pack stopped or failing before the rename leaves
// nothing of it.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "store/internal/data_file.h"
#include "store/internal/index_builder.h"
#include "store/record_scan.h"
#include "store/store.h"

namespace zantp::store {
namespace {

// Records per write of the packed file: 4096 records are 272 memory pages (1,088 KiB), so
// every write but the last covers whole pages of the file. Against 128 records a write
// (34 KiB, 7,000 writes for 900,000 records, each ending inside a page), the copy of a
// 1,000,000-record book takes 0.05-0.07 s instead of 0.11-0.15 s and its sync 0.03 s instead
// of 0.06 s.
constexpr int kCopyRecords = 4096;
// Below this many records the thread of the build beside the copy costs more than it saves.
constexpr RecNo kRecordsForEarlyBuild = 20000;
// The rebuild's counter: every 50 keys, in column 70.
constexpr int kCounterEvery = 50;
constexpr int kCounterColumn = 70;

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
  return RecordScan(*this).ForEachRun([&](RecNo first, const uint8_t* records, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      std::memcpy(record.bytes.data(), records + i * kRecordSize, kRecordSize);
      if (!visit(first + static_cast<RecNo>(i), record)) return false;
    }
    return true;
  });
}

void Store::RemoveStalePackFile() {
  // Left by a pack that did not reach its rename: the data file beside it is the whole one.
  fs_.Remove(Path(kPackFileName));
}

StoreStatus Store::CompactDataFile(const std::vector<RecNo>& source) {
  if (readOnly_) return Fail(Path(kDataFileName) + ": the address book is open for reading only");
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

StoreStatus Store::PackAndRebuild(const std::vector<RecNo>& source) {
  if (readOnly_) return Fail(Path(kDataFileName) + ": the address book is open for reading only");
  // The packed file replaces the data file whole: the journal's changes must be in it.
  if (RetireJournal() != kStatusOk) return kStatusIoError;
  const std::array<int, kIndexCount> order = IndexOrder();
  const RecNo packed = static_cast<RecNo>(source.size());
  // The index that a rebuild builds last (the current one) is built on a thread of its own
  // while this one writes, syncs and renames the packed file, from the records of the old
  // file in their packed order: the keys it inserts, and so its pages, are those of the
  // packed file's records one by one. The old records are read through a view of their own,
  // which outlives the data file's handle at the rename. After the rename this thread
  // builds the other index from the packed file, and then waits for that one's end. The
  // thread buys 22% at 100,000 records (the benchmark's "pack 10% deleted", median of six
  // pairs: 0.035 s with it, 0.045 s with both indexes built on this thread after the
  // rename) and 25-40% at 1,000,000 (0.28-0.36 s against 0.44-0.47 s).
  std::unique_ptr<platform::FileMapping> oldRecords;
  if (packed >= kRecordsForEarlyBuild) {
    std::unique_ptr<platform::File> file;
    const uint64_t length = static_cast<uint64_t>(TotalCount) * kRecordSize;
    if (!fs_.OpenReadOnly(Path(kDataFileName), &file).ok() || !file->Map(length, &oldRecords).ok() ||
        oldRecords->size() < length)
      oldRecords.reset();
  }
  if (!oldRecords) {
    if (StoreStatus st = CompactDataFile(source); st != kStatusOk) return st;
    return RebuildAllIndexes();
  }

  IndexBuild last(order[1]);
  std::atomic<RecNo> lastDone{0};
  std::atomic<bool> stop{false};
  bool lastFailed = false;  // no memory for its pages
  bool lastFaulted = false;  // a read of the old records met a page the file could not deliver
  bool lastEnded = false;
  std::mutex mutex;
  std::condition_variable ended;
  std::thread worker([&] {
    try {
      for (RecNo next = 0; next < packed && !stop.load(std::memory_order_relaxed); ++next) {
        const uint8_t* record = oldRecords->data() + static_cast<size_t>(source[static_cast<size_t>(next)]) * kRecordSize;
        if (GetI16(record + kDeletedFlagOffset) != 0) ++last.deleted;
        last.builder.Insert(record, next);
        last.lastRead = next;
        lastDone.store(next + 1, std::memory_order_relaxed);
      }
    } catch (const std::bad_alloc&) {
      lastFailed = true;
    }
    // Dropped here, beside this thread's build of the other index: once the rename has
    // taken the old file's name, the view is the last that holds it, and letting it go
    // frees the old file's pages in the kernel's cache (0.025 s at 1,000,000 records).
    lastFaulted = oldRecords->Faulted();
    oldRecords.reset();
    std::lock_guard<std::mutex> lock(mutex);
    lastEnded = true;
    ended.notify_one();
  });

  StoreStatus st = CompactDataFile(source);
  if (st != kStatusOk) {
    stop = true;
    worker.join();
    return st;
  }
  // From here on as RebuildAllIndexes, with the build of order[1] already under way.
  LastError.clear();
  IndexesValid = 0;
  st = RebuildIndexFrom(order[0], data_ ? data_->MappedRecords(TotalCount) : nullptr);
  if (st == kStatusOk) st = BeginRebuild(order[1]);
  // The progress of the other build, while it ends.
  for (RecNo shown = 0; st == kStatusOk;) {
    std::unique_lock<std::mutex> lock(mutex);
    if (ended.wait_for(lock, std::chrono::milliseconds(20), [&] { return lastEnded; })) break;
    lock.unlock();
    if (ui_.StopRequested()) {
      LastError = "the reindex was interrupted";
      st = kStatusInterrupted;
      break;
    }
    const RecNo done = lastDone.load(std::memory_order_relaxed) / kCounterEvery * kCounterEvery;
    if (done > shown) ui_.ShowCounter(kCounterColumn, shown = done);
  }
  stop = true;
  worker.join();
  if (st == kStatusOk && lastFailed) st = Fail("no memory for the pages of " + Path(Indexes[order[1]].fileName));
  if (st == kStatusOk && lastFaulted)
    st = Fail("cannot read " + Path(kDataFileName) +
              ": a part of it could not be read (the file was cut shorter while in use, or the disk failed)");
  if (st == kStatusOk) st = FinishRebuild(order[1], last);
  if (st != kStatusOk) {
    // As a rebuild that failed: nothing is current until one succeeds.
    IndexesValid = 0;
    ActiveCount = 0;
    return st == kStatusInterrupted ? st : kStatusIoError;
  }
  IndexesValid = 1;
  return kStatusOk;
}

StoreStatus Store::PackStore() {
  LastError.clear();
  if (TotalCount <= 0) return kStatusEmpty;
  // Worked out from the records themselves, in the one pass over them before the copy: a
  // damaged DeletedCount must not keep them in.
  std::vector<RecNo> source;
  if (StoreStatus st = PackedOrder(&source); st != kStatusOk) return st;
  const bool anyDeleted = source.size() < static_cast<size_t>(TotalCount);
  if (StoreStatus st = anyDeleted ? PackAndRebuild(source) : RebuildAllIndexes(); st != kStatusOk) return st;
  return FirstEntry(CurrentIndex, CurrentRecNo, Indexes[CurrentIndex].position);
}

}  // namespace zantp::store
