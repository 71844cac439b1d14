// The import rows: the book written once as a CSV file, then imported by zantp-tool and by
// the sqlite3 shell, each as a separate program into an empty folder and timed whole (start,
// parse, store, make durable, exit).
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/store_ops.h"

namespace zantp::bench {

// Drops a UTF-8 character that was cut off at the end of text: it steps back over the continuation
// bytes to the lead byte and compares the bytes present with the length that lead asks for. With
// "ab" followed by E2 82, i stops at 3, the lead E2 needs 3 bytes, 2 are there, and the string is
// cut back to "ab". Only the end is checked.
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

// Quotes a field only when it holds a comma, a quote or a line break, and doubles each inner
// quote: a"b becomes "a""b".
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

int RunProgram(const std::vector<std::string>& args, const std::string& input) {
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    int in = open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY);
    int out = open("/dev/null", O_WRONLY);
    // _exit ends the child without flushing the stdio buffers or running the exit handlers it
    // copied from the parent.
    if (in < 0 || out < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A program ended by a signal gives -1, as a failed fork does; exit statuses lie in 0 to 255.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

Figures TimedImport(const std::vector<std::string>& args, const std::string& input, const char* who) {
  return TimedProgram(kRowImport, args, input, who);
}

}  // namespace

Figures TimedProgram(const char* row, const std::vector<std::string>& args, const std::string& input, const char* who,
                     int expected) {
  Stopwatch watch;
  int status = RunProgram(args, input);
  double seconds = watch.Seconds();
  // A run that ended with another status gives no figure, so the time of a failed program is not
  // reported.
  if (status != expected) {
    std::fprintf(stderr, "%s: %s exited with %d\n", who, row, status);
    return {};
  }
  return {{row, "s", seconds}};
}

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

Figures RunZantpImport(const std::string& csvPath, const std::string& folder) {
#ifdef ZANTP_TOOL_PATH
  return TimedImport({ZANTP_TOOL_PATH, "-C", folder, "import", csvPath}, "", "zantp-tool");
#else
  (void)csvPath;
  (void)folder;
  std::fprintf(stderr, "zantp-tool was not built: no import row\n");
  return {};
#endif
}

Figures RunSqliteImport(const std::string& csvPath, const std::string& folder) {
  const std::string script = folder + "/import.sql";
  // The temporary stream is closed at the end of this statement, so the script is complete before
  // the shell reads it, and writing it stays outside the timed run. The indexes exist before the
  // import, so their upkeep is part of the time.
  std::ofstream(script) << "CREATE TABLE book(f1 TEXT, f2 TEXT, f3 TEXT, f4 TEXT, f5 TEXT, f6 TEXT, f7 TEXT, f8 TEXT);\n"
                           "CREATE INDEX book_last ON book(f2);\n"
                           "CREATE INDEX book_first ON book(f1);\n"
                           ".import --csv '" << csvPath << "' book\n";
  return TimedImport({"sqlite3", "-bail", folder + "/book.db"}, script, "sqlite3");
}

}  // namespace zantp::bench
