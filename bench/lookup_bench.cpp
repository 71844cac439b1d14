// lookup_bench [RECORDS]: find and duplicates beside what they are held to, in one process on
// a book on disk (1,000,000 records unless told): a find that matches nothing and one that
// matches a number and a city, beside a criteria search over the whole book; duplicates beside
// a reindex. Each run opens the book itself, as the command does, and writes its lines to
// nowhere. The book is made twice: with names drawn from a few common ones, so that nearly
// every record shares its name with others and duplicates writes a line for each, and with
// names that differ. Both have ten-digit telephone numbers and one record in a hundred entered
// twice (in capitals, the number written another way).
#include <chrono>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>

#include "tool/tool_commands.h"
#include "platform/file.h"
#include "platform/temp_dir.h"
#include "store/store.h"

namespace {

using namespace zantp;

// A stream that keeps nothing: what a terminal that nobody reads would cost, less the terminal.
class Nowhere : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

const char* const kFirst[] = {"James", "Mary", "John", "Patricia", "Robert", "Jennifer", "Michael", "Linda",
                              "William", "Elizabeth", "David", "Barbara", "Richard", "Susan", "Joseph", "Jessica",
                              "Thomas", "Sarah", "Charles", "Karen", "Hans", "Ingrid", "Pierre", "Marie", "Jose",
                              "Lucia", "Wei", "Mei", "Olga", "Dmitri"};
const char* const kLastStart[] = {"Smith", "John", "Will", "Brown", "Gar", "Mill", "Dav", "Rod", "Mart", "Hern",
                                  "Lop", "Gonz", "And", "Thom", "Tay", "Moor", "Jack", "Lee", "Whit", "Harr",
                                  "Schmi", "Fisch", "Web", "Mey", "Wag", "Beck", "Hoff", "Wolf", "Van der ", "Mac"};
const char* const kLastEnd[] = {"", "son", "s", "ez", "er", "ton", "ford", "ley", "man", "berg",
                                "stein", "ini", "ov", "ski", "sen", "wood", "field", "well", "by", "ham"};
const char* const kCities[] = {"Springfield", "Riverside", "Franklin", "Greenville", "Bristol", "Clinton", "Salem"};

template <size_t N>
const char* Pick(std::mt19937& rng, const char* const (&list)[N]) {
  return list[rng() % N];
}

// Writes the book's data file; the indexes come from the reindex that is measured first.
bool WriteBook(const std::string& folder, long records, bool distinct) {
  std::mt19937 rng(1987);
  std::FILE* f = std::fopen((folder + "/" + store::kDataFileName).c_str(), "wb");
  if (f == nullptr) return false;
  store::DataRecord previous;
  for (long i = 0; i < records; ++i) {
    store::DataRecord r;
    if (i > 0 && rng() % 100 == 0) {
      // Entered twice: the same person in capitals, the number written another way.
      r = previous;
      for (int n : {1, 2})
        for (char* c = r.Field(n); *c != '\0'; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
      std::string digits;
      for (const char* c = previous.Field(7); *c != '\0'; ++c)
        if (*c >= '0' && *c <= '9') digits += *c;
      r.SetField(7, ("+1 " + digits).c_str());
    } else {
      r.SetField(1, Pick(rng, kFirst));
      std::string last = std::string(Pick(rng, kLastStart)) + Pick(rng, kLastEnd);
      // Distinct names: the record's number in letters after the name ("Smithson-bcd").
      if (distinct) {
        last += '-';
        for (long k = i; k > 0; k /= 26) last += static_cast<char>('a' + k % 26);
      }
      r.SetField(2, last.c_str());
      r.SetField(3, (std::to_string(1 + rng() % 999) + " Main Street").c_str());
      r.SetField(4, Pick(rng, kCities));
      char phone[32];
      std::snprintf(phone, sizeof phone, "(%03u) %03u-%04u", 200 + static_cast<unsigned>(rng() % 800),
                    static_cast<unsigned>(rng() % 1000), static_cast<unsigned>(rng() % 10000));
      r.SetField(7, phone);
    }
    previous = r;
    if (std::fwrite(r.bytes.data(), r.bytes.size(), 1, f) != 1) return false;
  }
  return std::fclose(f) == 0;
}

double Seconds(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs and prints the rows on the book in folder; false when a run failed.
bool Measure(const std::string& folder) {
  platform::FileSystem& fs = platform::PosixFileSystem();
  Nowhere nowhere;
  std::ostream out(&nowhere);
  std::ostringstream err;
  // Each the best of three runs, so that what the first run pays for reading the files into
  // the operating system's cache is not counted against it.
  const auto row = [](const char* name, const std::function<bool()>& run) {
    double best = 0;
    for (int i = 0; i < 3; ++i) {
      const auto start = std::chrono::steady_clock::now();
      if (!run()) return false;
      const double seconds = Seconds(start);
      if (i == 0 || seconds < best) best = seconds;
    }
    std::printf("%-28s %8.3f s\n", name, best);
    return true;
  };
  const auto failed = [&] { std::fprintf(stderr, "%s", err.str().c_str()); };
  if (!row("reindex", [&] { return tool::RunReindex(fs, folder, out, err) == 0; })) return failed(), false;
  if (!row("criteria search, none", [&] {
        store::NullStoreUi ui;
        store::Store s(fs, folder, ui);
        s.InitStore();
        if (s.OpenStoreForReading() != store::kStatusOk) return false;
        s.CriteriaRecord.ClearFields();
        s.CriteriaRecord.SetField(4, "Shelbyville");
        store::IndexPosition pos{-1, 1};
        store::RecNo recNo = 0;
        const bool none = s.CriteriaSearch(0, 'F', recNo, pos) == store::kStatusNotFound;
        return s.CloseStore() == store::kStatusOk && none;
      }))
    return failed(), false;
  if (!row("find, none", [&] { return tool::RunFind(fs, folder, {"Shelbyville"}, 0, tool::FindFormat::kLines, out, err) == 1; }))
    return failed(), false;
  if (!row("find, a number and a city", [&] {
        return tool::RunFind(fs, folder, {"(555)", "riverside"}, 0, tool::FindFormat::kLines, out, err) == 0;
      }))
    return failed(), false;
  if (!row("duplicates", [&] { return tool::RunDuplicates(fs, folder, out, err) == 0; })) return failed(), false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // lookup_bench --write FOLDER [RECORDS] [distinct]: only writes the book into FOLDER and
  // indexes it, for profiling zantp-tool on it.
  if (argc >= 3 && std::string(argv[1]) == "--write") {
    const std::string folder = argv[2];
    const long records = argc > 3 ? std::atol(argv[3]) : 1000000;
    std::ostringstream out, err;
    if (!WriteBook(folder, records, argc > 4 && std::string(argv[4]) == "distinct") ||
        tool::RunReindex(platform::PosixFileSystem(), folder, out, err) != 0) {
      std::fprintf(stderr, "cannot write the book in %s%s\n", folder.c_str(), err.str().c_str());
      return 1;
    }
    return 0;
  }
  const long records = argc > 1 ? std::atol(argv[1]) : 1000000;
  for (bool distinct : {false, true}) {
    platform::TempDir dir;
    if (!WriteBook(dir.path(), records, distinct)) {
      std::fprintf(stderr, "cannot write the book in %s\n", dir.path().c_str());
      return 1;
    }
    std::printf("%ld records, %s\n", records, distinct ? "names that differ" : "a few common names");
    if (!Measure(dir.path())) return 1;
  }
  return 0;
}
