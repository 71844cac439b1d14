// Import of CSV rows into the address book. The whole file is checked first (column count,
// code page 437, field lengths) and refused with every bad line named before anything is
// written; the rows are then appended one by one with the data file's sync and the index
// page writes deferred to one SyncData and one FlushDeferredPages at the end. A failure or
// an interrupt midway stops the import and says exactly which rows are stored.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "store/store.h"

namespace zantp::tool {

struct ImportRow {
  long line = 0;  // where the row starts in the CSV file
  store::DataRecord record;
};

// Turns CSV text into records (a header row recognised by its titles and skipped). False
// when anything is refused; *refusals then holds one line of text per problem, each
// naming its line.
bool PrepareImport(std::string_view csv, std::vector<ImportRow>* rows, std::vector<std::string>* refusals);

struct ImportOutcome {
  bool ok = false;
  size_t stored = 0;    // rows stored, from the first on
  std::string message;  // what happened, for the user
};

// Appends the rows to an open store in order, then makes them durable and writes their
// index pages once. When stop (asked before each row) says so, the rows before it are made
// durable and indexed the same way, and the outcome names them.
ImportOutcome AppendRows(store::Store& store, const std::vector<ImportRow>& rows,
                         const std::function<bool()>& stop = {});

}  // namespace zantp::tool
