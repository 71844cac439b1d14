// Kills the real `zantp-tool sync` with SIGKILL at many points of two large syncs, a book of
// 10,000 records with a folder of 10,000 cards (2,000 in the sanitizers' build): the first sync (people on one side only, the
// same people on both, people that the rule of `duplicates` pairs, records alike twice), then
// a sync of edits, deletions, additions and conflicts made on both sides since. After each
// kill a sync runs to its end, and then both sides must hold the people that a sync never
// killed gives them, each as often, the book must pass `check`, and a further sync must find
// nothing to do and write no file.
//
// The kill points follow the sync's own writes, which the test sees through inotify: the
// n-th write of the data file, card renamed into the folder or card removed from it (n spread
// over all the changes of the sync), the first write to the book before any of them, the
// first write of an index after the data file's (the indexes rebuilt after records added in
// bulk), and the start of the state's replacement. So each kill lands inside the run on any
// machine, however fast; a run that does not end within a minute fails the test.
//
// The folders are on /dev/shm where it has room, as a kill (unlike a power cut) loses nothing
// that was written and the test is about what the program does, not the disk's speed.
// ZANTP_CRASH_SCALE=N kills N times as often.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "interchange/book_text.h"
#include "interchange/card_fields.h"
#include "interchange/csv_table.h"
#include "store/reliability/crash_scale.h"
#include "store/store.h"
#include "store/store_ui.h"

extern char** environ;

namespace zantp::tool {
namespace {

namespace fs = std::filesystem;
using Texts = std::array<std::string, store::kFieldCount>;  // a person's eight fields, UTF-8
using People = std::multiset<std::string>;

// Records in the book and cards in the folder before the first sync. The sanitizers' build
// runs the program some fifteen times slower: there a fifth as many, and of each kind below.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSide = 2000;
#else
constexpr int kSide = 10000;
#endif
// How many of a kind, given as for a side of 10,000.
constexpr int Part(int of10000) { return of10000 * kSide / 10000; }

std::string Key(const Texts& t) {
  std::string key;
  for (const std::string& f : t) key += f + "|";
  return key;
}

// ---- The people ---------------------------------------------------------------------------

// Person n (up to 24,000): a first name of a table and a last name of nine letters that spell
// n, so that no two people share a name (first and last read as one) or a telephone number,
// and the rule of `duplicates` finds only the likenesses made on purpose.
Texts PersonNo(int n) {
  static const char* const kFirst[] = {"Ann",  "Bob",   "Chloé", "Dmitri", "Eve",   "François", "Grete", "Hans",
                                       "Inés", "Jürgen", "Kai",  "Lena",   "Mårten", "Noël",    "Olga",  "Pía"};
  static const char* const kSyllables[] = {"ba", "ke", "lo", "mi", "nu", "pa", "re", "si", "to", "vu",
                                           "da", "fe", "go", "hi", "ju", "ka", "le", "mo", "ni", "po"};
  static const char* const kCities[] = {"Leeds", "Köln", "Málaga", "Lyon", "Bergen", "Porto", "Graz"};
  static const char* const kEndings[] = {"son", "sen", "man"};
  std::string last = kSyllables[(n / 400) % 20];
  last += kSyllables[(n / 20) % 20];
  last += kSyllables[n % 20];
  last[0] = static_cast<char>(last[0] - 'a' + 'A');
  Texts t;
  t[0] = kFirst[n % 16];
  t[1] = last + kEndings[n / 8000 % 3];
  t[2] = std::to_string(n % 97 + 1) + " High Street";
  t[3] = kCities[n % 7];
  t[4] = n % 3 == 0 ? "North" : "";
  t[5] = "Z" + std::to_string(10000 + n);
  char tel[32];
  std::snprintf(tel, sizeof tel, "555 %07d", n);
  t[6] = n % 11 == 0 ? "" : tel;
  t[7] = n % 5 == 0 ? "met in " + std::to_string(1990 + n % 30) : "";
  return t;
}

Texts WithTel(Texts t, const char* prefix, int n) {
  char tel[32];
  std::snprintf(tel, sizeof tel, "%s %07d", prefix, n);
  t[6] = tel;
  return t;
}

store::DataRecord RecordOf(const Texts& t) {
  store::DataRecord r;
  for (int f = 1; f <= store::kFieldCount; ++f) {
    std::string cp437, bad;
    EXPECT_TRUE(Utf8ToCp437(t[static_cast<size_t>(f - 1)], &cp437, &bad)) << bad;
    r.SetField(f, cp437.c_str());
  }
  return r;
}

// A phone's card of a person: N, FN, ADR, TEL and NOTE (the last three when there is
// something to put in them), and more lines.
std::string CardOf(const Texts& t, const std::string& uid, const std::string& more = "") {
  std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nN:" + t[1] + ";" + t[0] + ";;;\r\nFN:" + t[0] +
                     " " + t[1] + "\r\n";
  if (!(t[2] + t[3] + t[4] + t[5]).empty())
    card += "ADR;TYPE=HOME:;;" + t[2] + ";" + t[3] + ";" + t[4] + ";" + t[5] + ";\r\n";
  if (!t[6].empty()) card += "TEL;TYPE=CELL:" + t[6] + "\r\n";
  if (!t[7].empty()) card += "NOTE:" + t[7] + "\r\n";
  return card + more + "END:VCARD\r\n";
}

// ---- Files ---------------------------------------------------------------------------------

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A folder of its own for the test, on /dev/shm when that has room for it.
class ScratchFolder {
 public:
  ScratchFolder() {
    struct statvfs v {};
    const bool shm = ::statvfs("/dev/shm", &v) == 0 && v.f_bavail * v.f_frsize > (256ull << 20);
    std::string tmpl = std::string(shm ? "/dev/shm" : "/tmp") + "/zantp-sync-kill-XXXXXX";
    if (::mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~ScratchFolder() {
    if (!path_.empty()) fs::remove_all(path_);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Every file of a folder with its bytes, to start each round from the same book and cards.
using FolderImage = std::map<std::string, std::string>;

FolderImage ImageOf(const std::string& folder) {
  FolderImage image;
  for (const auto& e : fs::directory_iterator(folder)) image[e.path().filename()] = ReadText(e.path());
  return image;
}

void Restore(const std::string& folder, const FolderImage& image) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (const auto& [name, bytes] : image) WriteText(folder + "/" + name, bytes);
}

// What each file of the folders looks like: a file written, even with the same bytes, has
// another time.
std::map<std::string, std::string> Stamps(const std::vector<std::string>& folders) {
  std::map<std::string, std::string> stamps;
  for (const std::string& folder : folders)
    for (const auto& e : fs::directory_iterator(folder)) {
      struct stat st {};
      ::lstat(e.path().c_str(), &st);
      stamps[e.path()] = std::to_string(st.st_size) + " " + std::to_string(st.st_ino) + " " +
                         std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    }
  return stamps;
}

// ---- Running the program -------------------------------------------------------------------

struct ToolRun {
  bool killed = false;
  bool hung = false;
  int status = -1;     // the exit status when it was not killed
  long changes = 0;    // records written, cards written and removed, as far as inotify saw them
  double seconds = 0;  // from start to end
  std::string out, err;
};

// Where to kill a sync.
struct KillPoint {
  enum Kind {
    kAtFirstWrite,    // the first write to the book's folder, before any change
    kAfterChanges,    // once `changes` changes are seen
    kAtIndexes,       // the first write of an index file after one of the data file
    kAtState,         // as the state starts to be replaced
  } kind;
  long changes = 0;
  std::string Name() const {
    switch (kind) {
      case kAtFirstWrite: return "at the first write";
      case kAfterChanges: return "after " + std::to_string(changes) + " changes";
      case kAtIndexes: return "at the first index write after the data file's";
      case kAtState: return "as the state is replaced";
    }
    return "";
  }
};

// The writes of a sync to the book's folder and the vdir, as inotify reports them. A change
// is a write of the data file (a record changed or deleted, the journal written between two
// of them so that inotify never folds two into one; records added in bulk, a write of
// thousands), a card renamed into the folder or a card removed.
class ChangeWatch {
 public:
  ChangeWatch(const std::string& book, const std::string& vdir) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    book_ = ::inotify_add_watch(fd_, book.c_str(), IN_MODIFY | IN_CREATE);
    vdir_ = ::inotify_add_watch(fd_, vdir.c_str(), IN_MOVED_TO | IN_DELETE);
  }
  ~ChangeWatch() { ::close(fd_); }
  ChangeWatch(const ChangeWatch&) = delete;
  ChangeWatch& operator=(const ChangeWatch&) = delete;

  // Waits up to 5 ms for more, reads what there is; true once the kill point is reached.
  bool Reached(const KillPoint& kill) {
    pollfd p{fd_, POLLIN, 0};
    ::poll(&p, 1, 5);
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + got;) {
        const auto* e = reinterpret_cast<const inotify_event*>(at);
        at += sizeof(inotify_event) + e->len;
        const std::string name = e->len ? e->name : "";
        if (e->wd == book_) {
          firstWrite_ = true;
          if ((e->mask & IN_MODIFY) && name == store::kDataFileName) {
            ++changes_;
            dataWritten_ = true;
          }
          if ((e->mask & IN_MODIFY) && dataWritten_ && name.size() > 4 && name.substr(name.size() - 4) == ".INX")
            indexes_ = true;
          if ((e->mask & IN_CREATE) && name == "ZANTP.SY~") state_ = true;
        } else if (e->wd == vdir_ && name.size() > 4 && name.substr(name.size() - 4) == ".vcf") {
          ++changes_;
        }
      }
    }
    switch (kill.kind) {
      case KillPoint::kAtFirstWrite: return firstWrite_;
      case KillPoint::kAfterChanges: return changes_ >= kill.changes;
      case KillPoint::kAtIndexes: return indexes_;
      case KillPoint::kAtState: return state_;
    }
    return false;
  }
  long changes() const { return changes_; }

 private:
  int fd_, book_ = -1, vdir_ = -1;
  long changes_ = 0;
  bool firstWrite_ = false, dataWritten_ = false, indexes_ = false, state_ = false;
};

class Sync {
 public:
  Sync(std::string book, std::string vdir, std::string scratch)
      : book_(std::move(book)), vdir_(std::move(vdir)), scratch_(std::move(scratch)) {}

  const std::string& book() const { return book_; }
  const std::string& vdir() const { return vdir_; }

  // Runs zantp-tool with args; with a kill point, kills it there. Never waits more than a minute.
  ToolRun Tool(const std::vector<std::string>& args, const KillPoint* kill = nullptr) const {
    ToolRun run;
    std::unique_ptr<ChangeWatch> watch;
    if (kill) watch = std::make_unique<ChangeWatch>(book_, vdir_);
    const std::string outPath = scratch_ + "/out.txt", errPath = scratch_ + "/err.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> all = {ZANTP_TOOL_PATH, "-C", book_};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, ZANTP_TOOL_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0);
    if (spawned != 0) return run;

    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::seconds(60);
    int raw = 0;
    bool sent = false;
    while (::waitpid(pid, &raw, WNOHANG) != pid) {
      if (std::chrono::steady_clock::now() > deadline) {
        run.hung = true;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &raw, 0);
        break;
      }
      if (!watch) {
        ::usleep(1000);
      } else if (!sent && watch->Reached(*kill)) {
        ::kill(pid, SIGKILL);
        sent = true;
      }
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (watch) run.changes = watch->changes();
    run.killed = WIFSIGNALED(raw) && WTERMSIG(raw) == SIGKILL && !run.hung;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadText(outPath);
    run.err = ReadText(errPath);
    return run;
  }

  ToolRun SyncKilled(const KillPoint& kill) const { return Tool({"sync", vdir_}, &kill); }
  ToolRun SyncToTheEnd() const { return Tool({"sync", vdir_}); }

  // A sync never killed, its changes counted as the kill points count them.
  ToolRun Whole() const {
    const KillPoint never{KillPoint::kAfterChanges, 1L << 40};
    const ToolRun run = Tool({"sync", vdir_}, &never);
    EXPECT_FALSE(run.killed || run.hung) << run.out << run.err;
    return run;
  }

  // The people of the book's live records, as export --csv writes them.
  People BookPeople() const {
    const ToolRun run = Tool({"export", "--csv"});
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<CsvRow> rows;
    CsvError error;
    EXPECT_TRUE(ParseCsv(run.out, &rows, &error)) << DescribeCsvError(error);
    People people;
    for (size_t i = 1; i < rows.size(); ++i) {  // after the header row
      Texts t;
      EXPECT_EQ(rows[i].fields.size(), t.size());
      for (size_t f = 0; f < t.size() && f < rows[i].fields.size(); ++f) t[f] = rows[i].fields[f];
      people.insert(Key(t));
    }
    return people;
  }

  // The people of the card files, and each one's file.
  People CardPeople(std::multimap<std::string, std::string>* files = nullptr) const {
    People people;
    for (const auto& e : fs::directory_iterator(vdir_)) {
      const std::string name = e.path().filename();
      if (name.size() < 4 || name.front() == '.' || name.substr(name.size() - 4) != ".vcf") continue;
      CardFields fields;
      std::string error;
      EXPECT_TRUE(ReadCardFields(ReadText(e.path()), &fields, &error)) << name << ": " << error;
      Texts t;
      for (size_t f = 0; f < t.size(); ++f) t[f] = Cp437ToUtf8(fields.texts[f]);
      people.insert(Key(t));
      if (files) files->emplace(Key(t), name);
    }
    return people;
  }

 private:
  std::string book_, vdir_, scratch_;
};

// The differences of two multisets of people, a few of each kind: "" when they are equal.
std::string Difference(const People& expected, const People& actual) {
  std::string missing, extra;
  int nMissing = 0, nExtra = 0;
  for (auto it = expected.begin(); it != expected.end(); it = expected.upper_bound(*it)) {
    const long want = static_cast<long>(expected.count(*it)), got = static_cast<long>(actual.count(*it));
    if (got < want && nMissing++ < 5) missing += "\n  " + *it + " (" + std::to_string(want - got) + " missing)";
  }
  for (auto it = actual.begin(); it != actual.end(); it = actual.upper_bound(*it)) {
    const long want = static_cast<long>(expected.count(*it)), got = static_cast<long>(actual.count(*it));
    if (got > want && nExtra++ < 5) extra += "\n  " + *it + " (" + std::to_string(got - want) + " too many)";
  }
  if (nMissing + nExtra == 0) return "";
  return std::to_string(expected.size()) + " expected, " + std::to_string(actual.size()) + " held; " +
         std::to_string(nMissing) + " people missing" + missing + "\n" + std::to_string(nExtra) + " people extra" + extra;
}

// The counts of a summary line ("book 0 added, ... 0 matched, 0 conflicts") that are not the
// pairs left unchanged; "" when all are 0.
std::string WorkDone(const std::string& out) {
  static const std::regex count("([0-9]+) (added|changed|deleted|matched|conflicts?)");
  const size_t line = out.find("In step with");
  if (line == std::string::npos) return "no summary line";
  const std::string summary = out.substr(line, out.find('\n', line) - line);
  for (std::sregex_iterator it(summary.begin(), summary.end(), count), end; it != end; ++it)
    if ((*it)[1] != "0") return summary;
  return "";
}

// The files of a folder that are not cards (nor the book's files and state): what a sync left
// behind.
std::vector<std::string> Leftovers(const std::string& folder) {
  static const std::set<std::string> kKept = {"ZANTP.DTA", "I1ZANTP.INX", "I2ZANTP.INX", "ZANTP.SYN"};
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename();
    const bool card = name.size() > 4 && name.front() != '.' && name.substr(name.size() - 4) == ".vcf";
    if (!card && !kKept.count(name)) left.push_back(name);
  }
  return left;
}

// After a sync that ran to its end: both sides hold expected, the book passes its check, no
// file is left behind, and a further sync has nothing to do and writes nothing.
void ExpectInStep(const Sync& sync, const People& expected) {
  EXPECT_EQ(Leftovers(sync.book()), std::vector<std::string>{});
  EXPECT_EQ(Leftovers(sync.vdir()), std::vector<std::string>{});
  const std::string book = Difference(expected, sync.BookPeople()), cards = Difference(expected, sync.CardPeople());
  EXPECT_TRUE(book.empty()) << "the book: " << book;
  EXPECT_TRUE(cards.empty()) << "the cards: " << cards;
  const ToolRun check = sync.Tool({"check"});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  const auto before = Stamps({sync.book(), sync.vdir()});
  const ToolRun again = sync.SyncToTheEnd();
  EXPECT_EQ(again.status, 0) << again.out << again.err;
  EXPECT_EQ(WorkDone(again.out), "") << "the further sync did something";
  EXPECT_EQ(Stamps({sync.book(), sync.vdir()}), before) << "the further sync wrote a file";
}

// The k-th of a sequence of fractions of (0, 1) that any first part of covers it evenly: 1/2,
// 1/4, 3/4, 1/8, 5/8, 3/8, 7/8 ... (k from 1).
double Spread(int k) {
  double f = 0, bit = 0.5;
  for (; k > 0; k >>= 1, bit /= 2)
    if (k & 1) f += bit;
  return f;
}

// Kills the sync from the folders' images at its first write, its first write of the data
// file, its first index write after that, as it replaces its state, and after ever more
// changes of the sync spread over all of them: up to kills of them, and no more than fit in
// about 40 seconds (at least 6), so that a slow disk takes fewer. Each kill is followed by a
// sync to the end (every second time, one killed at its first change before it) and the
// checks of ExpectInStep.
void KillAtPointsSpreadOver(const Sync& sync, const FolderImage& book, const FolderImage& vdir,
                            const People& expected, int kills) {
  Restore(sync.book(), book);
  Restore(sync.vdir(), vdir);
  const ToolRun whole = sync.Whole();
  const long total = whole.changes;
  ASSERT_GT(total, Part(1000));
  ExpectInStep(sync, expected);
  std::vector<KillPoint> points = {{KillPoint::kAtFirstWrite}, {KillPoint::kAfterChanges, 1}, {KillPoint::kAtIndexes},
                                   {KillPoint::kAtState}};
  for (int k = 1; k <= kills; ++k)
    points.push_back({KillPoint::kAfterChanges, static_cast<long>(static_cast<double>(total) * Spread(k))});
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(40 * store::reliability::CrashScale());
  long rounds = 0, killed = 0, killedTwice = 0;
  for (const KillPoint& point : points) {
    if (rounds >= 6 && std::chrono::steady_clock::now() > end) break;
    SCOPED_TRACE("killed " + point.Name() + " of " + std::to_string(total));
    Restore(sync.book(), book);
    Restore(sync.vdir(), vdir);
    const ToolRun cut = sync.SyncKilled(point);
    ASSERT_FALSE(cut.hung) << "the sync to be killed did not end: " << cut.out << cut.err;
    ++rounds;
    killed += cut.killed;
    if (rounds % 2 == 0) {  // the sync that completes it killed as well, at its first change
      const ToolRun again = sync.SyncKilled({KillPoint::kAfterChanges, 1});
      ASSERT_FALSE(again.hung) << "the sync after the kill did not end: " << again.out << again.err;
      killedTwice += again.killed;
    }
    const ToolRun rest = sync.SyncToTheEnd();
    ASSERT_FALSE(rest.hung) << "the sync after the kill did not end: " << rest.out << rest.err;
    EXPECT_TRUE(rest.status == 0 || rest.status == 4) << rest.out << rest.err;
    ExpectInStep(sync, expected);
    if (::testing::Test::HasFailure()) break;
  }
  std::printf("%ld of %ld syncs killed inside the run, %ld of the syncs after them too (a whole one: %ld changes, "
              "%.2f s)\n",
              killed, rounds, killedTwice, total, whole.seconds);
  // The kill at the state's replacement can come after the rename on a fast machine.
  EXPECT_GE(killed, rounds - 1);
}

class SyncKill : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.path().empty());
    fs::create_directories(sync_.book());
    fs::create_directories(sync_.vdir());
  }

  // Appends the records as an import does, and closes the book properly.
  void MakeBook(const std::vector<Texts>& records) {
    store::NullStoreUi ui;
    store::Store s(platform::PosixFileSystem(), sync_.book(), ui);
    s.InitStore();
    ASSERT_EQ(s.OpenStore(), store::kStatusEmpty);
    std::vector<uint8_t> bytes;
    for (const Texts& t : records) {
      const store::DataRecord r = RecordOf(t);
      bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end());
    }
    ASSERT_EQ(s.AppendRecords(bytes.data(), records.size()), store::kStatusOk);
    ASSERT_EQ(s.SyncData(), store::kStatusOk);
    ASSERT_EQ(s.RebuildAllIndexes(), store::kStatusOk);
    ASSERT_EQ(s.CloseStore(), store::kStatusOk);
  }

  void PutCard(const std::string& name, const std::string& text) { WriteText(sync_.vdir() + "/" + name, text); }

  // The first sync's book and cards (kSide of each), and the people both sides hold after it.
  People MakeFirstSides() {
    std::vector<Texts> records;
    People expected;
    int n = 0;
    const auto both = [&](const Texts& t) { expected.insert(Key(t)); };
    // The same people on both sides.
    for (int i = 0; i < Part(1000); ++i, ++n) {
      records.push_back(PersonNo(n));
      PutCard("same-" + std::to_string(i) + ".vcf", CardOf(PersonNo(n), "same-" + std::to_string(i)));
      both(PersonNo(n));
    }
    // Alike: the record without a telephone, the card with only the name and one: the first
    // sync pairs them, each taking the fields only the other has.
    for (int i = 0; i < Part(300); ++i, ++n) {
      Texts record = PersonNo(n), card;
      record[6] = "";
      card[0] = record[0];
      card[1] = record[1];
      card[6] = WithTel({}, "556", n)[6];
      records.push_back(record);
      PutCard("alike-" + std::to_string(i) + ".vcf", CardOf(card, "alike-" + std::to_string(i)));
      record[6] = card[6];
      both(record);
    }
    // Alike but for their telephones, which differ: both are kept, on both sides.
    for (int i = 0; i < Part(100); ++i, ++n) {
      const Texts record = WithTel(PersonNo(n), "557", n), card = WithTel(PersonNo(n), "558", n);
      records.push_back(record);
      PutCard("differ-" + std::to_string(i) + ".vcf", CardOf(card, "differ-" + std::to_string(i)));
      both(record);
      both(card);
    }
    // Twice in the book, all eight fields alike: two cards.
    for (int i = 0; i < Part(50); ++i, ++n) {
      records.push_back(PersonNo(n));
      records.push_back(PersonNo(n));
      both(PersonNo(n));
      both(PersonNo(n));
    }
    // Only in the book, then only in the folder.
    while (records.size() < kSide) {
      records.push_back(PersonNo(n++));
      both(records.back());
    }
    for (int i = 0; Part(1400) + i < kSide; ++i, ++n) {
      PutCard("card-" + std::to_string(i) + ".vcf", CardOf(PersonNo(n), "card-" + std::to_string(i)));
      both(PersonNo(n));
    }
    firstFree_ = n;
    MakeBook(records);
    return expected;
  }

  // A first sync to the end, then on each side changes to pairs of its own: edits,
  // deletions, additions, the same pair changed on both sides (alike and not), changed on one
  // side and deleted on the other, deleted on both, and a card changed only outside the eight
  // fields; with pack, the book is packed after its changes, which moves its records.
  // *expected: the people both sides hold after the next sync.
  void ChangeBothSidesAfterAFirstSync(bool pack, People* expected) {
    People& people = *expected;
    people = MakeFirstSides();
    ASSERT_FALSE(HasFailure());
    const ToolRun first = sync_.SyncToTheEnd();
    ASSERT_EQ(first.status, 0) << first.out << first.err;

    // Each person paired once (not the people held twice or in two versions), with its
    // record's number and card's file.
    std::map<std::string, store::RecNo> recordOf;
    std::map<std::string, int> timesInBook;
    {
      store::NullStoreUi ui;
      store::Store s(platform::PosixFileSystem(), sync_.book(), ui);
      s.InitStore();
      ASSERT_EQ(s.OpenStoreForReading(), store::kStatusOk);
      s.ForEachDataRecord([&](store::RecNo n, const store::DataRecord& r) {
        if (r.DeletedFlag() != 0) return true;
        Texts t;
        for (int f = 1; f <= store::kFieldCount; ++f) t[static_cast<size_t>(f - 1)] = Cp437ToUtf8(r.Field(f));
        recordOf[Key(t)] = n;
        ++timesInBook[Key(t)];
        return true;
      });
      s.CloseStore();
    }
    std::multimap<std::string, std::string> cardFiles;
    const std::string cards = Difference(people, sync_.CardPeople(&cardFiles));
    ASSERT_TRUE(cards.empty()) << cards;
    std::vector<std::pair<Texts, std::pair<store::RecNo, std::string>>> pairs;
    for (int n = 0; n < firstFree_; ++n) {
      Texts t = PersonNo(n);
      if (n >= Part(1000) && n < Part(1300)) t[6] = WithTel({}, "556", n)[6];  // as the first sync merged them
      if (n >= Part(1300) && n < Part(1450)) continue;  // in two versions, or twice
      ASSERT_EQ(timesInBook[Key(t)], 1) << Key(t);
      ASSERT_EQ(cardFiles.count(Key(t)), 1u) << Key(t);
      pairs.push_back({t, {recordOf[Key(t)], cardFiles.find(Key(t))->second}});
    }
    ASSERT_GT(pairs.size(), static_cast<size_t>(Part(3000)));

    const auto remove = [&](const Texts& t) { people.erase(people.find(Key(t))); };
    const auto add = [&](const Texts& t) { people.insert(Key(t)); };
    std::vector<std::pair<store::RecNo, Texts>> edits;
    std::vector<store::RecNo> deletes;
    std::vector<Texts> adds;
    size_t at = 0;
    const auto each = [&](size_t count, const std::function<void(const Texts&, store::RecNo, const std::string&, int)>& f) {
      for (size_t i = 0; i < count; ++i, ++at) f(pairs[at].first, pairs[at].second.first, pairs[at].second.second, static_cast<int>(at));
    };
    const auto editCard = [&](const std::string& file, const Texts& t, const std::string& more = "") {
      PutCard(file, CardOf(t, file.substr(0, file.size() - 4), more));
    };
    each(Part(600), [&](const Texts& t, store::RecNo r, const std::string&, int i) {  // edited in the book
      edits.push_back({r, WithTel(t, "561", i)});
      remove(t);
      add(WithTel(t, "561", i));
    });
    each(Part(600), [&](const Texts& t, store::RecNo, const std::string& file, int) {  // edited on the phone
      Texts now = t;
      now[7] = "changed on the phone";
      now[3] = "Oslo";
      editCard(file, now);
      remove(t);
      add(now);
    });
    each(Part(100), [&](const Texts& t, store::RecNo, const std::string& file, int) {  // e-mail added on the phone
      editCard(file, t, "EMAIL:someone@example.org\r\n");
    });
    each(Part(400), [&](const Texts& t, store::RecNo r, const std::string&, int) {  // deleted in the book
      deletes.push_back(r);
      remove(t);
    });
    each(Part(400), [&](const Texts& t, store::RecNo, const std::string& file, int) {  // removed on the phone
      fs::remove(sync_.vdir() + "/" + file);
      remove(t);
    });
    each(Part(100), [&](const Texts& t, store::RecNo r, const std::string& file, int i) {  // edited on both sides: both kept
      edits.push_back({r, WithTel(t, "562", i)});
      editCard(file, WithTel(t, "563", i));
      remove(t);
      add(WithTel(t, "562", i));
      add(WithTel(t, "563", i));
    });
    each(Part(50), [&](const Texts& t, store::RecNo r, const std::string& file, int i) {  // edited alike on both sides
      edits.push_back({r, WithTel(t, "564", i)});
      editCard(file, WithTel(t, "564", i));
      remove(t);
      add(WithTel(t, "564", i));
    });
    each(Part(50), [&](const Texts& t, store::RecNo r, const std::string& file, int i) {  // edited in the book, removed on the phone
      edits.push_back({r, WithTel(t, "565", i)});
      fs::remove(sync_.vdir() + "/" + file);
      remove(t);
      add(WithTel(t, "565", i));
    });
    each(Part(50), [&](const Texts& t, store::RecNo r, const std::string& file, int i) {  // deleted in the book, edited on the phone
      deletes.push_back(r);
      editCard(file, WithTel(t, "566", i));
      remove(t);
      add(WithTel(t, "566", i));
    });
    each(Part(50), [&](const Texts& t, store::RecNo r, const std::string& file, int) {  // deleted on both sides
      deletes.push_back(r);
      fs::remove(sync_.vdir() + "/" + file);
      remove(t);
    });
    for (int i = 0; i < Part(500); ++i) {  // new on each side
      adds.push_back(PersonNo(firstFree_ + i));
      add(adds.back());
      PutCard("new-" + std::to_string(i) + ".vcf", CardOf(PersonNo(firstFree_ + Part(500) + i), "new-" + std::to_string(i)));
      add(PersonNo(firstFree_ + Part(500) + i));
    }
    {
      store::NullStoreUi ui;
      store::Store s(platform::PosixFileSystem(), sync_.book(), ui);
      s.InitStore();
      ASSERT_EQ(s.OpenStore(), store::kStatusOk);
      const auto makeCurrent = [&](store::RecNo n) {
        s.CurrentRecNo = n;
        ASSERT_EQ(s.ReadRecord(n, s.WorkRecord, s.CurrentRecord), store::kStatusOk);
        ASSERT_EQ(s.FindByRecNo(s.CurrentIndex, n, s.Indexes[static_cast<size_t>(s.CurrentIndex)].position),
                  store::kStatusOk);
      };
      for (const auto& [n, t] : edits) {
        makeCurrent(n);
        s.WorkRecord = RecordOf(t);
        ASSERT_EQ(s.UpdateRecord(), store::kStatusOk);
      }
      for (store::RecNo n : deletes) {
        makeCurrent(n);
        ASSERT_EQ(s.DeleteRecord(), store::kStatusOk);
      }
      for (const Texts& t : adds) {
        s.WorkRecord = RecordOf(t);
        ASSERT_EQ(s.AppendRecord(), store::kStatusOk);
      }
      if (pack) {
        ASSERT_EQ(s.PackStore(), store::kStatusOk);
      }
      ASSERT_EQ(s.CloseStore(), store::kStatusOk);
    }
  }

  ScratchFolder scratch_;
  Sync sync_{scratch_.path() + "/book", scratch_.path() + "/cards", scratch_.path()};
  int firstFree_ = 0;  // the number of the first person not used yet
};

TEST_F(SyncKill, AFirstSyncKilledAnywhereIsCompletedByTheNextWithEveryoneOnceOnBothSides) {
  const People expected = MakeFirstSides();
  ASSERT_FALSE(HasFailure());
  KillAtPointsSpreadOver(sync_, ImageOf(sync_.book()), ImageOf(sync_.vdir()), expected,
                         24 * store::reliability::CrashScale());
}

TEST_F(SyncKill, ASyncOfChangesOnBothSidesKilledAnywhereIsCompletedByTheNext) {
  People people;
  ChangeBothSidesAfterAFirstSync(false, &people);
  ASSERT_FALSE(HasFailure());
  KillAtPointsSpreadOver(sync_, ImageOf(sync_.book()), ImageOf(sync_.vdir()), people,
                         24 * store::reliability::CrashScale());
}

TEST_F(SyncKill, ASyncAfterAPackOfTheBookKilledAnywhereIsCompletedByTheNext) {
  People people;
  ChangeBothSidesAfterAFirstSync(true, &people);
  ASSERT_FALSE(HasFailure());
  KillAtPointsSpreadOver(sync_, ImageOf(sync_.book()), ImageOf(sync_.vdir()), people,
                         24 * store::reliability::CrashScale());
}

}  // namespace
}  // namespace zantp::tool
