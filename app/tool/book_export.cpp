#include "app/tool/book_export.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "app/tool/book_format.h"

namespace zantp::tool {

using store::kStatusOk;

namespace {

store::StoreStatus Mismatch(store::Store& store, const std::string& what) {
  store.LastError = what + ": the index files do not match the data file";
  store.IndexesValid = 0;
  return store::kStatusIoError;
}

}  // namespace

namespace {

// Walks the live entries of index, checking that they name each of the live records of the
// data file (liveCount of them) once and nothing else. isLive(recNo) says whether the data
// file holds recNo as a live record (-1 when it cannot tell: a failed read); visit(recNo)
// returns false to stop the walk there.
template <typename IsLive, typename Visit>
store::StoreStatus WalkChecked(store::Store& store, int index, int32_t liveCount, IsLive isLive, Visit visit) {
  const std::string name = "index \"" + store.Indexes[static_cast<size_t>(index)].name + "\"";
  if (store.ActiveCount <= 0) {
    if (liveCount > 0)
      return Mismatch(store, "the index files count no live record, the data file " + std::to_string(liveCount));
    return kStatusOk;
  }
  std::vector<bool> seen(static_cast<size_t>(store.TotalCount));  // one bit per record
  int32_t met = 0;
  // A position of its own that names no entry, so FirstEntry always moves.
  store::IndexPosition position{-1, 0};
  store::RecNo recNo = 0;
  store::StoreStatus st = store.FirstEntry(index, recNo, position);
  while (st == kStatusOk) {
    const int live = isLive(recNo);
    if (live < 0) return store::kStatusIoError;
    if (live == 0) return Mismatch(store, name + " names deleted record " + std::to_string(recNo) + " as live");
    if (seen[static_cast<size_t>(recNo)]) return Mismatch(store, name + " names record " + std::to_string(recNo) + " twice");
    seen[static_cast<size_t>(recNo)] = true;
    ++met;
    if (!visit(recNo)) return kStatusOk;
    st = store.NextEntry(index, recNo, position);
  }
  if (st != store::kStatusBeyondBottom) {
    if (store.LastError.empty()) store.LastError = "the walk through " + name + " stopped with status " + std::to_string(st);
    return store::kStatusIoError;
  }
  if (met != liveCount)
    return Mismatch(store, name + " names " + std::to_string(met) + " of the " + std::to_string(liveCount) +
                               " live records");
  return kStatusOk;
}

}  // namespace

store::StoreStatus ForEachLiveRecord(store::Store& store, const std::function<bool(const store::DataRecord&)>& visit,
                                     int index) {
  return ForEachLiveEntry(store, [&](store::RecNo, const store::DataRecord& r) { return visit(r); }, index);
}

store::StoreStatus ForEachLiveEntry(store::Store& store,
                                    const std::function<bool(store::RecNo, const store::DataRecord&)>& visit,
                                    int index) {
  // The records themselves say how many are live; the walk must meet each of them once.
  int32_t deleted = 0;
  if (store.CountDeletedRecords(&deleted) != kStatusOk) return store::kStatusIoError;
  store::DataRecord record, copy;
  return WalkChecked(
      store, index, store.TotalCount - deleted,
      [&](store::RecNo recNo) {
        if (store.ReadRecord(recNo, record, copy) != kStatusOk) return -1;
        return record.DeletedFlag() == 0 ? 1 : 0;
      },
      [&](store::RecNo recNo) { return visit(recNo, record); });
}

store::StoreStatus WalkLiveEntries(store::Store& store, int index, const LiveRecords& live,
                                   const std::function<bool(store::RecNo)>& walk) {
  return WalkChecked(
      store, index, live.count, [&](store::RecNo recNo) { return live.live[static_cast<size_t>(recNo)] ? 1 : 0; },
      walk);
}

ExportResult ExportBook(store::Store& store, ExportFormat format, std::ostream& out) {
  ExportResult result;
  const auto write = [&](const std::string& text) {
    errno = 0;
    out << text;
    if (!out && result.writeError == 0) result.writeError = errno != 0 ? errno : EIO;
    return static_cast<bool>(out);
  };
  if (format == ExportFormat::kCsv && !write(CsvHeaderRow())) return result;
  result.status = ForEachLiveRecord(store, [&](const store::DataRecord& r) {
    if (!write(format == ExportFormat::kCsv ? RecordToCsv(r) : RecordToVcard(r))) return false;
    ++result.count;
    return true;
  });
  return result;
}

}  // namespace zantp::tool
