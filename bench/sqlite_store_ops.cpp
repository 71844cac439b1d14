// SQLite's side of the whole-store rows on the same book: two CREATE INDEX on a filled
// table, a full-scan prefix query on two unindexed columns, and the VACUUM of the table once
// a tenth of its rows are deleted. SQLite runs with its default settings (rollback journal,
// synchronous FULL).
#include <cstdio>
#include <string>

#include "bench/sqlite_database.h"
#include "bench/store_ops.h"

namespace zantp::bench {

Figures RunSqliteStoreOps(const Book& book, const std::string& folder) {
  SqliteDatabase db(folder + "/book.db");
  if (!LoadBook(db, book.records)) return {};
  Figures figures;
  {
    Stopwatch watch;
    if (!db.Exec("CREATE INDEX book_last ON book(f2)") || !db.Exec("CREATE INDEX book_first ON book(f1)")) return {};
    figures.push_back({kRowRebuild, "s", watch.Seconds()});
  }
  {
    // substr keeps the comparison case-sensitive, as the store's criteria are.
    sqlite3_stmt* q = db.Prepare("SELECT rowid FROM book WHERE substr(f4, 1, ?2) = ?1 AND substr(f7, 1, ?4) = ?3");
    sqlite3_bind_text(q, 1, kSearchCity, -1, SQLITE_STATIC);
    sqlite3_bind_int(q, 2, static_cast<int>(std::string(kSearchCity).size()));
    sqlite3_bind_text(q, 3, kSearchPhone, -1, SQLITE_STATIC);
    sqlite3_bind_int(q, 4, static_cast<int>(std::string(kSearchPhone).size()));
    long rows = 0;
    Stopwatch watch;
    while (sqlite3_step(q) == SQLITE_ROW) ++rows;
    double seconds = watch.Seconds();
    sqlite3_finalize(q);
    if (rows) std::fprintf(stderr, "sqlite: the search found %ld rows\n", rows);
    figures.push_back({kRowSearch, "ms", seconds * 1e3});
  }
  {
    // The deletes come before, as the store's records are flagged deleted before its pack:
    // the row times the VACUUM alone, which copies the live rows into a packed file and
    // writes it back over the database under its journal (synchronous FULL, as the pack
    // syncs its packed copy and the folder after its rename).
    if (!db.Exec("DELETE FROM book WHERE rowid % 10 = 0")) return {};
    Stopwatch watch;
    if (!db.Exec("VACUUM")) return {};
    figures.push_back({kRowPack, "s", watch.Seconds()});
  }
  return figures;
}

}  // namespace zantp::bench
