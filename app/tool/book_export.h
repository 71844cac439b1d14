// Export of every live record in the order of index "last", as CSV (with a header row) or
// as vCard 4.0 cards, UTF-8. The walk uses the store's navigation and leaves the current
// record and positions of the store as it found them.
#pragma once

#include <functional>
#include <ostream>

#include "store/store.h"

namespace zantp::tool {

enum class ExportFormat { kCsv, kVcard };

// Calls visit for each live record in "last" order. 0, or -1 with store.LastError set.
store::StoreStatus ForEachLiveRecord(store::Store& store, const std::function<void(const store::DataRecord&)>& visit);

// Writes the records to out; *count receives their number. 0, or -1 as above.
store::StoreStatus ExportBook(store::Store& store, ExportFormat format, std::ostream& out, long* count);

}  // namespace zantp::tool
