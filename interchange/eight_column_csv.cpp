#include "interchange/eight_column_csv.h"

#include <array>

#include "interchange/book_format.h"
#include "interchange/csv_table.h"

namespace zantp::tool {
namespace {

// The rows of CSV text as the import takes them: a header row recognised by its titles is
// skipped, and each other row becomes a record or refusals (added to the fitter's report, each
// naming its line). onRow gets every row that became a record, onRefused (when given) the
// line of every row that did not, onMalformed (when given; else onRefused) that of a place
// where the text is not valid CSV.
bool ConvertRows(std::string_view csv, FieldFitter& fitter, const std::function<void(const ImportRow&)>& onRow,
                 const std::function<void(long)>& onRefused = {}, const std::function<void(long)>& onMalformed = {},
                 char separator = ',', bool noHeader = false) {
  ImportReport& report = fitter.report();
  const size_t refusedBefore = report.refused;
  bool firstRow = !noHeader;
  bool widthRefused = false;  // the first row of another width says how to read such a file
  ImportRow out;
  const auto takeRow = [&](const CsvRow& row) {
    if (firstRow) {
      firstRow = false;
      if (row.fields.size() == store::kFieldCount) {
        std::array<std::string_view, store::kFieldCount> texts;
        for (size_t i = 0; i < texts.size(); ++i) texts[i] = row.fields[i];
        if (IsHeaderRow(texts)) return;
      }
    }
    if (row.fields.size() != store::kFieldCount) {
      report.Add(ImportReport::Kind::kRefusal,
                 "line " + std::to_string(row.line) + ": " + std::to_string(row.fields.size()) +
                     (row.fields.size() == 1 ? " column" : " columns") +
                     "; every row needs 8 (first name, last name, address, city, state, zip code, telephone, notes)" +
                     (widthRefused ? ""
                                   : "; for other columns use --map COLUMN=FIELD (with --no-header when the first "
                                     "row is a contact)"));
      widthRefused = true;
      if (onRefused) onRefused(row.line);
      return;
    }
    out.line = row.line;
    out.record = store::DataRecord{};  // slots zero-filled after the text, flag 0
    bool rowOk = true;
    for (int n = 1; n <= store::kFieldCount; ++n)
      rowOk = fitter.SetField(&out.record, n, row.fields[static_cast<size_t>(n - 1)], Where{row.line, n, {}}) && rowOk;
    if (rowOk) onRow(out);
    else if (onRefused) onRefused(row.line);
  };
  CsvError error;
  if (!ParseCsv(csv, takeRow, &error, separator)) {
    report.Add(ImportReport::Kind::kRefusal, DescribeCsvError(error));
    if (onMalformed) onMalformed(error.line);
    else if (onRefused) onRefused(error.line);
    return false;
  }
  return report.refused == refusedBefore;
}

}  // namespace

void ForEachEightColumnRow(std::string_view csv, FieldFitter& fitter, const std::function<bool(const ImportRow&)>& take,
                           const std::function<void(long)>& refused, char separator, bool noHeader) {
  bool taking = true;
  // The parse runs to the end of the text; once take has said no, the rows only go past.
  ConvertRows(
      csv, fitter, [&](const ImportRow& row) { taking = taking && take(row); },
      [&](long line) {
        if (taking && refused) refused(line);
        taking = false;
      },
      {}, separator, noHeader);
}

void ForEachEightColumnRow(std::string_view csv, FieldFitter& fitter, const std::function<bool(const ImportRow&)>& take,
                           const std::function<void(long)>& skipped, const std::function<void(long)>& malformed,
                           char separator, bool noHeader) {
  bool taking = true;
  ConvertRows(csv, fitter, [&](const ImportRow& row) { taking = taking && take(row); }, skipped, malformed, separator,
              noHeader);
}

bool PrepareImport(std::string_view csv, std::vector<ImportRow>* rows, std::vector<std::string>* refusals) {
  ImportReport report;
  FieldFitter fitter(false, &report);
  const bool ok = PrepareImport(csv, fitter, rows);
  *refusals = std::move(report.refusals);
  return ok;
}

bool PrepareImport(std::string_view csv, FieldFitter& fitter, std::vector<ImportRow>* rows) {
  rows->clear();
  const bool ok = ConvertRows(csv, fitter, [rows](const ImportRow& row) { rows->push_back(row); });
  if (!ok) rows->clear();
  return ok;
}

}  // namespace zantp::tool
