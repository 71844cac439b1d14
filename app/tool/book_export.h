// Export of every live record in the order of index "last", as CSV (with a header row) or
// as vCard 4.0 cards, UTF-8. The walk uses the store's navigation and leaves the current
// record and positions of the store as it found them. It checks as it goes that it hands
// out every live record of the data file exactly once and nothing else (a bitmap of record
// numbers), so that index files that do not match the data file give an error, never
// missing or doubled rows with success.
#pragma once

#include <functional>
#include <ostream>

#include "store/store.h"

namespace zantp::tool {

enum class ExportFormat { kCsv, kVcard };

// Calls visit for each live record in "last" order until it returns false. 0, or -1 with
// store.LastError set (a failed read, or index entries that do not match the records).
store::StoreStatus ForEachLiveRecord(store::Store& store, const std::function<bool(const store::DataRecord&)>& visit);

struct ExportResult {
  store::StoreStatus status = 0;  // as ForEachLiveRecord
  long count = 0;                 // records written
  int writeError = 0;             // errno of the first failed write to out, 0 when none failed
};

// Writes the records to out, stopping at the first write that fails.
ExportResult ExportBook(store::Store& store, ExportFormat format, std::ostream& out);

}  // namespace zantp::tool
