/*
 * Takes checked rows one at a time, gathers their records in a buffer and appends each full buffer
 * to the data file in one write. Finish writes the remainder, syncs the data file and only then
 * rebuilds the indexes, so that they are built from durable records. The line numbers noted along
 * the way let the closing message say which rows are stored and which are not. Once stopped_ is
 * set, by a failed write, an interrupt or TakeBack, no further row is taken.
 */
#include "tool/book_import.h"

#include <algorithm>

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

}  // namespace

// The store's count and index validity are captured here as the state TakeBack restores, so
// construct this before anything is appended.
ImportAppender::ImportAppender(store::Store& store, std::function<bool()> stop)
    : store_(store), recordsBefore_(store.TotalCount), validBefore_(store.IndexesValid), stop_(std::move(stop)) {}

bool ImportAppender::Add(const ImportRow& row) {
  if (stopped_) return false;
  if (stop_ && stop_()) {
    interrupted_ = true;
    stopped_ = true;
    stopLine_ = row.line;
    // Stores the rows taken before the interrupt. If this write fails, failure_ is set and
    // stopLine_ moves back to the buffer's first row, and Finish then reports the failure instead
    // of the interrupt.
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
  // With 7720 rows, two full buffers of 3855 are written from here and the last 10 wait for
  // Finish.
  if (++buffered_ == kRecordsPerWrite) return Flush();
  return true;
}

bool ImportAppender::TakeBack() {
  stopped_ = true;
  buffered_ = 0;
  stored_ = 0;
  // Nothing reached the data file, so there is nothing to cut back.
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
    // The whole buffer counts as not stored, so the stop is placed at its first row, not at the
    // row that filled it.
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
  // This last write can fail too, so the failure text is put together only after it.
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
    // Runs after a failure or an interrupt as well, so that the rows already stored get indexed.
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
  // Passes the full row count, not just the rows taken, so that the message can count those left
  // out.
  return appender.Finish(rows.size(), rows.empty() ? 0 : rows.back().line);
}

}  // namespace zantp::tool
