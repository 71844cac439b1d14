// Import of checked rows into the address book (the eight-column CSV of
// interchange/eight_column_csv.h, or the rows of an import plan). A file with any row refused
// is refused whole, with every bad line named; the rows that pass are appended in bulk as they
// come: their records go to the end of the data file in long writes, and once the whole file
// has passed, the data file is made durable and both indexes are built once from it, as a
// reindex builds them (into an empty book that gives exactly the files that appending the rows
// one by one gives). A refusal takes the records appended back out of the data file, which no
// index names yet. A failure or an interrupt midway stops the import and says exactly which
// rows are stored.
//
// A large file is never held in memory as records: ImportAppender keeps only the records of
// one write.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/eight_column_csv.h"
#include "interchange/import_row.h"
#include "store/store.h"

namespace zantp::tool {

struct ImportOutcome {
  bool ok = false;
  size_t stored = 0;    // rows stored, from the first on
  std::string message;  // what happened, for the user
};

// The entry point of every import: takes checked rows one after another as they are read and
// stores them in an open store in bulk (the records in writes of many rows; once the file has
// passed, one sync, then both indexes built once, with the store's StoreUi showing the
// progress and asked to stop). stop, asked before each row, says when an interrupt ends the
// import there: the rows before it are stored and indexed all the same, and the outcome
// names them.
class ImportAppender {
 public:
  // Rows per write of their records: about 1 MB.
  static constexpr size_t kRecordsPerWrite = 3855;

  explicit ImportAppender(store::Store& store, std::function<bool()> stop = {});
  ImportAppender(const ImportAppender&) = delete;
  ImportAppender& operator=(const ImportAppender&) = delete;

  // Takes the next row. False once the import has stopped (a failure or an interrupt): then
  // neither this row nor any after it is stored.
  bool Add(const ImportRow& row);
  // Takes every row taken back out of the data file, which then holds what it held before
  // the first (the file turned out to be refused); nothing is taken after it. False (the
  // store's LastError says why) when the data file could not be cut back.
  bool TakeBack();
  // Makes the rows taken durable, builds both indexes and says what happened. rows: how many
  // the file has; lastLine: the line of the last one; unit: what the messages call a row
  // ("row", or "card" for a vCard file).
  ImportOutcome Finish(size_t rows, long lastLine, const std::string& unit = "row");
  // True once stop has ended the import.
  bool interrupted() const { return interrupted_; }

 private:
  // Writes the records waiting in buffer_; false (the import stopped) when that fails.
  bool Flush();
  // "the 3 rows of lines 5 to 9"
  std::string StoredRows() const;
  std::string RowsNotStored() const;

  store::Store& store_;
  const store::RecNo recordsBefore_;  // the data file's records before the first row
  const int16_t validBefore_;         // IndexesValid then
  size_t rows_ = 0;
  long lastLine_ = 0;
  std::function<bool()> stop_;
  std::string unit_;
  std::vector<uint8_t> buffer_;  // records waiting for their write
  size_t buffered_ = 0;
  size_t stored_ = 0;            // rows written to the data file
  long firstLine_ = 0;           // of the first row taken
  long storedLastLine_ = 0;      // of the last row written
  long bufferFirstLine_ = 0, bufferLastLine_ = 0;
  long stopLine_ = 0;            // of the row at which the import stopped
  std::string failure_;
  bool stopped_ = false;
  bool interrupted_ = false;
};

// Appends rows held in memory, in order, through an ImportAppender.
ImportOutcome AppendRows(store::Store& store, const std::vector<ImportRow>& rows,
                         const std::function<bool()>& stop = {});

}  // namespace zantp::tool
