/*
 * Turns CSV text into address book records and appends them to a store in batches. One row
 * converter serves three uses: a check that only counts, a pass that hands over rows one at a
 * time, and one that collects them in a vector. Storing goes through an appender that is fed with
 * Add, may be cut short with Abandon, and must end with Finish, which writes the last partial
 * batch, syncs the data file, rebuilds the indexes and words the outcome. Counters and line
 * numbers kept along the way let that outcome name the rows stored and not stored.
 */
#include "app/tool/book_import.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "app/tool/book_format.h"
#include "app/tool/book_text.h"
#include "app/tool/csv_table.h"

namespace zantp::tool {
namespace {

// Lowers the first letter by plain ASCII arithmetic, 'F' (70) - 'A' (65) + 'a' (97) = 'f' (102),
// so each title has to begin with a capital A to Z.
std::string ColumnName(size_t i) {
  std::string name = kColumnTitles[i];
  name[0] = static_cast<char>(name[0] - 'A' + 'a');
  return name;
}

// "line 5" or "lines 5 to 9".
std::string Lines(long first, long last) {
  return first == last ? "line " + std::to_string(first)
                       : "lines " + std::to_string(first) + " to " + std::to_string(last);
}

// "the 1 row of line 5" or "the 3 rows of lines 5 to 9".
std::string TheRows(size_t n, long first, long last) {
  return "the " + std::to_string(n) + (n == 1 ? " row of " : " rows of ") + Lines(first, last);
}

// The rows of CSV text as the import takes them: a header row recognised by its titles is
// skipped, and each other row becomes a record or refusals (added to *refusals, each naming
// its line). onRow gets every row that became a record, onRefused (when given) the line of
// every row that did not and of a place where the text is not valid CSV, with its first
// refusal.
bool ConvertRows(std::string_view csv, std::vector<std::string>* refusals,
                 const std::function<void(const ImportRow&)>& onRow,
                 const std::function<void(long, const std::string&)>& onRefused = {}) {
  // The list may already hold entries from the caller, so success is judged by growth beyond this
  // size, not by emptiness.
  const size_t refusedBefore = refusals->size();
  bool firstRow = true;
  ImportRow out;
  std::string text, bad;
  const auto takeRow = [&](const CsvRow& row) {
    // Only the first row can be a header. The flag drops whether or not the titles match, so a
    // title row further down is converted like data.
    if (firstRow) {
      firstRow = false;
      if (row.fields.size() == store::kFieldCount) {
        std::array<std::string_view, store::kFieldCount> texts;
        for (size_t i = 0; i < texts.size(); ++i) texts[i] = row.fields[i];
        if (IsHeaderRow(texts)) return;
      }
    }
    const auto where = [&row] { return "line " + std::to_string(row.line) + ": "; };
    if (row.fields.size() != store::kFieldCount) {
      refusals->push_back(where() + std::to_string(row.fields.size()) + (row.fields.size() == 1 ? " column" : " columns") +
                          "; every row needs 8 (first name, last name, address, city, state, zip code, telephone, "
                          "notes)");
      return;
    }
    out.line = row.line;
    out.record = store::DataRecord{};  // slots zero-filled after the text, flag 0
    bool rowOk = true;
    // The loop goes on after a refusal so that one pass reports the problems of all eight fields;
    // rowOk merely stops further copying and keeps the record from onRow.
    for (size_t i = 0; i < store::kFieldCount; ++i) {
      const store::FieldSlot& slot = store::kFieldSlots[i];
      const auto refuse = [&](const std::string& why) {
        refusals->push_back(where() + ColumnName(i) + ": " + why);
        rowOk = false;
      };
      // Conversion comes first because the width limit counts CP437 bytes, one per character: "é"
      // takes two bytes in UTF-8 but one in the slot. A text of exactly slot.width bytes is
      // accepted.
      if (!Utf8ToCp437(row.fields[i], &text, &bad)) {
        refuse("the character " + bad + " is not in code page 437");
      } else if (std::memchr(text.data(), '\0', text.size()) != nullptr) {
        refuse("holds a NUL character, which would cut the text short");
      } else if (text.size() > static_cast<size_t>(slot.width)) {
        refuse(std::to_string(text.size()) + " characters; at most " + std::to_string(slot.width) + " fit");
      } else if (rowOk) {
        std::memcpy(out.record.bytes.data() + slot.offset, text.data(), text.size());
      }
    }
    // The same ImportRow is refilled for the next row, so a receiver that wants to keep it must
    // copy it.
    if (rowOk) onRow(out);
    else if (onRefused) onRefused(row.line, refusals->back());
  };
  CsvError error;
  if (!ParseCsv(csv, takeRow, &error)) {
    // A syntax error replaces the refusals gathered in this call, leaving it as the only one
    // added. Rows before the error have already gone to onRow and can't be recalled here.
    refusals->resize(refusedBefore);
    refusals->push_back("line " + std::to_string(error.line) +
                        (error.column > 0 ? ", column " + std::to_string(error.column) : std::string()) +
                        ": not valid CSV: " + error.message);
    if (onRefused) onRefused(error.line, refusals->back());
    return false;
  }
  return refusals->size() == refusedBefore;
}

}  // namespace

// Runs the full conversion but keeps only the number of rows and the starting lines of the first
// and last. On false, the count covers just the rows that converted, so it is no total for the
// file.
bool CheckImport(std::string_view csv, ImportCount* count, std::vector<std::string>* refusals) {
  *count = ImportCount{};
  refusals->clear();
  return ConvertRows(csv, refusals, [count](const ImportRow& row) {
    if (count->rows++ == 0) count->firstLine = row.line;
    count->lastLine = row.line;
  });
}

// Once take returns false, neither callback is called again; changed is called at most once, and
// it also ends the handing over of rows. The refusal list is local and dropped at the end.
void ForEachImportRow(std::string_view csv, const std::function<bool(const ImportRow&)>& take,
                      const std::function<void(long, const std::string&)>& changed) {
  std::vector<std::string> refusals;
  bool taking = true;
  // The parse runs to the end of the text; once take has said no, the rows only go past.
  ConvertRows(
      csv, &refusals, [&](const ImportRow& row) { taking = taking && take(row); },
      [&](long line, const std::string& why) {
        if (taking) changed(line, why);
        taking = false;
      });
}

bool PrepareImport(std::string_view csv, std::vector<ImportRow>* rows, std::vector<std::string>* refusals) {
  rows->clear();
  refusals->clear();
  const bool ok = ConvertRows(csv, refusals, [rows](const ImportRow& row) { rows->push_back(row); });
  // Rows that converted before or between refused ones are dropped, so the caller gets the whole
  // file or nothing.
  if (!ok) rows->clear();
  return ok;
}

// ---- Storing the rows ----------------------------------------------------------------------

ImportAppender::ImportAppender(store::Store& store, size_t rows, long lastLine, std::function<bool()> stop)
    : store_(store), rows_(rows), lastLine_(lastLine), stop_(std::move(stop)) {}

// False means that no more rows are taken, either because stop said so or because a batch failed
// to write. True only means the row is buffered or written; it isn't durable until Finish has
// synced.
bool ImportAppender::Add(const ImportRow& row) {
  if (stopped_) return false;
  if (stop_ && stop_()) {
    interrupted_ = true;
    stopped_ = true;
    stopLine_ = row.line;
    // Stores the rows accepted before the interrupt. stopLine_ is set beforehand because a failing
    // Flush moves it back to the first line of the lost batch.
    Flush();
    return false;
  }
  if (buffer_.empty()) buffer_.resize(kRecordsPerWrite * store::kRecordSize);
  // Nothing stored and nothing buffered marks the very first row, whose line opens the range in
  // the messages.
  if (stored_ + buffered_ == 0) firstLine_ = row.line;
  if (buffered_ == 0) bufferFirstLine_ = row.line;
  bufferLastLine_ = row.line;
  std::copy(row.record.bytes.begin(), row.record.bytes.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(buffered_ * store::kRecordSize));
  // Imported records are live, whatever the caller's buffer held there.
  store::PutI16(buffer_.data() + buffered_ * store::kRecordSize + store::kDeletedFlagOffset, 0);
  if (++buffered_ == kRecordsPerWrite) return Flush();
  return true;
}

// Ends the import for a reason found by the caller, keeping the rows already added. If writing
// them fails, that failure and its earlier line stand instead of why.
void ImportAppender::Abandon(long line, const std::string& why) {
  if (stopped_) return;
  Flush();
  if (stopped_) return;
  stopped_ = true;
  failure_ = why;
  stopLine_ = line;
}

bool ImportAppender::Flush() {
  if (buffered_ == 0) return true;
  const size_t n = buffered_;
  // Emptied before the write, so a failed batch is never appended a second time by a later Flush.
  buffered_ = 0;
  if (store_.AppendRecords(buffer_.data(), n) != store::kStatusOk) {
    failure_ = store_.LastError.empty() ? "a write failed" : store_.LastError;
    stopped_ = true;
    // No row of a failed batch counts as stored, so the unstored range starts at the batch's first
    // row, not at the row that filled it.
    stopLine_ = bufferFirstLine_;
    return false;
  }
  stored_ += n;
  storedLastLine_ = bufferLastLine_;
  return true;
}

std::string ImportAppender::StoredRows() const { return TheRows(stored_, firstLine_, storedLastLine_); }

std::string ImportAppender::RowsNotStored() const { return TheRows(rows_ - stored_, stopLine_, lastLine_); }

ImportOutcome ImportAppender::Finish() {
  ImportOutcome outcome;
  // After a stop the buffer has already been dealt with. This flush can itself fail, so stoppedAt
  // is put together only afterwards.
  if (!stopped_) Flush();
  const std::string stoppedAt =
      failure_.empty() ? std::string() : " The import had stopped at line " + std::to_string(stopLine_) + " (" + failure_ + ").";
  // The appended records become durable here, also after a failure, for those before it.
  if (stored_ > 0 && store_.SyncData() != store::kStatusOk) {
    std::string why = store_.LastError.empty() ? "the sync failed" : store_.LastError;
    outcome.message = "The rows of " + Lines(firstLine_, storedLastLine_) + " were written but could not be made durable (" +
                      why + "); after a crash they may be missing. Nothing after them was stored." + stoppedAt;
    // outcome.stored stays 0 here, since the written rows can't be promised to last, and the
    // indexes aren't rebuilt.
    return outcome;
  }
  // Set before the rebuild, so an index failure still reports the rows as stored.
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
  // Tested before interrupted_, because both are set when the flush after an interrupt fails, and
  // the failure is what explains the missing rows.
  if (!failure_.empty()) {
    outcome.message = "The import stopped at line " + std::to_string(stopLine_) + ": " + failure_ + ". " +
                      (stored_ == 0 ? std::string("No row was stored.") : "Stored: " + StoredRows() + ".") +
                      " Not stored: " + RowsNotStored() + ".";
    if (store_.IndexesValid == 0) outcome.message += " The indexes may be incomplete: run \"zantp-tool reindex\".";
    return outcome;
  }
  if (interrupted_) {
    outcome.message = "The import was interrupted before line " + std::to_string(stopLine_) + ". " +
                      (stored_ == 0 ? std::string("No row was stored.") : "Stored: " + StoredRows() + ".") +
                      " Not stored: " + RowsNotStored() + ".";
    return outcome;
  }
  outcome.ok = true;
  outcome.message = "Imported " + std::to_string(stored_) + (stored_ == 1 ? " record." : " records.");
  return outcome;
}

ImportOutcome AppendRows(store::Store& store, const std::vector<ImportRow>& rows, const std::function<bool()>& stop) {
  // The last line gives the end of the range in the messages; an empty vector has no back(), so 0
  // stands in.
  ImportAppender appender(store, rows.size(), rows.empty() ? 0 : rows.back().line, stop);
  for (const ImportRow& row : rows)
    if (!appender.Add(row)) break;
  // Finish runs after an early break too, because the rows taken until then still need their sync
  // and index build.
  return appender.Finish();
}

}  // namespace zantp::tool
