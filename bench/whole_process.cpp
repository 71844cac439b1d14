// The whole-process rows: the book written once as a CSV file, then zantp-tool and the sqlite3
// shell, each as a program of its own in a folder of its own, import it (into an empty
// folder), reindex it, check it, export it, search it and pack it; each run is timed whole
// (start, work, make durable, exit) and its peak private memory sampled.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/store_ops.h"

namespace zantp::bench {

std::string WholeCharacters(const char* text) {
  std::string s(text);
  size_t i = s.size();
  while (i > 0 && (static_cast<unsigned char>(s[i - 1]) & 0xC0) == 0x80) --i;  // continuation bytes
  if (i > 0 && static_cast<unsigned char>(s[i - 1]) >= 0xC0) {
    unsigned char lead = static_cast<unsigned char>(s[i - 1]);
    size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (s.size() - (i - 1) < need) s.resize(i - 1);
  }
  return s;
}

namespace {

void AppendField(std::string& out, const std::string& field) {
  if (field.find_first_of(",\"\r\n") == std::string::npos) {
    out += field;
    return;
  }
  out += '"';
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

std::string BookCsv(const Book& book) {
  std::string out;
  out.reserve(book.records.size() * 80);
  for (const store::DataRecord& r : book.records) {
    for (int f = 1; f <= store::kFieldCount; ++f) {
      if (f > 1) out += ',';
      AppendField(out, WholeCharacters(r.Field(f)));
    }
    out += "\r\n";
  }
  return out;
}

void WriteInputFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

bool Timed(Figures& figures, const char* row, const std::vector<std::string>& args, int expected,
           const std::string& input, const std::string& output) {
  const ProcessRun run = RunProcess(args, input, output);
  if (run.status != expected) {
    Failed(figures, row, std::filesystem::path(args[0]).filename().string() + " exited with " + std::to_string(run.status));
    return false;
  }
  figures.push_back({row, "s", run.seconds, run.peakAnonMb});
  return true;
}

void Failed(Figures& figures, const char* row, const std::string& why) {
  std::fprintf(stderr, "%s: %s\n", row, why.c_str());
  figures.push_back({row, "s", 0, -1, why});
}

namespace {

double FileMb(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<double>(st.st_size) / (1024.0 * 1024.0) : 0;
}

}  // namespace

Figures RunZantpWhole(const Book& book, const std::string& csvPath, const std::string& folder) {
#ifdef ZANTP_TOOL_PATH
  const std::string tool = ZANTP_TOOL_PATH;
  // A run that fails leaves a line that says so in the table, and the rows after it out.
  Figures f;
  if (!Timed(f, kRowImport, {tool, "-C", folder, "import", csvPath})) return f;
  f.push_back({kRowIndexFiles, "MB", FileMb(folder + "/I1ZANTP.INX") + FileMb(folder + "/I2ZANTP.INX")});
  if (!Timed(f, kRowReindex, {tool, "-C", folder, "reindex"}) || !Timed(f, kRowCheck, {tool, "-C", folder, "check"}) ||
      !Timed(f, kRowExport, {tool, "-C", folder, "export", "--csv"}))
    return f;
  // The search in a process of its own, timed whole (start, open, search, close, exit) as the
  // sqlite3 shell's is.
  const std::string searchOut = folder + "/search.txt";
  const ProcessRun search = RunProcess({"/proc/self/exe", "--search-in", folder}, "", searchOut);
  double ms = 0;
  if (search.status != 0 || !(std::ifstream(searchOut) >> ms)) {
    Failed(f, kRowSearchWhole, "the search process exited with " + std::to_string(search.status));
    return f;
  }
  f.push_back({kRowSearchWhole, "ms", search.seconds * 1e3, search.peakAnonMb});
  // A tenth of the records deleted, the counts set by a reindex, then the pack.
  if (!WriteBookDataFile(folder, book, DeletedByPack)) {
    Failed(f, kRowPackWhole, "the book with deleted records could not be written");
    return f;
  }
  if (const ProcessRun reindex = RunProcess({tool, "-C", folder, "reindex"}, ""); reindex.status != 0) {
    Failed(f, kRowPackWhole, "the reindex before the pack exited with " + std::to_string(reindex.status));
    return f;
  }
  Timed(f, kRowPackWhole, {tool, "-C", folder, "pack"});
  return f;
#else
  (void)book;
  (void)csvPath;
  (void)folder;
  std::fprintf(stderr, "zantp-tool was not built: no whole-process rows\n");
  return {};
#endif
}

Figures RunSqliteWhole(const std::string& csvPath, const std::string& folder) {
  const std::string db = folder + "/book.db";
  const std::string script = folder + "/import.sql";
  std::ofstream(script) << "CREATE TABLE book(f1 TEXT, f2 TEXT, f3 TEXT, f4 TEXT, f5 TEXT, f6 TEXT, f7 TEXT, f8 TEXT);\n"
                           ".import --csv '" << csvPath << "' book\n"
                           "CREATE INDEX book_last ON book(f2);\n"
                           "CREATE INDEX book_first ON book(f1);\n";
  Figures f;
  if (!Timed(f, kRowImport, {"sqlite3", "-bail", db}, 0, script) ||
      !Timed(f, kRowReindex,
             {"sqlite3", "-bail", db,
              "DROP INDEX book_last; DROP INDEX book_first; CREATE INDEX book_last ON book(f2); "
              "CREATE INDEX book_first ON book(f1);"}) ||
      !Timed(f, kRowCheck, {"sqlite3", "-bail", db, "PRAGMA integrity_check;"}) ||
      !Timed(f, kRowExport, {"sqlite3", "-bail", "-csv", db, "SELECT * FROM book ORDER BY f2;"}))
    return {};
  const std::string query = std::string("SELECT rowid FROM book WHERE substr(f4, 1, ") +
                            std::to_string(std::string(kSearchCity).size()) + ") = '" + kSearchCity +
                            "' AND substr(f7, 1, " + std::to_string(std::string(kSearchPhone).size()) + ") = '" +
                            kSearchPhone + "';";
  const ProcessRun search = RunProcess({"sqlite3", "-bail", db, query}, "");
  if (search.status != 0) {
    Failed(f, kRowSearchWhole, "sqlite3 exited with " + std::to_string(search.status));
    return f;
  }
  f.push_back({kRowSearchWhole, "ms", search.seconds * 1e3, search.peakAnonMb});
  // A tenth of the rows deleted first, as the store's book gets its deleted records before its
  // pack, then the VACUUM alone.
  if (const ProcessRun del = RunProcess({"sqlite3", "-bail", db, "DELETE FROM book WHERE rowid % 10 = 0;"}, "");
      del.status != 0) {
    Failed(f, kRowPackWhole, "the DELETE before the VACUUM exited with " + std::to_string(del.status));
    return f;
  }
  Timed(f, kRowPackWhole, {"sqlite3", "-bail", db, "VACUUM;"});
  return f;
}

}  // namespace zantp::bench
