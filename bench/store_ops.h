// The whole-store rows of the benchmark: rebuilding both indexes, packing a file with a
// tenth of its records deleted, a criteria search that matches nothing, a durable single
// append, and importing a CSV file; each run by the store and by SQLite on the same book.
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
inline constexpr const char* kRowImport = "import CSV";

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
// Runs the program with its standard input from a file (or /dev/null) and its output
// thrown away; the exit status, or -1 when it could not run.
int RunProgram(const std::vector<std::string>& args, const std::string& input);
// The program's whole run as the figure of row; none (and a line on standard error) when it
// exits with another status than expected.
Figures TimedProgram(const char* row, const std::vector<std::string>& args, const std::string& input, const char* who,
                     int expected = 0);

// zantp-tool import and the sqlite3 shell's .import (into a table with its two indexes),
// each of the CSV file into an empty folder; each figure is the command's whole run.
Figures RunZantpImport(const std::string& csvPath, const std::string& folder);
Figures RunSqliteImport(const std::string& csvPath, const std::string& folder);

inline constexpr const char* kRowImportVcard = "import vCard";
inline constexpr const char* kRowToolReindex = "tool reindex";
inline constexpr const char* kRowToolDuplicates = "tool duplicates";
inline constexpr const char* kRowToolFind = "tool find, none";

// zantp-tool's exchange and look-up commands, each a whole program on a book written to
// folder: the import of the book as a vCard file, and a reindex, a duplicates run and a find
// that matches nothing on what it imported. SQLite has no counterpart; the rows to hold them
// against are the CSV import, the rebuild and the criteria search.
Figures RunToolRows(const Book& book, const std::string& folder);

}  // namespace zantp::bench
