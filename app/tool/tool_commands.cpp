/*
 * Carries out check, import, export, reindex and pack on an address book, giving messages and an
 * exit status of 0 or 1. Each command opens the book through OpenBook, does its work on the store
 * and closes explicitly, since only Close can report a failed close; OpenBook's destructor covers
 * a return before that. After an abnormal end, import and export refuse, check reports it and
 * fails, and reindex and pack go on.
 */
#include "app/tool/tool_commands.h"

#include <memory>
#include <vector>

#include "app/tool/book_import.h"
#include "app/tool/line_progress_ui.h"
#include "store/check.h"
#include "store/store.h"

namespace zantp::tool {
namespace {

using store::kStatusOk;
using store::StoreStatus;

// An address book opened for one subcommand: OpenStore on construction (when Open is
// called), CloseStore on Close or at the latest on destruction.
class OpenBook {
 public:
  OpenBook(platform::FileSystem& fs, const std::string& folder, store::StoreUi& ui) : store_(fs, folder, ui) {}
  ~OpenBook() {
    // Reached with open_ set only when a command returns without calling Close; no stream is at
    // hand, so the result is dropped.
    if (open_) store_.CloseStore();
  }

  // False (with the message written to err) when the book cannot be opened.
  bool Open(std::ostream& err) {
    store_.InitStore();
    status_ = store_.OpenStore();
    if (status_ == store::kStatusLocked) {
      err << kLockedMessage << '\n';
      return false;
    }
    if (status_ == store::kStatusIoError) {
      err << "Cannot open the address book: " << (store_.LastError.empty() ? "input/output failure" : store_.LastError)
          << '\n';
      return false;
    }
    // Other statuses, an abnormal end among them, leave the book open and Open true, so a command
    // that needs sound indexes has to ask AbnormalEnd.
    open_ = true;
    if (status_ >= store::kStatusRebuilt)
      err << "An index file was missing or too short and has been rebuilt from the data file; "
             "a reindex is recommended.\n";
    return true;
  }
  bool AbnormalEnd() const { return status_ == store::kStatusAbnormalExit; }

  // 0 when CloseStore succeeded, else 1 with the reason written to err.
  int Close(std::ostream& err) {
    // Cleared before CloseStore is tried, so that the destructor does not close a second time when
    // it fails.
    open_ = false;
    if (store_.CloseStore() != kStatusOk) {
      err << "Closing the address book failed: " << store_.LastError << '\n';
      return 1;
    }
    return 0;
  }

  store::Store& store() { return store_; }

 private:
  store::Store store_;
  StoreStatus status_ = kStatusOk;
  bool open_ = false;
};

}  // namespace

int RunCheck(platform::FileSystem& fs, const std::string& folder, std::ostream& out, std::ostream& err) {
  store::NullStoreUi ui;
  OpenBook book(fs, folder, ui);
  if (!book.Open(err)) return 1;
  // The checker reads the files themselves: everything the store holds must be there.
  if (book.store().FlushPages(false) != kStatusOk) {
    err << "Cannot write the index pages: " << book.store().LastError << '\n';
    return 1;
  }
  store::CheckReport report = store::CheckStoreFiles(fs, folder);
  for (const store::CheckFinding& f : report.findings) out << store::CheckReport::Describe(f) << '\n';
  out << report.Summary();
  if (book.AbnormalEnd()) out << kReindexNeeded << '\n';
  // The close comes before the verdict, so a book that passes the check but fails to close still
  // gives 1.
  int closed = book.Close(err);
  return report.ok() && !book.AbnormalEnd() && closed == 0 ? 0 : 1;
}

int RunImport(platform::FileSystem& fs, const std::string& folder, std::string_view csv, const std::string& name,
              std::ostream& out, std::ostream& err) {
  std::vector<ImportRow> rows;
  std::vector<std::string> refusals;
  // The whole text is judged before the book is opened, so a refused text leaves its files
  // untouched.
  if (!PrepareImport(csv, &rows, &refusals)) {
    for (const std::string& r : refusals) err << name << ": " << r << '\n';
    err << "Nothing was imported.\n";
    return 1;
  }
  store::NullStoreUi ui;
  OpenBook book(fs, folder, ui);
  if (!book.Open(err)) return 1;
  if (book.AbnormalEnd()) {
    err << kReindexNeeded << " Nothing was imported.\n";
    book.Close(err);
    return 1;
  }
  ImportOutcome outcome = AppendRows(book.store(), rows);
  (outcome.ok ? out : err) << outcome.message << '\n';
  int closed = book.Close(err);
  return outcome.ok && closed == 0 ? 0 : 1;
}

int RunExport(platform::FileSystem& fs, const std::string& folder, ExportFormat format, std::ostream& out,
              std::ostream& err) {
  store::NullStoreUi ui;
  OpenBook book(fs, folder, ui);
  if (!book.Open(err)) return 1;
  if (book.AbnormalEnd()) {
    err << kReindexNeeded << '\n';
    book.Close(err);
    return 1;
  }
  long count = 0;
  StoreStatus st = ExportBook(book.store(), format, out, &count);
  // Flushed here so that a write error still in the buffer shows in out.good() below.
  out.flush();
  if (st != kStatusOk) err << "The export stopped after " << count << " records: " << book.store().LastError << '\n';
  int closed = book.Close(err);
  return st == kStatusOk && closed == 0 && out.good() ? 0 : 1;
}

int RunReindex(platform::FileSystem& fs, const std::string& folder, std::ostream& out, std::ostream& err) {
  // Declared before book, so it outlives the store that is given a reference to it.
  LineProgressUi ui(out);
  OpenBook book(fs, folder, ui);
  if (!book.Open(err)) return 1;
  StoreStatus st = book.store().RebuildAllIndexes();
  ui.Finish();
  if (st != kStatusOk) {
    err << "The reindex failed: " << book.store().LastError << '\n';
    book.Close(err);
    return 1;
  }
  store::Store& s = book.store();
  out << "Reindexed " << s.TotalCount << " records (" << s.ActiveCount << " live, " << s.DeletedCount
      << " deleted); the indexes are valid.\n";
  // AbnormalEnd still tells the status found at opening, so it can be true here although the
  // indexes have just been rebuilt.
  if (book.AbnormalEnd()) out << "The abnormal end of the previous run is dealt with: the book can be used again.\n";
  return book.Close(err);
}

int RunPack(platform::FileSystem& fs, const std::string& folder, std::ostream& out, std::ostream& err) {
  LineProgressUi ui(out);
  OpenBook book(fs, folder, ui);
  if (!book.Open(err)) return 1;
  store::Store& s = book.store();
  // PackStore changes TotalCount, so the old count is kept: 3 before and 2 after means 1 removed.
  int32_t before = s.TotalCount;
  StoreStatus st = s.PackStore();
  ui.Finish();
  // An empty status counts as nothing to pack only if there were no records before; with 3 before
  // and 0 after, it falls through and is reported as 0 kept and 3 removed.
  if (st == store::kStatusEmpty && before <= 0) {
    out << "The data file is empty: there is nothing to pack.\n";
    return book.Close(err);
  }
  if (st != kStatusOk && st != store::kStatusEmpty && st != store::kStatusAlreadyTop) {
    err << "The pack failed: " << (s.LastError.empty() ? "status " + std::to_string(st) : s.LastError) << '\n';
    book.Close(err);
    return 1;
  }
  out << "Packed: " << s.TotalCount << " records kept, " << (before - s.TotalCount) << " deleted records removed.\n";
  return book.Close(err);
}

}  // namespace zantp::tool
