// The whole-store rows of the benchmark: rebuilding both indexes, packing a file with a
// tenth of its records deleted, a criteria search that matches nothing, a durable single
// append and update, and the whole-process rows of zantp-tool and the sqlite3 shell; each
// run by the store and by SQLite on the same book.
#pragma once

#include <string>
#include <vector>

#include "bench/book_data.h"
#include "bench/measure.h"

namespace zantp::bench {

inline constexpr const char* kRowRebuild = "rebuild both indexes";
inline constexpr const char* kRowPack = "pack 10% deleted";
inline constexpr const char* kRowSearch = "criteria search, none";
inline constexpr const char* kRowAppend = "durable append";
inline constexpr const char* kRowUpdate = "durable update";
// Whole-process rows: zantp-tool against the sqlite3 shell.
inline constexpr const char* kRowImport = "import CSV, whole";
inline constexpr const char* kRowReindex = "reindex, whole";
inline constexpr const char* kRowCheck = "check, whole";
inline constexpr const char* kRowExport = "export CSV, whole";
inline constexpr const char* kRowSearchWhole = "search, own process";
inline constexpr const char* kRowPackWhole = "pack 10%, whole";
inline constexpr const char* kRowIndexFiles = "index files";

// Every tenth record (RecNo 0, 10, 20, ...) is the one that the pack rows delete.
inline bool DeletedByPack(size_t recNo) { return recNo % 10 == 0; }

// The criteria of the search rows: field 4 holds "Springfield" in every generated record,
// so each record costs two field tests, and no telephone number (field 7) begins "556".
inline constexpr const char* kSearchCity = "Springfield";
inline constexpr const char* kSearchPhone = "556";

// Appends measured one by one, in turns, for the durable append rows.
inline constexpr int kDurableAppends = 200;

// Runs every whole-store row on both engines, each engine's work in its own child process
// and folder, and adds the figures to the two columns (before their peak memory rows).
void AddStoreOpsRows(const Book& book, Figures& zantp, Figures& sqlite);

// Writes the book as ZANTP.DTA in folder, flagging deleted every record for which deleted
// (when given) holds; false when the file cannot be written.
bool WriteBookDataFile(const std::string& folder, const Book& book, bool (*deleted)(size_t));

// Rebuild, search and pack rows (the durable appends run in DurableAppendRows).
Figures RunZantpStoreOps(const Book& book, const std::string& folder);
Figures RunSqliteStoreOps(const Book& book, const std::string& folder);

// Appends to a store of the whole book and autocommit INSERTs into SQLite's table of it,
// taken in turns so that both meet the disk in the same state; each figure is the median
// time of one. Adds the zantp figure to zantp and SQLite's to sqlite.
void DurableAppendRows(const Book& book, Figures& zantp, Figures& sqlite);

// A field as UTF-8 text: the generated names are cut to their slot by bytes, which can
// split a character, so an incomplete sequence at the end is dropped.
std::string WholeCharacters(const char* text);

// The book as RFC 4180 CSV, eight columns in form order, no header row.
std::string BookCsv(const Book& book);
// Writes an input file of a timed row and makes it durable, so that the row's own writes do
// not wait for its input to reach the disk (a file to import has mostly long been there).
void WriteInputFile(const std::string& path, const std::string& text);
// Runs a command of a whole-process row and adds its figure; when it does not exit with
// expected, a line of the row that says so (Failed), and false.
bool Timed(Figures& figures, const char* row, const std::vector<std::string>& args, int expected = 0,
           const std::string& input = "", const std::string& output = "/dev/null");
// Adds the line of a row whose run failed, and says why on standard error as well.
void Failed(Figures& figures, const char* row, const std::string& why);

// The whole-process rows, each command a process of its own with its peak private memory:
// zantp-tool import (of the CSV file into an empty folder), reindex, check, export, a
// criteria search in a process of its own (zantp-bench --search-in, the book open for
// reading), pack of the book with a tenth deleted; and the sqlite3 shell's .import into a
// plain table followed by its two CREATE INDEX, dropping and creating them again,
// integrity_check, an ordered SELECT to CSV, the search's SELECT, and VACUUM once a tenth of
// the rows are deleted (the DELETE in a shell of its own before, untimed).
Figures RunZantpWhole(const Book& book, const std::string& csvPath, const std::string& folder);
Figures RunSqliteWhole(const std::string& csvPath, const std::string& folder);
// The criteria search of the search rows over the book in folder, open for reading, in this
// process: its time in ms, or a negative number when it failed.
double SearchBookIn(const std::string& folder);

inline constexpr const char* kRowImportCsvBeside = "import CSV, paired";
inline constexpr const char* kRowImportVcard = "import vCard";
inline constexpr const char* kRowDuplicates = "duplicates";
inline constexpr const char* kRowFind = "find, none";
inline constexpr const char* kRowFindSmall = "find none, 100 records";

// zantp-tool's exchange and look-up commands, each a process of its own with its peak
// private memory, on a book of their own in folder: the import of the book as the CSV file at
// csvPath and then as a vCard file (a phone's export: N, FN, ADR, TEL;TYPE=CELL), each into an
// empty folder, then duplicates and a find that matches nothing on what the vCard import
// stored. The vCard import is held to the CSV import of the same records, and the time of an
// import depends on what the disk is still busy with, so the two are timed back to back here
// rather than against the whole-process CSV row, which runs before the other rows have
// written anything. Last, the same find in a book of the first 100 records, where starting
// the program is nearly all of the time (the fastest of 21 runs). SQLite has no counterpart;
// the rows to hold duplicates and find against are the reindex and the search.
Figures RunToolRows(const Book& book, const std::string& csvPath, const std::string& folder);
// The book as that phone's export: one 3.0 card a record.
std::string BookVcard(const Book& book);

inline constexpr const char* kRowSyncNew = "sync 10k, everything new";
inline constexpr const char* kRowVdirExportImport = "export vdir+import 10k";
inline constexpr const char* kRowSyncUnchanged = "sync 10k, nothing changed";

// zantp-tool sync on a book of 10,000 records of its own in folder, each run a process of its
// own: the first sync with a vdir of 10,000 cards of other people, beside export --vdir of
// the same records plus import of the same cards as one file (the fastest of five each;
// sync_rows.cpp says what each makes durable), and a sync of a book of 10,000 records with its vdir after a first one, with
// nothing to do (the median of five).
Figures RunSyncRows(const std::string& folder);

}  // namespace zantp::bench
