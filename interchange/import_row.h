// One row of an import as a record: what every reader of an import file (the eight-column
// CSV, a contact program's CSV export, a vCard file) hands on to be stored.
#pragma once

#include "store/record.h"

namespace zantp::tool {

struct ImportRow {
  long line = 0;  // where the row starts in the file
  store::DataRecord record;
};

}  // namespace zantp::tool
