// SQLite's side of the same work: a table with the record's eight columns, two CREATE
// INDEX, an ordered walk over the index of field 2, and prefix lookups as index ranges.
// SQLite runs with its default settings (rollback journal, synchronous FULL) but one: it holds
// its lock on the database from the first statement to the end (locking_mode EXCLUSIVE), as
// the store holds its lock on the book for the whole session, so that a lookup is not a
// transaction of its own that takes and gives back the lock and looks for a hot journal.
#include <sqlite3.h>

#include <cstdio>

#include "bench/runs.h"
#include "bench/sqlite_database.h"

namespace zantp::bench {

namespace {

// The smallest text above every text that begins with prefix.
std::string PrefixEnd(std::string prefix) {
  while (!prefix.empty() && static_cast<unsigned char>(prefix.back()) == 0xFF) prefix.pop_back();
  if (!prefix.empty()) prefix.back() = static_cast<char>(prefix.back() + 1);
  return prefix;
}

}  // namespace

Figures RunSqlite(const Book& book, const std::string& folder) {
  SqliteDatabase db(folder + "/book.db");
  Figures figures;
  if (!db.Exec("PRAGMA locking_mode=EXCLUSIVE") || !LoadBook(db, book.records)) return {};

  {
    Stopwatch watch;
    if (!db.Exec("CREATE INDEX book_last ON book(f2)") || !db.Exec("CREATE INDEX book_first ON book(f1)")) return {};
    figures.push_back({kRowInsert, "s", watch.Seconds()});
  }

  {
    // Covered by the index: the walk reads the index alone, as the store's walk does.
    sqlite3_stmt* walk = db.Prepare("SELECT rowid FROM book INDEXED BY book_last ORDER BY f2");
    Stopwatch watch;
    long steps = 0;
    sqlite3_int64 sink = 0;
    while (sqlite3_step(walk) == SQLITE_ROW) {
      sink += sqlite3_column_int64(walk, 0);
      ++steps;
    }
    double seconds = watch.Seconds();
    sqlite3_finalize(walk);
    if (steps != static_cast<long>(book.records.size()) || sink < 0) std::fprintf(stderr, "sqlite: walked %ld rows\n", steps);
    figures.push_back({kRowWalk, "ns/step", seconds * 1e9 / static_cast<double>(steps)});
  }

  {
    sqlite3_stmt* find[2] = {
        db.Prepare("SELECT rowid FROM book WHERE f2 >= ?1 AND f2 < ?2 ORDER BY f2 LIMIT 1"),
        db.Prepare("SELECT rowid FROM book WHERE f1 >= ?1 AND f1 < ?2 ORDER BY f1 LIMIT 1"),
    };
    long missed = 0;
    Stopwatch watch;
    for (const auto& [index, text] : book.prefixes) {
      sqlite3_stmt* q = find[index];
      std::string end = PrefixEnd(text);
      sqlite3_bind_text(q, 1, text.c_str(), static_cast<int>(text.size()), SQLITE_STATIC);
      sqlite3_bind_text(q, 2, end.c_str(), static_cast<int>(end.size()), SQLITE_TRANSIENT);
      if (sqlite3_step(q) != SQLITE_ROW) ++missed;
      sqlite3_reset(q);
    }
    double seconds = watch.Seconds();
    for (sqlite3_stmt* q : find) sqlite3_finalize(q);
    if (missed) std::fprintf(stderr, "sqlite: %ld prefixes not found\n", missed);
    figures.push_back({kRowLookup, "us/lookup", seconds * 1e6 / static_cast<double>(book.prefixes.size())});
  }
  return figures;
}

}  // namespace zantp::bench
