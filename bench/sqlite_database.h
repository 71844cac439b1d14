// A thin owner of one SQLite connection for the benchmark's SQLite runs: open, execute,
// prepare, with errors printed to standard error and reported as false or nullptr.
#pragma once

#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

#include "store/record.h"

namespace zantp::bench {

class SqliteDatabase {
 public:
  explicit SqliteDatabase(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) Report("open");
  }
  ~SqliteDatabase() { sqlite3_close(db_); }
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  bool Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
    std::fprintf(stderr, "sqlite: %s: %s\n", sql, error ? error : "?");
    sqlite3_free(error);
    return false;
  }
  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) Report(sql);
    return stmt;
  }

 private:
  void Report(const char* what) { std::fprintf(stderr, "sqlite: %s: %s\n", what, sqlite3_errmsg(db_)); }
  sqlite3* db_ = nullptr;
};

// The book's table: the record's eight fields as text columns, rowid = RecNo.
inline constexpr const char* kCreateBookTable =
    "CREATE TABLE book(f1 TEXT, f2 TEXT, f3 TEXT, f4 TEXT, f5 TEXT, f6 TEXT, f7 TEXT, f8 TEXT)";

// Binds the eight fields of a record to parameters first..first + 7 of a statement.
inline void BindFields(sqlite3_stmt* stmt, const store::DataRecord& record, int first) {
  for (int f = 1; f <= store::kFieldCount; ++f)
    sqlite3_bind_text(stmt, first + f - 1, record.Field(f), -1, SQLITE_STATIC);
}

// Creates the book's table and fills it with every record in one transaction.
inline bool LoadBook(SqliteDatabase& db, const std::vector<store::DataRecord>& records) {
  if (!db.Exec(kCreateBookTable) || !db.Exec("BEGIN")) return false;
  sqlite3_stmt* insert = db.Prepare("INSERT INTO book(rowid, f1, f2, f3, f4, f5, f6, f7, f8) VALUES (?,?,?,?,?,?,?,?,?)");
  if (!insert) return false;
  for (size_t r = 0; r < records.size(); ++r) {
    sqlite3_bind_int64(insert, 1, static_cast<sqlite3_int64>(r));
    BindFields(insert, records[r], 2);
    if (sqlite3_step(insert) != SQLITE_DONE) {
      sqlite3_finalize(insert);
      return false;
    }
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  return db.Exec("COMMIT");
}

}  // namespace zantp::bench
