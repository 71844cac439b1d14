#include "tool/tool_commands.h"

#include <cerrno>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "interchange/card_uid.h"
#include "tool/book_duplicates.h"
#include "tool/duplicate_listing.h"
#include "interchange/book_format.h"
#include "tool/book_import.h"
#include "tool/line_progress_ui.h"
#include "tool/record_query.h"
#include "tool/vdir_export.h"
#include "tool/vdir_sync.h"
#include "interchange/record_table.h"
#include "store/check.h"
#include "store/store.h"

namespace zantp::tool {
namespace {

using store::kStatusOk;
using store::StoreStatus;

constexpr const char* kIndexesMismatch = "run \"zantp-tool reindex\" to rebuild them from the data file.";

// "1 record", "2 records".
std::string Records(long n) { return std::to_string(n) + (n == 1 ? " record" : " records"); }

// Shows nothing; asks stop between records.
class QuietUi final : public store::StoreUi {
 public:
  explicit QuietUi(const StopCheck& stop) : stop_(stop) {}
  void ClearMessageLine() override {}
  void ShowText(int, std::string_view) override {}
  void ShowCounter(int, long) override {}
  bool KeyWaiting() override { return false; }
  int ReadCharNoEcho() override { return 0; }
  bool StopRequested() override { return stop_ && stop_(); }

 private:
  const StopCheck& stop_;
};

// An address book opened for one subcommand, for changing (OpenStore) or only for reading
// (OpenStoreForReading); CloseStore on Close or at the latest on destruction.
class OpenBook {
 public:
  OpenBook(platform::FileSystem& fs, const std::string& folder, store::StoreUi& ui) : store_(fs, folder, ui) {}
  ~OpenBook() {
    if (open_) store_.CloseStore();
  }

  // False (with the message written to err) when the book cannot be opened.
  bool Open(std::ostream& err, bool readOnly = false) {
    store_.InitStore();
    status_ = readOnly ? store_.OpenStoreForReading() : store_.OpenStore();
    if (status_ == store::kStatusLocked) {
      err << kLockedMessage << '\n';
      return false;
    }
    if (status_ == store::kStatusNoBook) {
      err << store_.LastError << '\n';
      return false;
    }
    if (status_ == store::kStatusIoError) {
      err << "Cannot open the address book: " << (store_.LastError.empty() ? "input/output failure" : store_.LastError)
          << '\n';
      return false;
    }
    open_ = true;
    if (store_.IndexesRebuilt)
      err << "An index file was missing or damaged and both have been rebuilt from the data file; "
             "a reindex is recommended.\n";
    return true;
  }
  bool AbnormalEnd() const { return status_ == store::kStatusAbnormalExit; }
  // Why the indexes cannot be trusted, for the user.
  std::string Distrust() const {
    if (store_.LastError.empty()) return kReindexNeeded;
    return "The index files cannot be trusted (" + store_.LastError + "): " + kIndexesMismatch;
  }

  // 0 when CloseStore succeeded, else 1 with the reason written to err.
  int Close(std::ostream& err) {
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

// The errno of a failed flush of out, 0 when it succeeded.
int FlushError(std::ostream& out) {
  errno = 0;
  out.flush();
  return out ? 0 : (errno != 0 ? errno : EIO);
}

std::string WriteFailure(int error) { return error == EBADF ? "standard output is not open" : std::strerror(error); }

// Opens the book for reading, as find, duplicates and export need it; false (the reason written to
// err) when it cannot be read or its indexes cannot be trusted.
bool OpenForLookup(OpenBook& book, std::ostream& err) {
  if (!book.Open(err, true)) return false;
  if (!book.AbnormalEnd()) return true;
  err << book.Distrust() << '\n';
  book.Close(err);
  return false;
}

}  // namespace

int RunCheck(platform::FileSystem& fs, const std::string& folder, std::ostream& out, std::ostream& err) {
  // The files as they are: nothing is opened for writing, created or rebuilt, and the shared
  // lock keeps a writer out while they are read.
  std::unique_ptr<platform::FileLock> lock;
  std::string why;
  if (StoreStatus st = store::LockBook(fs, folder, true, &lock, &why); st != kStatusOk) {
    err << (st == store::kStatusIoError ? "Cannot open the address book: " + why : why) << '\n';
    return 1;
  }
  store::CheckReport report = store::CheckStoreFiles(fs, folder);
  for (const store::CheckFinding& f : report.findings) out << store::CheckReport::Describe(f) << '\n';
  out << report.Summary();
  // ValidFlag 0: the last program that had the book open did not close it. (A data file
  // without a record is new at every start, whatever the flag says.)
  const bool abnormal = (report.records > 0 && report.indexes[0].headerRead && report.indexes[0].validFlag != 1) ||
                        report.journalChanges > 0;
  if (abnormal) out << kReindexNeeded << '\n';
  return report.ok() && !abnormal ? 0 : 1;
}

namespace {

// True when text holds nothing but blanks, line ends and a byte order mark.
bool IsEmptyImport(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

// A refused import into a folder that held no book leaves none: the book its opening made is
// removed again, under the book's lock, while it is still empty.
void RemoveEmptyBook(platform::FileSystem& fs, const std::string& folder) {
  std::unique_ptr<platform::FileLock> lock;
  std::string why;
  if (store::LockBook(fs, folder, false, &lock, &why) != kStatusOk) return;
  const std::string data = store::BookFilePath(folder, store::kDataFileName);
  std::unique_ptr<platform::File> file;
  uint64_t length = 1;
  if (!fs.OpenReadOnly(data, &file).ok() || !file->Length(&length).ok() || length != 0) return;
  file.reset();
  for (const char* name : {"I1ZANTP.INX", "I2ZANTP.INX", store::kJournalFileName})
    if (fs.Exists(store::BookFilePath(folder, name))) fs.Remove(store::BookFilePath(folder, name));
  fs.Remove(data);
  fs.SyncFolder(folder.empty() ? "." : folder);
}

}  // namespace

int RunImport(platform::FileSystem& fs, const std::string& folder, std::string_view text, const std::string& name,
              std::ostream& out, std::ostream& err, const StopCheck& stop, const ImportOptions& options) {
  // The file is read once. The lines of the reading go out as they are found: every refusal,
  // or with a dry run every line. An import opens the book first and appends each row that
  // passes as it is read; the first refusal takes those rows back out of the data file
  // before it is shown (no index names them yet), and the reading goes on only to name every
  // refusal. The changes and omissions of an import are written once the whole file has
  // passed, before what the storing says.
  // An empty file holds no contact: it is named as empty, and no book is made for it.
  if (IsEmptyImport(text)) {
    (options.dryRun ? out : err) << name << ": the file is empty: nothing was imported.\n";
    return 1;
  }
  ImportPlan plan;
  if (options.dryRun) {
    plan.report.emit = [&](ImportReport::Kind, const std::string& line) { out << "  " << line << '\n'; };
    out << name << ": dry run: nothing is stored.\n";
    const bool planned = PlanImport(text, options, &plan);
    WriteDryRun(plan, out);
    return !planned ? 1 : plan.skipped.empty() || !options.skipBad ? 0 : kSomeSkipped;
  }
  // An interrupt ends the rows; the indexing of those stored goes on to its end, so that the
  // book is whole (a second interrupt ends the program).
  const ImportAppender* appender = nullptr;
  const StopCheck indexingStop = [&] { return stop && stop() && !(appender && appender->interrupted()); };
  QuietUi ui(indexingStop);
  OpenBook book(fs, folder, ui);
  const bool newBook = !fs.Exists(store::BookFilePath(folder, store::kDataFileName));
  // Why the book cannot take the rows: said after the refusals of the file, if it has any,
  // as a refused file is refused whatever the book.
  std::ostringstream unusable;
  bool usable = book.Open(unusable);
  if (usable && book.AbnormalEnd()) {
    unusable << book.Distrust() << " Nothing was imported.\n";
    book.Close(unusable);
    usable = false;
  }
  // Records appended to a data file older than its indexes would get the numbers that the
  // indexes already give other records.
  if (usable && book.store().CheckEntriesInDataFile() != kStatusOk) {
    unusable << "The index files cannot be trusted (" << book.store().LastError << "): " << kIndexesMismatch
             << " Nothing was imported.\n";
    book.Close(unusable);
    usable = false;
  }
  if (!usable) {
    plan.report.emit = [&](ImportReport::Kind kind, const std::string& line) {
      if (kind == ImportReport::Kind::kRefusal) err << name << ": " << line << '\n';
    };
    if (!PlanImport(text, options, &plan)) err << "Nothing was imported.\n";
    else err << unusable.str();
    return 1;
  }
  err << unusable.str();  // what the opening said (an index file rebuilt)
  ImportAppender rows(book.store(), stop);
  appender = &rows;
  std::string notes;  // the changes and omissions, one line each
  bool refused = false, takenBack = true;
  plan.report.emit = [&](ImportReport::Kind kind, const std::string& line) {
    if (kind != ImportReport::Kind::kRefusal) {
      notes += line;
      notes += '\n';
      return;
    }
    // With --skip-bad the card or row is passed over, unless the file itself is refused,
    // which is known once it has been read.
    if (!options.skipBad) {
      if (!refused) takenBack = rows.TakeBack();
      refused = true;
    }
    err << name << ": " << line << '\n';
  };
  const bool planned = PlanImport(text, options, &plan, [&](const ImportRow& row) {
    if (!refused) rows.Add(row);
  });
  if (options.skipBad && !planned) {
    takenBack = rows.TakeBack();
    refused = true;
  }
  if (refused) {
    if (!takenBack)
      err << "The rows read before the first refusal could not be taken out of the data file again ("
          << book.store().LastError << "): the next start asks for a reindex, which keeps them.\n";
    const bool closed = book.Close(err) == 0;
    if (closed && takenBack && newBook) RemoveEmptyBook(fs, folder);
    err << "Nothing was imported.\n";
    return 1;
  }
  out << notes;
  std::string().swap(notes);
  ImportOutcome outcome = rows.Finish(plan.count, plan.lastLine, plan.unit);
  // The import is done only once the close has put everything on disk.
  const bool closed = book.Close(err) == 0;
  if (outcome.ok && closed) {
    out << outcome.message << '\n';
    WriteImportNotes(plan, out);
    if (options.skipBad && !plan.skipped.empty()) {
      err << SkippedSentence(plan) << '\n';
      return kSomeSkipped;
    }
    return 0;
  }
  if (outcome.ok) {
    err << "The " << outcome.stored << " " << plan.unit << (outcome.stored == 1 ? " is" : "s are")
        << " stored, but as the close failed the book asks for a reindex at its next start: run \"zantp-tool "
           "reindex\".\n";
  } else {
    err << outcome.message << '\n';
  }
  if (options.skipBad && !plan.skipped.empty()) err << SkippedSentence(plan) << '\n';
  if (outcome.stored > 0) WriteImportNotes(plan, out);
  return 1;
}

int RunExport(platform::FileSystem& fs, const std::string& folder, ExportFormat format, std::ostream& out,
              std::ostream& err) {
  store::NullStoreUi ui;
  OpenBook book(fs, folder, ui);
  if (!OpenForLookup(book, err)) return 1;
  ExportResult result = ExportBook(book.store(), format, out);
  if (result.writeError == 0) result.writeError = FlushError(out);
  int status = book.Close(err);
  if (result.writeError != 0) {
    err << "The export could not be written after " << Records(result.count) << ": " << WriteFailure(result.writeError)
        << '\n';
    return 1;
  }
  if (result.status != kStatusOk) {
    err << "The export stopped after " << Records(result.count) << ": " << book.store().LastError << "; "
        << kIndexesMismatch << '\n';
    return 1;
  }
  if (result.altered > 0)
    err << Records(result.altered) << " held control characters, which vCard cannot carry: each line break is "
        << "written as \"\\n\", a tab as a blank, the others are left out.\n";
  return status;
}

int RunExportVdir(platform::FileSystem& fs, const std::string& folder, const std::string& vdir, std::ostream& out,
                  std::ostream& err, const std::function<std::string()>& makeFolder) {
  store::NullStoreUi ui;
  OpenBook book(fs, folder, ui);
  if (!OpenForLookup(book, err)) return 1;
  // The folder is made only for a book that can be exported.
  if (const std::string failed = makeFolder ? makeFolder() : std::string(); !failed.empty()) {
    err << vdir << ": the folder cannot be made: " << failed << '\n';
    book.Close(err);
    return 1;
  }
  VdirResult result = ExportVdir(book.store(), fs, vdir);
  int status = book.Close(err);
  if (!result.failure.empty()) {
    err << "The export into " << vdir << " stopped after " << (result.written + result.unchanged)
        << " cards: " << result.failure << '\n';
    return 1;
  }
  if (result.status != kStatusOk) {
    err << "The export stopped: " << book.store().LastError << "; " << kIndexesMismatch << '\n';
    return 1;
  }
  if (result.altered > 0)
    err << Records(result.altered) << " held control characters, which vCard cannot carry: each line break is "
        << "written as \"\\n\", a tab as a blank, the others are left out.\n";
  for (const std::string& name : result.kept)
    err << vdir << "/" << name << ": left as it is, as zantp-tool did not write what it holds (changed since, or "
        << "another program's)\n";
  out << vdir << ": " << result.written << (result.written == 1 ? " card" : " cards") << " written, "
      << result.unchanged << " unchanged, " << result.removed << " removed";
  if (!result.kept.empty()) out << ", " << result.kept.size() << " left as they are";
  out << ".\n";
  return result.kept.empty() ? status : 1;
}

int RunFind(platform::FileSystem& fs, const std::string& folder, const std::vector<std::string>& words, int index,
            FindFormat format, std::ostream& out, std::ostream& err) {
  constexpr int kFailed = 2;
  store::NullStoreUi ui;
  OpenBook book(fs, folder, ui);
  if (!OpenForLookup(book, err)) return kFailed;
  RecordQuery query(words);
  // The records are matched in the order of the data file, which reads quickest; the walk
  // through the index then puts the matches in order. Aligned lines need every match
  // measured before the first is written: the walk keeps their numbers, and a second pass
  // reads them again.
  store::Store& s = book.store();
  store::RecordScan scan(s);
  std::vector<bool> matched(static_cast<size_t>(std::max(0, s.TotalCount)));
  std::vector<store::RecNo> matches;
  RecordTable table;
  CardUids uids(index == 0 ? 2 : 1);  // the key field of the walk's index
  bool written = true;
  bool readFailed = false;
  store::DataRecord record;
  LiveRecords live;
  size_t found = 0;
  store::StoreStatus st = ScanLiveRecords(
      s,
      [&](store::RecNo n, const uint8_t* r) {
        if (query.Matches(r)) {
          matched[static_cast<size_t>(n)] = true;
          ++found;
        }
      },
      &live);
  // The scan reads every record of the data file, so nothing more is to be found; the walk
  // is needed only to put what was found in order.
  if (st == kStatusOk && found > 0) st = WalkLiveEntries(
      s, index, live,
      [&](store::RecNo recNo) {
        if (!matched[static_cast<size_t>(recNo)]) return true;
        if (scan.Copy(recNo, record) != kStatusOk) {
          readFailed = true;
          return false;
        }
        if (format == FindFormat::kLines) {
          table.Measure(record);
        } else {
          if (matches.empty() && format == FindFormat::kCsv) out << CsvHeaderRow();
          out << (format == FindFormat::kCsv ? RecordToCsv(record) : RecordToVcard(record, uids.Next(record)));
          written = static_cast<bool>(out);
        }
        matches.push_back(recNo);
        return written;
      });
  if (readFailed) {
    err << "Reading a record failed: " << s.LastError << '\n';
    book.Close(err);
    return kFailed;
  }
  for (size_t i = 0; st == kStatusOk && written && format == FindFormat::kLines && i < matches.size(); ++i) {
    if (scan.Copy(matches[i], record) != kStatusOk) {
      err << "Reading record " << matches[i] << " failed: " << s.LastError << '\n';
      book.Close(err);
      return kFailed;
    }
    table.Write(record, {}, out);
    written = static_cast<bool>(out);
  }
  // The records were read through the data file's mapping: a part of it that the file could
  // not deliver read as zeros, and what was written from it is not to be trusted.
  if (st == kStatusOk && !matches.empty() && scan.Finish() != kStatusOk) {
    err << "Reading the records found failed: " << s.LastError << '\n';
    book.Close(err);
    return kFailed;
  }
  const int writeError = FlushError(out);
  if (book.Close(err) != 0) return kFailed;
  if (writeError != 0) {
    err << "The records found could not be written: " << WriteFailure(writeError) << '\n';
    return kFailed;
  }
  if (st != kStatusOk) {
    err << "The search stopped: " << book.store().LastError << "; " << kIndexesMismatch << '\n';
    return kFailed;
  }
  return matches.empty() ? 1 : 0;
}

int RunDuplicates(platform::FileSystem& fs, const std::string& folder, std::ostream& out, std::ostream& err) {
  store::NullStoreUi ui;
  OpenBook book(fs, folder, ui);
  if (!OpenForLookup(book, err)) return 1;
  store::Store& s = book.store();
  const auto stopped = [&](const std::string& what, bool indexes = false) {
    err << what << ": " << s.LastError << (indexes ? std::string("; ") + kIndexesMismatch : std::string()) << '\n';
    book.Close(err);
    return 1;
  };
  // The keys are made in the order of the data file, which reads quickest (a deleted record
  // keeps an empty key, which nothing matches); the walk through index "last" then gathers
  // each group's members in its order, which also orders the groups by their first member.
  // Where the records are all mapped, a second thread makes the keys while this one walks the
  // index, and then helps it: at 100,000 records whose names differ, lookup_bench's
  // "duplicates" takes 0.013 to 0.016 s without it and 0.009 to 0.012 s with it.
  DuplicateListing listing;
  std::vector<uint32_t> groupOf;
  LiveRecords live;
  std::vector<uint32_t> walked;  // the records in the order of the index
  StoreStatus walk = kStatusOk;
  {
    const size_t total = static_cast<size_t>(std::max(0, s.TotalCount));
    std::vector<RecordKey> keys(total);
    const auto key = [&](store::RecNo n, const uint8_t* r) { keys[static_cast<size_t>(n)] = KeyOf(n, r); };
    store::RecordScan scan(s);
    const uint8_t* mapped = scan.All();
    if (mapped != nullptr) {
      // The records in chunks, taken in turn by both threads once this one has walked the
      // index (each chunk a whole number of live's words).
      constexpr size_t kChunk = 65536;
      live.live.assign(total, false);
      std::atomic<size_t> nextChunk{0};
      const auto scanChunks = [&](int32_t* liveCount) {
        for (size_t from; (from = nextChunk.fetch_add(1) * kChunk) < total;)
          ScanLiveRun(static_cast<store::RecNo>(from), mapped + from * store::kRecordSize,
                      std::min(kChunk, total - from), key, &live.live, liveCount);
      };
      int32_t theirCount = 0, myCount = 0;
      std::thread worker([&] { scanChunks(&theirCount); });
      walk = CollectEntries(s, 0, &walked);
      scanChunks(&myCount);
      worker.join();
      live.count = theirCount + myCount;
      if (scan.Finish() != kStatusOk) return stopped("Reading the records failed");
    } else {
      if (ScanLiveRecords(s, key, &live) != kStatusOk) return stopped("Reading the records failed");
      walk = CollectEntries(s, 0, &walked);
    }
    GroupDuplicates(keys, &groupOf, &listing.groups);
  }
  if (CheckCollectedEntries(s, 0, live, walked, walk) != kStatusOk)
    return stopped("The walk through the index failed", true);
  std::vector<DuplicateGroup>& groups = listing.groups;
  ListInIndexOrder(walked, groupOf, &listing);
  std::vector<uint32_t>().swap(walked);
  // The groups too large to be held while they are measured are measured in one pass over the
  // data file, in its own order; each of their records is read again as it is written.
  listing.tableOf.assign(groups.size(), DuplicateListing::kNoTable);
  for (uint32_t g : listing.order) {
    if (groups[g].size <= kHeldGroupRecords) continue;
    listing.tableOf[g] = static_cast<uint32_t>(listing.largeTables.size());
    listing.largeTables.emplace_back();
  }
  RecordNumber number;
  store::DataRecord record;
  store::RecordScan scan(s);
  if (!listing.largeTables.empty() && scan.ForEachRun([&](store::RecNo first, const uint8_t* records, size_t count) {
        for (size_t i = 0; i < count; ++i) {
          const auto n = first + static_cast<store::RecNo>(i);
          const uint32_t g = groupOf[static_cast<size_t>(n)];
          if (g == kNoGroup || listing.tableOf[g] == DuplicateListing::kNoTable) continue;
          std::memcpy(record.bytes.data(), records + i * store::kRecordSize, store::kRecordSize);
          listing.largeTables[listing.tableOf[g]].Measure(record, number(n));
        }
        return true;
      }) != kStatusOk)
    return stopped("Reading the records failed");
  std::vector<uint32_t>().swap(groupOf);
  DuplicateLines lines(s, listing);
  if (!lines.Write([&](std::string_view text) {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        return static_cast<bool>(out);
      }))
    return stopped("Reading the records failed");
  // The records were read through the data file's mapping: a part of it that the file could
  // not deliver read as zeros, and what was written from it is not to be trusted.
  if (scan.Finish() != kStatusOk) return stopped("Reading the records failed");
  size_t listed = 0;
  for (uint32_t g : listing.order) listed += groups[g].members.size();
  std::string text;
  if (groups.empty()) text += "No records look like the same person: no two share a name or a telephone number.\n";
  else text += "\n" + std::to_string(groups.size()) + (groups.size() == 1 ? " group, " : " groups, ") + Records(static_cast<long>(listed)) + ".\n";
  if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
  const int writeError = FlushError(out);
  const int closed = book.Close(err);
  if (writeError != 0) {
    err << "The groups could not be written: " << WriteFailure(writeError) << '\n';
    return 1;
  }
  return closed;
}

int RunReindex(platform::FileSystem& fs, const std::string& folder, std::ostream& out, std::ostream& err,
               const StopCheck& stop) {
  LineProgressUi ui(out, stop);
  OpenBook book(fs, folder, ui);
  if (!book.Open(err)) return 1;
  StoreStatus st = book.store().RebuildAllIndexes();
  ui.Finish();
  if (st == store::kStatusInterrupted) {
    err << "The reindex was interrupted: the indexes are incomplete, so the book asks for a reindex at its next "
           "start; run \"zantp-tool reindex\" again.\n";
    book.Close(err);
    return 1;
  }
  if (st != kStatusOk) {
    err << "The reindex failed: " << book.store().LastError << '\n';
    book.Close(err);
    return 1;
  }
  store::Store& s = book.store();
  const std::string counts =
      Records(s.TotalCount) + " (" + std::to_string(s.ActiveCount) + " live, " + std::to_string(s.DeletedCount) + " deleted)";
  // The indexes are valid only once the close has put them on disk and said so.
  if (book.Close(err) != 0) {
    err << "The indexes of " << counts << " were rebuilt but could not all be written; run \"zantp-tool reindex\" "
           "again.\n";
    return 1;
  }
  out << "Reindexed " << counts << "; the indexes are valid.\n";
  if (book.AbnormalEnd()) out << "The abnormal end of the previous run is dealt with: the book can be used again.\n";
  return 0;
}

int RunPack(platform::FileSystem& fs, const std::string& folder, std::ostream& out, std::ostream& err,
            const StopCheck& stop) {
  LineProgressUi ui(out, stop);
  OpenBook book(fs, folder, ui);
  if (!book.Open(err)) return 1;
  store::Store& s = book.store();
  int32_t before = s.TotalCount;
  StoreStatus st = s.PackStore();
  ui.Finish();
  if (st == store::kStatusEmpty && before <= 0) {
    out << "The data file is empty: there is nothing to pack.\n";
    return book.Close(err);
  }
  if (st == store::kStatusInterrupted) {
    // Stopped during the copy, the book is as it was; stopped in the rebuild after it, the
    // data file is packed and the indexes are not.
    err << (s.TotalCount == before
                ? "The pack was interrupted before the data file was changed: the book is as it was.\n"
                : "The pack was interrupted after the data file was packed: run \"zantp-tool reindex\".\n");
    book.Close(err);
    return 1;
  }
  if (st != kStatusOk && st != store::kStatusEmpty && st != store::kStatusAlreadyTop) {
    err << "The pack failed: " << (s.LastError.empty() ? "status " + std::to_string(st) : s.LastError) << '\n';
    book.Close(err);
    return 1;
  }
  const int32_t kept = s.TotalCount;
  if (book.Close(err) != 0) return 1;
  out << "Packed: " << Records(kept) << " kept, " << (before - kept)
      << (before - kept == 1 ? " deleted record" : " deleted records") << " removed.\n";
  return 0;
}

namespace {

// The store's progress shown only while asked: a sync shows the rebuild of the indexes after
// a run cut short, not the making of the index files of a new book.
class ProgressWhenAsked final : public store::StoreUi {
 public:
  explicit ProgressWhenAsked(LineProgressUi& shown) : shown_(shown) {}
  bool show = false;
  void ClearMessageLine() override {
    if (show) shown_.ClearMessageLine();
  }
  void ShowText(int column, std::string_view text) override {
    if (show) shown_.ShowText(column, text);
  }
  void ShowCounter(int column, long value) override {
    if (show) shown_.ShowCounter(column, value);
  }
  bool KeyWaiting() override { return false; }
  int ReadCharNoEcho() override { return 0; }
  bool StopRequested() override { return shown_.StopRequested(); }

 private:
  LineProgressUi& shown_;
};

std::string SyncTally(const SyncResult& r) {
  const auto counts = [](const SyncCounts& c) {
    return std::to_string(c.added) + " added, " + std::to_string(c.changed) + " changed, " +
           std::to_string(c.deleted) + " deleted";
  };
  std::string tally = "book " + counts(r.book) + "; cards " + counts(r.cards) + "; " + std::to_string(r.inStep) +
                      " unchanged, " + std::to_string(r.matched) + " matched, " + std::to_string(r.conflicts) +
                      (r.conflicts == 1 ? " conflict" : " conflicts");
  if (r.leftAlone > 0)
    tally += ", " + std::to_string(r.leftAlone) + (r.leftAlone == 1 ? " card left as it is" : " cards left as they are");
  return tally;
}

}  // namespace

int RunSync(platform::FileSystem& fs, const std::string& folder, const std::string& vdirPath, bool dryRun,
            std::ostream& out, std::ostream& err, const StopCheck& stop) {
  LineProgressUi lines(out, stop);
  ProgressWhenAsked ui(lines);
  SyncOptions options;
  options.stop = stop;
  auto lastShown = std::chrono::steady_clock::now();
  options.progress = [&](const char* what, long done, long total) {
    const auto now = std::chrono::steady_clock::now();
    if (done != total && now - lastShown < std::chrono::milliseconds(250)) return;
    lastShown = now;
    out << what << ": " << done << " of " << total << '\n' << std::flush;
  };
  const auto report = [&](const SyncResult& r) {
    for (const std::string& line : r.lines) out << line << '\n';
    if (r.interrupted) {
      err << "The sync was interrupted: what it changed is kept, and the next sync completes it.\n";
      return 1;
    }
    if (!r.failure.empty()) {
      err << "The sync with " << vdirPath << " stopped: " << r.failure
          << (dryRun ? "" : "; what it changed before is kept, and the next sync completes it") << ".\n";
      return 1;
    }
    out << (dryRun ? "A sync with " + vdirPath + " would do: " : "In step with " + vdirPath + ": ") << SyncTally(r)
        << (dryRun ? "; nothing was changed.\n" : ".\n");
    return r.conflicts > 0 || r.leftAlone > 0 ? 4 : 0;
  };

  // The sync is worked out first with the book open for reading, so that one with nothing to
  // do writes nothing at all (an open for writing marks the index files). When there is
  // something to do it is worked out again with the book open for writing, as another
  // program may have changed the book in between.
  {
    OpenBook book(fs, folder, ui);
    std::ostringstream quiet;
    const bool noBook = !fs.Exists((folder.empty() ? std::string(".") : folder) + "/" + store::kDataFileName);
    if (noBook && dryRun) {
      out << "There is no address book in " << folder << " yet: the sync would make one.\n";
      options.dryRun = options.noBook = true;
      return report(SyncWithVdir(book.store(), fs, folder, vdirPath, options));
    }
    if (!noBook) {
      if (!book.Open(dryRun ? err : quiet, true)) {
        if (dryRun) return 1;
      } else {
        options.dryRun = true;
        options.probe = !dryRun;  // the pass for writing reads the cards anew: no need to read them all twice
        const SyncResult r = SyncWithVdir(book.store(), fs, folder, vdirPath, options);
        const int closed = book.Close(err);
        if (dryRun || (!r.writes && r.failure.empty())) {
          const int status = report(r);
          return status == 0 && closed != 0 ? 1 : status;
        }
      }
    }
  }
  OpenBook book(fs, folder, ui);
  if (!book.Open(err)) return 1;
  store::Store& s = book.store();
  if (book.AbnormalEnd()) {
    // A run cut short (a sync killed among them) leaves indexes that cannot be trusted; the
    // records themselves are sound, and the sync needs the indexes to change them.
    ui.show = true;
    const StoreStatus rebuilt = s.RebuildAllIndexes();
    lines.Finish();
    ui.show = false;
    if (rebuilt != kStatusOk) {
      err << "The previous run did not end properly, and rebuilding the indexes failed: " << s.LastError << '\n';
      return 1;
    }
    out << "The previous run did not end properly: both indexes were rebuilt from the data file first.\n";
  }
  options.dryRun = options.probe = false;
  const SyncResult r = SyncWithVdir(s, fs, folder, vdirPath, options);
  const int closed = book.Close(err);
  const int status = report(r);
  return status == 0 && closed != 0 ? 1 : status;
}

}  // namespace zantp::tool
