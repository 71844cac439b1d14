#include "tool/book_import.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "interchange/book_format.h"
#include "interchange/book_text.h"
#include "interchange/csv_table.h"
#include "interchange/field_fit.h"

namespace zantp::tool {
namespace {

// "line 5" or "lines 5 to 9".
std::string Lines(long first, long last) {
  return first == last ? "line " + std::to_string(first)
                       : "lines " + std::to_string(first) + " to " + std::to_string(last);
}

// "the 1 row of line 5" or "the 3 rows of lines 5 to 9" (or cards).
std::string TheRows(size_t n, const std::string& unit, long first, long last) {
  return "the " + std::to_string(n) + " " + unit + (n == 1 ? " of " : "s of ") + Lines(first, last);
}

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

// ---- Storing the rows ----------------------------------------------------------------------

ImportAppender::ImportAppender(store::Store& store, std::function<bool()> stop)
    : store_(store), recordsBefore_(store.TotalCount), validBefore_(store.IndexesValid), stop_(std::move(stop)) {}

bool ImportAppender::Add(const ImportRow& row) {
  if (stopped_) return false;
  if (stop_ && stop_()) {
    interrupted_ = true;
    stopped_ = true;
    stopLine_ = row.line;
    Flush();
    return false;
  }
  if (buffer_.empty()) buffer_.resize(kRecordsPerWrite * store::kRecordSize);
  if (stored_ + buffered_ == 0) firstLine_ = row.line;
  if (buffered_ == 0) bufferFirstLine_ = row.line;
  bufferLastLine_ = row.line;
  std::copy(row.record.bytes.begin(), row.record.bytes.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(buffered_ * store::kRecordSize));
  // Imported records are live, whatever the caller's buffer held there.
  store::PutI16(buffer_.data() + buffered_ * store::kRecordSize + store::kDeletedFlagOffset, 0);
  if (++buffered_ == kRecordsPerWrite) return Flush();
  return true;
}

bool ImportAppender::TakeBack() {
  stopped_ = true;
  buffered_ = 0;
  stored_ = 0;
  if (store_.TotalCount == recordsBefore_ && store_.IndexesValid == validBefore_) return true;
  return store_.TakeBackAppends(recordsBefore_, validBefore_) == store::kStatusOk;
}

bool ImportAppender::Flush() {
  if (buffered_ == 0) return true;
  const size_t n = buffered_;
  buffered_ = 0;
  if (store_.AppendRecords(buffer_.data(), n) != store::kStatusOk) {
    failure_ = store_.LastError.empty() ? "a write failed" : store_.LastError;
    stopped_ = true;
    stopLine_ = bufferFirstLine_;
    return false;
  }
  stored_ += n;
  storedLastLine_ = bufferLastLine_;
  return true;
}

std::string ImportAppender::StoredRows() const { return TheRows(stored_, unit_, firstLine_, storedLastLine_); }

std::string ImportAppender::RowsNotStored() const { return TheRows(rows_ - stored_, unit_, stopLine_, lastLine_); }

ImportOutcome ImportAppender::Finish(size_t rows, long lastLine, const std::string& unit) {
  rows_ = rows;
  lastLine_ = lastLine;
  unit_ = unit;
  ImportOutcome outcome;
  if (!stopped_) Flush();
  const std::string stoppedAt =
      failure_.empty() ? std::string() : " The import had stopped at line " + std::to_string(stopLine_) + " (" + failure_ + ").";
  // The appended records become durable here, also after a failure, for those before it.
  if (stored_ > 0 && store_.SyncData() != store::kStatusOk) {
    std::string why = store_.LastError.empty() ? "the sync failed" : store_.LastError;
    outcome.message = "The " + unit_ + "s of " + Lines(firstLine_, storedLastLine_) + " were written but could not be made durable (" +
                      why + "); after a crash they may be missing. Nothing after them was stored." + stoppedAt;
    return outcome;
  }
  outcome.stored = stored_;
  // The records are durable; both indexes take them in one build.
  if (stored_ > 0) {
    const store::StoreStatus st = store_.RebuildAllIndexes();
    if (st != store::kStatusOk) {
      std::string why = st == store::kStatusInterrupted ? "the indexing was interrupted"
                        : store_.LastError.empty()      ? "a write failed"
                                                        : store_.LastError;
      outcome.message = "The index files could not be written (" + why + "). Stored: " + StoredRows() + "." + stoppedAt;
      if (stored_ < rows_) outcome.message += " Not stored: " + RowsNotStored() + ".";
      outcome.message += " The indexes may be incomplete: run \"zantp-tool reindex\".";
      return outcome;
    }
  }
  if (!failure_.empty()) {
    outcome.message = "The import stopped at line " + std::to_string(stopLine_) + ": " + failure_ + ". " +
                      (stored_ == 0 ? "No " + unit_ + " was stored." : "Stored: " + StoredRows() + ".") +
                      " Not stored: " + RowsNotStored() + ".";
    if (store_.IndexesValid == 0) outcome.message += " The indexes may be incomplete: run \"zantp-tool reindex\".";
    return outcome;
  }
  if (interrupted_) {
    outcome.message = "The import was interrupted before line " + std::to_string(stopLine_) + ". " +
                      (stored_ == 0 ? "No " + unit_ + " was stored." : "Stored: " + StoredRows() + ".") +
                      " Not stored: " + RowsNotStored() + ".";
    return outcome;
  }
  outcome.ok = true;
  outcome.message = "Imported " + std::to_string(stored_) + (stored_ == 1 ? " record." : " records.");
  return outcome;
}

ImportOutcome AppendRows(store::Store& store, const std::vector<ImportRow>& rows, const std::function<bool()>& stop) {
  ImportAppender appender(store, stop);
  for (const ImportRow& row : rows)
    if (!appender.Add(row)) break;
  return appender.Finish(rows.size(), rows.empty() ? 0 : rows.back().line);
}

}  // namespace zantp::tool
