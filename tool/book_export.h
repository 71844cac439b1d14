// Export of every live record in the order of index "last", as CSV (with a header row) or
// as vCard 3.0 cards (RecordToVcard, each with the UID of CardUids), UTF-8. The walk uses the store's navigation and leaves the current
// record and positions of the store as it found them. It checks as it goes that it hands
// out every live record of the data file exactly once and nothing else (a bitmap of record
// numbers), so that index files that do not match the data file give an error, never
// missing or doubled rows with success.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "store/record_scan.h"
#include "store/store.h"

namespace zantp::tool {

enum class ExportFormat { kCsv, kVcard };

// Calls visit for each live record in the order of index (0 "last", 1 "first") until it
// returns false. kStatusOk, or kStatusIoError with store.LastError set (a failed read, or
// index entries that do not match the records).
store::StoreStatus ForEachLiveRecord(store::Store& store, const std::function<bool(const store::DataRecord&)>& visit,
                                     int index = 0);
// The same, with each record's number.
store::StoreStatus ForEachLiveEntry(store::Store& store,
                                    const std::function<bool(store::RecNo, const store::DataRecord&)>& visit,
                                    int index = 0);

struct ExportResult {
  store::StoreStatus status = store::kStatusOk;  // as ForEachLiveRecord
  long count = 0;                 // records written
  long altered = 0;               // cards of records whose control characters were written as "\n" or left out
  int writeError = 0;             // errno of the first failed write to out, 0 when none failed
};

// The same checks in two passes that read the data file in its own order, which is quicker
// than in the order of an index when most records are only looked at. ScanLiveRecords gives
// scan(recNo, bytes) every live record with its number, its 272 bytes where the data file's
// mapping holds them (valid during the call), and notes which records are live;
// WalkLiveEntries then gives walk the number of each live entry of index in order until it
// returns false, checking the entries against what the scan noted.
struct LiveRecords {
  std::vector<bool> live;  // by record number
  int32_t count = 0;
};
// The scan of the count records at records, the first of them record first, noting the live
// ones in *live (as long as the data file) and counting them in *liveCount; for
// ScanLiveRecords and for a scan of the records as RecordScan::All hands them out.
template <typename Scan>
void ScanLiveRun(store::RecNo first, const uint8_t* records, size_t count, Scan& scan, std::vector<bool>* live,
                 int32_t* liveCount) {
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* record = records + i * store::kRecordSize;
    if (record[store::kDeletedFlagOffset] != 0 || record[store::kDeletedFlagOffset + 1] != 0) continue;
    const store::RecNo n = first + static_cast<store::RecNo>(i);
    (*live)[static_cast<size_t>(n)] = true;
    ++*liveCount;
    scan(n, record);
  }
}
template <typename Scan>
store::StoreStatus ScanLiveRecords(store::Store& store, Scan scan, LiveRecords* out) {
  out->live.assign(static_cast<size_t>(std::max(0, store.TotalCount)), false);
  out->count = 0;
  // In runs, so that scan is called straight, not through a function object for each record.
  return store::RecordScan(store).ForEachRun([&](store::RecNo first, const uint8_t* records, size_t count) {
    ScanLiveRun(first, records, count, scan, &out->live, &out->count);
    return true;
  });
}
store::StoreStatus WalkLiveEntries(store::Store& store, int index, const LiveRecords& live,
                                   const std::function<bool(store::RecNo)>& walk);
// The same walk in two steps, for a walk that goes on while another thread scans the records:
// CollectEntries puts the number of every entry of index into *recNos, in order, and returns
// the status of the walk's last step (kStatusBeyondBottom at the end of the index, which a
// book without live records gives at once); CheckCollectedEntries then checks them as
// WalkLiveEntries does, with the same messages.
store::StoreStatus CollectEntries(store::Store& store, int index, std::vector<uint32_t>* recNos);
store::StoreStatus CheckCollectedEntries(store::Store& store, int index, const LiveRecords& live,
                                         const std::vector<uint32_t>& recNos, store::StoreStatus walked);

// Writes the records to out, stopping at the first write that fails.
ExportResult ExportBook(store::Store& store, ExportFormat format, std::ostream& out);

}  // namespace zantp::tool
