// The CSV of eight columns in form order, read as an import reads it: every row is checked
// (column count, code page 437, field lengths) as it is read, a header row recognised by its
// titles is passed over, and each row that passes becomes a record. Nothing here stores: the
// rows go, in order, to whoever takes them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/field_fit.h"
#include "interchange/import_row.h"

namespace zantp::tool {

// Checks CSV text and turns all of it into records in memory (for small files and tests).
bool PrepareImport(std::string_view csv, std::vector<ImportRow>* rows, std::vector<std::string>* refusals);
// The same through a fitter: refusals (and, when it fits, the changes) go to its report.
bool PrepareImport(std::string_view csv, FieldFitter& fitter, std::vector<ImportRow>* rows);

// The eight-column rows of csv through a fitter (which fits, or refuses, as it is set): take
// gets each row that passed, in order, until it returns false; refused (when given) the line
// of the first row refused while take still took, after which nothing more is taken.
// separator: the byte between fields; noHeader: the first row is a contact even when its
// texts are the columns' titles.
void ForEachEightColumnRow(std::string_view csv, FieldFitter& fitter, const std::function<bool(const ImportRow&)>& take,
                           const std::function<void(long)>& refused, char separator = ',', bool noHeader = false);
// The same for --skip-bad: a refused row goes to skipped (its line) and the rows after it are
// taken all the same; malformed gets the line where the text stops being valid CSV.
void ForEachEightColumnRow(std::string_view csv, FieldFitter& fitter, const std::function<bool(const ImportRow&)>& take,
                           const std::function<void(long)>& skipped, const std::function<void(long)>& malformed,
                           char separator = ',', bool noHeader = false);

}  // namespace zantp::tool
