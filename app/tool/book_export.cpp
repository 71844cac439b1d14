#include "app/tool/book_export.h"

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

store::StoreStatus ForEachLiveRecord(store::Store& store, const std::function<bool(const store::DataRecord&)>& visit) {
  // The records themselves say how many are live; the walk must meet each of them once.
  int32_t deleted = 0;
  if (store.CountDeletedRecords(&deleted) != kStatusOk) return store::kStatusIoError;
  const int32_t live = store.TotalCount - deleted;
  if (store.ActiveCount <= 0) {
    if (live > 0) return Mismatch(store, "the index files count no live record, the data file " + std::to_string(live));
    return kStatusOk;
  }
  std::vector<bool> seen(static_cast<size_t>(store.TotalCount));  // one bit per record
  int32_t met = 0;
  // A position of its own that names no entry, so FirstEntry always moves.
  store::IndexPosition position{-1, 0};
  store::RecNo recNo = 0;
  store::DataRecord record, copy;
  store::StoreStatus st = store.FirstEntry(0, recNo, position);
  while (st == kStatusOk) {
    if (store.ReadRecord(recNo, record, copy) != kStatusOk) return store::kStatusIoError;
    if (record.DeletedFlag() != 0) return Mismatch(store, "index \"last\" names deleted record " + std::to_string(recNo) + " as live");
    if (seen[static_cast<size_t>(recNo)]) return Mismatch(store, "index \"last\" names record " + std::to_string(recNo) + " twice");
    seen[static_cast<size_t>(recNo)] = true;
    ++met;
    if (!visit(record)) return kStatusOk;
    st = store.NextEntry(0, recNo, position);
  }
  if (st != store::kStatusBeyondBottom) {
    if (store.LastError.empty()) store.LastError = "the walk through index \"last\" stopped with status " + std::to_string(st);
    return store::kStatusIoError;
  }
  if (met != live)
    return Mismatch(store, "index \"last\" names " + std::to_string(met) + " of the " + std::to_string(live) +
                               " live records");
  return kStatusOk;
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
