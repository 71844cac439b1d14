// A CSV file whose header row names its columns as the common contact programs export them:
// web mail ("Given Name", "Family Name", "Phone 1 - Type", "Phone 1 - Value", "Address 1 -
// Street" ...), desktop mail and phone exports ("First Name", "Last Name", "Mobile Phone",
// "Home Street", "Business City", "E-mail Address", "Notes" ...), and terminal address books
// ("name", "email", "workphone", "mobile" ...). Each row becomes a Contact, then a record as
// the contact mapping says; columns that name nothing known are counted as not imported.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/contact.h"
#include "interchange/csv_table.h"
#include "interchange/import_plan.h"

namespace zantp::tool {

// True when the titles of a first row are those of a contact export: at least two columns
// known, one of them a name or an organisation.
bool IsContactHeader(const std::vector<std::string>& titles);

// Hands a row for each data row of csv (its first row the header) to sink through fitter.
// False when the CSV is malformed, a row has another number of columns than the header, or a
// value is refused.
bool PlanContactCsvImport(std::string_view csv, FieldFitter& fitter, ImportPlan* plan, const RowSink& sink);

// The refusal of a row whose number of columns differs from its header row's.
std::string ColumnCountMismatch(const CsvRow& row, long headerLine, size_t headerColumns);

// Parses csv, handing its first row to onHeader and every other row to onRow. False when it
// is not valid CSV (refused, and the line given to refused) or when the callbacks added
// refusals to the fitter's report.
bool ReadCsvWithHeader(std::string_view csv, FieldFitter& fitter, const std::function<void(const CsvRow&)>& onHeader,
                       const std::function<void(const CsvRow&)>& onRow, const std::function<void(long)>& refused,
                       const std::function<void(long)>& malformed = {}, char separator = ',',
                       bool noHeader = false);

}  // namespace zantp::tool
