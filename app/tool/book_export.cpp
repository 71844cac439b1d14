#include "app/tool/book_export.h"

#include "app/tool/book_format.h"

namespace zantp::tool {

using store::kStatusOk;

store::StoreStatus ForEachLiveRecord(store::Store& store, const std::function<void(const store::DataRecord&)>& visit) {
  if (store.ActiveCount <= 0) return kStatusOk;
  // A position of its own that names no entry, so FirstEntry always moves.
  store::IndexPosition position{-1, 0};
  store::RecNo recNo = 0;
  store::DataRecord record, copy;
  store::StoreStatus st = store.FirstEntry(0, recNo, position);
  while (st == kStatusOk) {
    if (store.ReadRecord(recNo, record, copy) != kStatusOk) return store::kStatusIoError;
    visit(record);
    st = store.NextEntry(0, recNo, position);
  }
  if (st == store::kStatusBeyondBottom) return kStatusOk;
  if (store.LastError.empty()) store.LastError = "the walk through index \"last\" stopped with status " + std::to_string(st);
  return store::kStatusIoError;
}

store::StoreStatus ExportBook(store::Store& store, ExportFormat format, std::ostream& out, long* count) {
  *count = 0;
  if (format == ExportFormat::kCsv) out << CsvHeaderRow();
  return ForEachLiveRecord(store, [&](const store::DataRecord& r) {
    out << (format == ExportFormat::kCsv ? RecordToCsv(r) : RecordToVcard(r));
    ++*count;
  });
}

}  // namespace zantp::tool
