// --map: an explicit mapping of the columns of any CSV file to the eight fields, for a file
// whose header no rule here knows. Each mapping is COLUMN=FIELD (several may be given in one
// option, separated by commas): COLUMN a title of the header row (case and surrounding blanks
// ignored) or a column's number counted from 1, FIELD a field's name (first, last, address,
// city, state, zip, telephone, notes, or its title in the form). The first row is always the
// header row. Several columns mapped to one field are joined: with a blank, and with "; " in
// the telephone and the notes. Columns not mapped are not imported (and say so).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/import_plan.h"
#include "store/record.h"

namespace zantp::tool {

struct ColumnMap {
  std::array<std::vector<size_t>, store::kFieldCount> columns;  // 0-based columns of field n at n - 1
};

// Reads the --map options against the titles of the header row. False with *why when a
// mapping is malformed, names a field that does not exist or a column that the header row
// does not have (or has twice, by title).
bool ParseColumnMap(const std::vector<std::string>& mapOptions, const std::vector<std::string>& titles, ColumnMap* map,
                    std::string* why);

// Hands a row for each data row of csv, mapped as mapOptions say, to sink through fitter.
bool PlanMappedCsvImport(std::string_view csv, const std::vector<std::string>& mapOptions, FieldFitter& fitter,
                         ImportPlan* plan, const RowSink& sink);

}  // namespace zantp::tool
