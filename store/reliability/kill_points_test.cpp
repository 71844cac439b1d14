// Kills a process that packs a real address book, or imports rows into it in bulk, just
// before each change it makes in turn (every write, sync, create, rename, removal and folder
// sync), and at random moments of a larger pack; after each kill the user's recovery (start,
// reindex, close) must give every live record exactly once: none lost, none doubled, no
// deleted one back. A start that does not warn must find files that pass the checker.
//
// ZANTP_CRASH_SCALE=N (crash_scale.h) runs all of it over books (and imports) N times as
// large, and N times as many random kills.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/test_file_systems.h"
#include "store/check.h"
#include "store/reliability/book_snapshot.h"
#include "store/reliability/crash_scale.h"
#include "store/reliability/record_maker.h"
#include "store/store.h"
#include "store/test_support.h"

namespace zantp::store::reliability {
namespace {

// The three files of a book, to start each round from the same one.
struct Snapshot {
  std::map<std::string, std::vector<uint8_t>> files;

  static Snapshot Of(const std::string& folder) {
    Snapshot s;
    for (const char* name : kBookFiles) s.files[name] = FileBytes(platform::PosixFileSystem(), BookPath(folder, name));
    return s;
  }
  void Restore(const std::string& folder) const {
    ::unlink(BookPath(folder, kPackFileName).c_str());
    for (const auto& [name, bytes] : files) testing::WriteBytes(BookPath(folder, name), bytes);
  }
};

// A book of `records` records, every `deleteEvery`-th one deleted, closed properly; its live
// records.
RecordMultiset MakeBook(const std::string& folder, int records, int deleteEvery) {
  NullStoreUi ui;
  Store s(platform::PosixFileSystem(), folder, ui);
  RecordMaker maker(static_cast<uint32_t>(records));
  s.InitStore();
  EXPECT_EQ(s.OpenStore(), kStatusEmpty);
  // Appended as a bulk import does: one write, then both indexes rebuilt.
  std::vector<uint8_t> bytes;
  for (int i = 0; i < records; ++i) {
    const DataRecord r = maker.Make("k" + std::to_string(i));
    bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end());
  }
  EXPECT_EQ(s.AppendRecords(bytes.data(), static_cast<size_t>(records)), kStatusOk);
  EXPECT_EQ(s.SyncData(), kStatusOk);
  EXPECT_EQ(s.RebuildAllIndexes(), kStatusOk);
  for (RecNo r = 0; deleteEvery > 0 && r < records; r += deleteEvery) {
    s.CurrentRecNo = r;
    EXPECT_EQ(s.ReadRecord(r, s.WorkRecord, s.CurrentRecord), kStatusOk);
    EXPECT_EQ(s.FindByRecNo(s.CurrentIndex, r, s.Indexes[s.CurrentIndex].position), kStatusOk);
    EXPECT_GE(s.DeleteRecord(), 0);
  }
  EXPECT_EQ(s.CloseStore(), kStatusOk);
  return LiveRecords(DataRecords(platform::PosixFileSystem(), folder));
}

// Runs work on the book in a child process that kills itself just before its n-th change
// (0: never). True when the child was killed, false when the work ran to its end.
bool RunKilledAt(const std::string& folder, long n, const std::function<void(Store&)>& work) {
  pid_t pid = ::fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
    return false;
  }
  if (pid == 0) {
    platform::FaultFileSystem fs(platform::PosixFileSystem());
    if (n > 0) fs.StopAt(n, [] { ::raise(SIGKILL); });
    NullStoreUi ui;
    Store s(fs, folder, ui);
    s.InitStore();
    if (s.OpenStore() >= 0) work(s);
    s.CloseStore();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// What a recovery found, against the live records the book must hold.
struct Tally {
  long kills = 0, lost = 0, duplicated = 0, resurrected = 0;
  void Print(const char* what) const {
    std::printf("%s: %ld kills; records lost %ld, duplicated %ld, resurrected %ld\n", what, kills, lost, duplicated,
                resurrected);
  }
};

void Count(const RecordMultiset& expected, const RecordMultiset& deletedOnes, const RecordMultiset& actual,
           Tally& tally) {
  for (const auto& [bytes, n] : expected) {
    auto it = actual.find(bytes);
    const int got = it == actual.end() ? 0 : it->second;
    if (got < n) tally.lost += n - got;
    if (got > n) tally.duplicated += got - n;
  }
  for (const auto& [bytes, n] : actual)
    if (!expected.count(bytes)) (deletedOnes.count(bytes) ? tally.resurrected : tally.duplicated) += n;
}

// The user's recovery after a kill; an error text, empty when all held. *live receives the
// live records of the data file afterwards.
std::string Recover(const std::string& folder, RecordMultiset* live) {
  NullStoreUi ui;
  {
    Store s(platform::PosixFileSystem(), folder, ui);
    s.InitStore();
    const StoreStatus st = s.OpenStore();
    if (st < 0) return "the start after the kill gave " + std::to_string(st) + ": " + s.LastError;
    const bool warned = st == kStatusAbnormalExit || s.IndexesRebuilt;
    if (!warned || s.IndexesRebuilt) {
      // Trusted as it is (or rebuilt whole at the start): the files must be sound now.
      if (s.CloseStore() != kStatusOk) return "the close after a start without warning failed";
      CheckReport report = CheckStoreFiles(platform::PosixFileSystem(), folder);
      if (!report.ok())
        return "the start said " + std::to_string(st) + ", yet the checker finds:\n" + FindingsText(report);
      s.InitStore();
      if (s.OpenStore() < 0) return "the second start failed: " + s.LastError;
    }
    if (StoreStatus r = s.RebuildAllIndexes(); r != kStatusOk) return "the reindex gave " + std::to_string(r);
    *live = LiveRecords(DataRecords(platform::PosixFileSystem(), folder));
    int32_t walked = 0;
    IndexPosition pos{-1, 0};
    RecNo recNo = 0;
    for (StoreStatus w = s.FirstEntry(0, recNo, pos); w == kStatusOk; w = s.NextEntry(0, recNo, pos)) ++walked;
    int32_t expected = 0;
    for (const auto& [bytes, n] : *live) expected += n;
    if (walked != expected) return "the index walks " + std::to_string(walked) + " records, the data file holds " +
                                   std::to_string(expected) + " live ones";
    if (s.CloseStore() != kStatusOk) return "the close after the reindex failed";
  }
  CheckReport report = CheckStoreFiles(platform::PosixFileSystem(), folder);
  if (!report.ok()) return "the checker fails after the reindex:\n" + FindingsText(report);
  if (platform::PosixFileSystem().Exists(BookPath(folder, kPackFileName))) return "a packed file is left in the folder";
  return "";
}

// The deleted records of a book, for telling a resurrected one from a doubled one.
RecordMultiset DeletedRecords(const std::string& folder) {
  RecordMultiset deleted;
  for (DataRecord r : DataRecords(platform::PosixFileSystem(), folder))
    if (r.DeletedFlag() != 0) {
      r.SetDeletedFlag(0);
      ++deleted[std::vector<uint8_t>(r.bytes.begin(), r.bytes.end())];
    }
  return deleted;
}

void Pack(Store& s) { s.PackStore(); }

// Kills work before its first change, then before its second, and so on until it runs to its
// end, each time on the same book; after each kill the recovery, and expect(live records
// afterwards, killed) names the live records that the book must hold then.
Tally KillBeforeEachChange(const std::string& folder, const std::function<void(Store&)>& work,
                           const std::function<RecordMultiset(const RecordMultiset&, bool)>& expect) {
  const RecordMultiset deleted = DeletedRecords(folder);
  const Snapshot book = Snapshot::Of(folder);
  Tally tally;
  for (long n = 1;; ++n) {
    SCOPED_TRACE("killed before change " + std::to_string(n));
    book.Restore(folder);
    const bool killed = RunKilledAt(folder, n, work);
    RecordMultiset after;
    std::string e = Recover(folder, &after);
    EXPECT_TRUE(e.empty()) << e;
    if (!e.empty()) break;
    Count(expect(after, killed), deleted, after, tally);
    if (!killed) break;
    ++tally.kills;
    if (n >= 2000) {
      ADD_FAILURE() << "the work never ran out of changes";
      break;
    }
  }
  return tally;
}

TEST(KillPoints, APackKilledBeforeEachOfItsChangesKeepsEveryLiveRecordOnce) {
  testing::TempDir dir;
  const RecordMultiset live = MakeBook(dir.path(), 60 * CrashScale(), 2);
  ASSERT_FALSE(::testing::Test::HasFailure());
  Tally tally = KillBeforeEachChange(dir.path(), Pack, [&](const RecordMultiset&, bool) { return live; });
  tally.Print("pack killed before each change");
  EXPECT_GT(tally.kills, 10);
  EXPECT_EQ(tally.lost + tally.duplicated + tally.resurrected, 0);
}

// Records appended by a bulk import as the tool does it: the records in writes of several
// at the end of the data file, one sync, then both indexes built once.
TEST(KillPoints, ABulkImportKilledBeforeEachOfItsChangesKeepsAPrefixOfItsRowsOnce) {
  testing::TempDir dir;
  const RecordMultiset before = MakeBook(dir.path(), 20, 7);
  ASSERT_FALSE(::testing::Test::HasFailure());
  std::vector<std::vector<uint8_t>> rows;
  RecordMaker maker(99);
  for (int i = 0; i < 30 * CrashScale(); ++i) {
    DataRecord r = maker.Make("import-" + std::to_string(i));
    rows.emplace_back(r.bytes.begin(), r.bytes.end());
  }
  const auto import = [&](Store& s) {
    constexpr size_t kPerWrite = 7;
    for (size_t at = 0; at < rows.size(); at += kPerWrite) {
      std::vector<uint8_t> records;
      for (size_t i = at; i < rows.size() && i < at + kPerWrite; ++i) records.insert(records.end(), rows[i].begin(), rows[i].end());
      if (s.AppendRecords(records.data(), records.size() / kRecordSize) != kStatusOk) break;
    }
    if (s.SyncData() == kStatusOk) s.RebuildAllIndexes();
  };
  // The rows stored are the first m, each once, whatever m the kill left.
  const auto expect = [&](const RecordMultiset& after, bool killed) {
    RecordMultiset expected = before;
    size_t m = 0;
    while (m < rows.size() && after.count(rows[m])) ++expected[rows[m++]];
    if (!killed) {
      EXPECT_EQ(m, rows.size()) << "the import ran to its end";
    }
    return expected;
  };
  Tally tally = KillBeforeEachChange(dir.path(), import, expect);
  tally.Print("bulk import killed before each change");
  EXPECT_GT(tally.kills, 10);
  EXPECT_EQ(tally.lost + tally.duplicated + tally.resurrected, 0);
}

TEST(KillPoints, APackKilledAtRandomMomentsKeepsEveryLiveRecordOnce) {
  const int scale = CrashScale();
  testing::TempDir dir;
  const RecordMultiset live = MakeBook(dir.path(), 3000 * scale, 2);
  const RecordMultiset deleted = DeletedRecords(dir.path());
  ASSERT_FALSE(::testing::Test::HasFailure());
  const Snapshot book = Snapshot::Of(dir.path());
  // How long a whole pack takes, including the child's start: the kills spread over it.
  const auto start = std::chrono::steady_clock::now();
  RunKilledAt(dir.path(), 0, Pack);
  const double micros = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  std::mt19937 rng(20270101);
  Tally tally;
  long finished = 0;
  for (int round = 0; round < 40 * scale; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    book.Restore(dir.path());
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      NullStoreUi ui;
      Store s(platform::PosixFileSystem(), dir.path(), ui);
      s.InitStore();
      if (s.OpenStore() >= 0) s.PackStore();
      s.CloseStore();
      ::_exit(0);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % static_cast<unsigned>(micros + 1)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const bool killed = WIFSIGNALED(status);
    tally.kills += killed;
    finished += !killed;
    RecordMultiset after;
    std::string e = Recover(dir.path(), &after);
    ASSERT_TRUE(e.empty()) << e;
    Count(live, deleted, after, tally);
  }
  tally.Print(("pack of " + std::to_string(3000 * scale) + " records killed at random moments").c_str());
  std::printf("  (a whole pack takes %.0f us; %ld rounds ended before the kill)\n", micros, finished);
  EXPECT_EQ(tally.lost + tally.duplicated + tally.resurrected, 0);
}

}  // namespace
}  // namespace zantp::store::reliability
