#include "store/record_scan.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "store/internal/data_file.h"

namespace zantp::store {

StoreStatus RecordScan::ForEachRun(const std::function<bool(RecNo, const uint8_t*, size_t)>& visit) {
  Store& s = store_;
  // Runs of at most this many records (about 1 MB), so that a scan's own work on a run
  // stays in the processor's caches.
  constexpr RecNo kRunRecords = 4096;
  for (RecNo n = 0; n < s.TotalCount;) {
    const uint8_t* first = nullptr;
    if (StoreStatus st = s.LocateRecord(n, &first); st != kStatusOk) return st;
    if (first == nullptr) return s.Fail(s.Path(kDataFileName) + " ends before record " + std::to_string(n));
    // The run goes on as far as the records lie one after another in memory: through the
    // mapping to the end of the run, through the block cache to the end of a block.
    const RecNo most = std::min(kRunRecords, s.TotalCount - n);
    RecNo count = 1;
    while (count < most && s.CachedRecord(n + count) == first + static_cast<size_t>(count) * kRecordSize) ++count;
    if (!visit(n, first, static_cast<size_t>(count))) break;
    n += count;
  }
  return s.CheckRecordReads();
}

StoreStatus RecordScan::Copy(RecNo recNo, DataRecord& target) {
  const uint8_t* bytes = nullptr;
  if (StoreStatus st = store_.LocateRecord(recNo, &bytes); st != kStatusOk) return st;
  if (bytes == nullptr) return store_.Fail(store_.Path(kDataFileName) + " ends before record " + std::to_string(recNo));
  std::memcpy(target.bytes.data(), bytes, kRecordSize);
  return kStatusOk;
}

StoreStatus RecordScan::CopyChecked(RecNo recNo, DataRecord& target) {
  if (StoreStatus st = Copy(recNo, target); st != kStatusOk) return st;
  if (StoreStatus st = Finish(); st != kStatusOk) return st;
  if (std::any_of(target.bytes.begin(), target.bytes.end(), [](uint8_t b) { return b != 0; })) return kStatusOk;
  return store_.ReadRecord(recNo, target, target);
}

const uint8_t* RecordScan::All() { return store_.data_ ? store_.data_->MappedRecords(store_.TotalCount) : nullptr; }

StoreStatus RecordScan::Finish() { return store_.CheckRecordReads(); }

}  // namespace zantp::store
