// Kills a process that is changing a real address book at random moments, many times over
// (ZANTP_CRASH_SCALE=N: N times as many), and checks after each kill that the book comes
// back: the next start reports the abnormal end, a reindex succeeds, the files pass the
// checker, every change whose operation had returned before the kill is there with its last
// saved content, and the record of a change cut short is wholly old or wholly new.
//
// The child reports to the parent through a pipe: a message before each operation (what it
// is about to do) and one after it returned (the result). Each message is one write of less
// than PIPE_BUF bytes, so it arrives whole or not at all.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/file.h"
#include "store/check.h"
#include "store/reliability/book_snapshot.h"
#include "store/reliability/crash_scale.h"
#include "store/reliability/record_maker.h"
#include "store/store.h"
#include "store/test_support.h"

namespace zantp::store::reliability {
namespace {

constexpr int kRounds = 200;  // times CrashScale()
constexpr int kSeedRecords = 40;
constexpr int kMaxOpsPerChild = 400;

enum : char { kOpened = 'O', kBegin = 'B', kEnd = 'E', kBroken = 'X' };
enum : char { kAppend = 'A', kUpdate = 'U', kDelete = 'D' };

struct Message {
  char kind = 0;
  char op = 0;
  StoreStatus status = kStatusOk;
  RecNo recNo = 0;
  DataRecord content;  // begin: the record the operation will write; end: what it wrote
};
static_assert(sizeof(Message) < PIPE_BUF);

void Send(int fd, const Message& m) {
  // A short write cannot happen below PIPE_BUF; a failed one means the parent has gone.
  if (::write(fd, &m, sizeof m) != static_cast<ssize_t>(sizeof m)) ::_exit(3);
}

std::string Tag(uint32_t seed, int op) { return "c" + std::to_string(seed) + "-" + std::to_string(op); }

// Makes a random live record the current one, in a random one of the two orders.
bool PickRecord(Store& s, RecordMaker& maker) {
  if (s.ActiveCount <= 0) return false;
  if (maker.Next() % 8 == 0) s.SetCurrentIndex(1 - s.CurrentIndex);
  int i = s.CurrentIndex;
  StoreStatus st = s.FirstEntry(i, s.CurrentRecNo, s.Indexes[i].position);
  if (st != kStatusOk && st != kStatusAlreadyTop) return false;
  st = s.SkipEntries(i, static_cast<int32_t>(maker.Next() % s.ActiveCount), s.CurrentRecNo, s.Indexes[i].position);
  if (st != kStatusOk) return false;
  return s.ReadRecord(s.CurrentRecNo, s.WorkRecord, s.CurrentRecord) == kStatusOk;
}

// The child: opens the book and changes it until it is killed.
[[noreturn]] void RunChild(const std::string& folder, int fd, uint32_t seed) {
  NullStoreUi ui;
  Store s(platform::PosixFileSystem(), folder, ui);
  RecordMaker maker(seed);
  s.InitStore();
  Message m;
  m.kind = kOpened;
  m.status = s.OpenStore();
  Send(fd, m);
  for (int n = 0; n < kMaxOpsPerChild; ++n) {
    unsigned pick = maker.Next() % 10;
    Message begin;
    begin.kind = kBegin;
    if (pick < 5 || s.ActiveCount <= 0) {
      begin.op = kAppend;
      s.WorkRecord = maker.Make(Tag(seed, n));
      begin.recNo = s.TotalCount;
      begin.content = s.WorkRecord;
    } else {
      if (!PickRecord(s, maker)) {
        Message broken;
        broken.kind = kBroken;
        Send(fd, broken);
        for (;;) ::pause();
      }
      begin.recNo = s.CurrentRecNo;
      if (pick < 8) {
        begin.op = kUpdate;
        maker.Edit(s.WorkRecord, Tag(seed, n));
        begin.content = s.WorkRecord;
      } else {
        begin.op = kDelete;
        begin.content = s.WorkRecord;
        begin.content.SetDeletedFlag(1);
      }
    }
    Send(fd, begin);
    Message end = begin;
    end.kind = kEnd;
    switch (begin.op) {
      case kAppend: end.status = s.AppendRecord(); end.recNo = s.CurrentRecNo; break;
      case kUpdate: end.status = s.UpdateRecord(); break;
      default: end.status = s.DeleteRecord(); break;
    }
    Send(fd, end);
  }
  for (;;) ::pause();
}

// The parent's picture of the book: the content of every record by RecNo.
struct Model {
  std::vector<DataRecord> records;
  std::vector<uint8_t> tail;  // bytes after the last whole record at the last check,
  size_t tailAt = 0;          // when the file held this many whole records
  int cutShortNew = 0;        // updates and deletes cut short that were found wholly new
  int partialTails = 0;       // appends cut short that left a part of their record
  std::optional<Message> pending;  // the operation that began and did not return
  int live() const {
    int n = 0;
    for (const auto& r : records) n += r.DeletedFlag() == 0;
    return n;
  }
};

// Applies what the child reported; an error text for a result that no operation may give.
std::string Apply(Model& model, const Message& m) {
  if (m.kind == kBroken) return "the child could not pick a record to change";
  if (m.kind == kOpened) {
    if (m.status != kStatusOk && m.status != kStatusAlreadyTop && m.status != kStatusEmpty)
      return "OpenStore after a reindex and a normal close gave " + std::to_string(m.status);
    return "";
  }
  if (m.kind == kBegin) {
    model.pending = m;
    return "";
  }
  model.pending.reset();
  const std::string what = std::string(1, m.op) + " of RecNo " + std::to_string(m.recNo);
  if (m.op == kAppend) {
    if (m.status != kStatusOk) return what + " gave " + std::to_string(m.status);
    if (m.recNo != static_cast<RecNo>(model.records.size()))
      return what + ": expected RecNo " + std::to_string(model.records.size());
    model.records.push_back(m.content);
  } else {
    bool ok = m.op == kUpdate ? m.status == kStatusOk
                              : (m.status == kStatusOk || m.status == kStatusEmpty || m.status == kStatusBeyondTop);
    if (!ok) return what + " gave " + std::to_string(m.status);
    if (m.recNo < 0 || m.recNo >= static_cast<RecNo>(model.records.size())) return what + ": no such record";
    model.records[static_cast<size_t>(m.recNo)] = m.content;
  }
  return "";
}

// Compares the data file with the model; the record of an operation cut short must be
// wholly in its old or wholly in its new state (the kernel stops a write between memory
// pages when the process is killed, and the start writes the journal's copy over what such a
// write tore), and an append cut short may have left a part of its record at the end, which
// the store does not count. Afterwards the model is the file's state.
std::string CompareData(Model& model, const std::vector<uint8_t>& data) {
  const std::vector<DataRecord> actual = DataRecords(data);
  const std::vector<uint8_t> tail(data.begin() + static_cast<std::ptrdiff_t>(actual.size() * kRecordSize), data.end());
  const Message* p = model.pending ? &*model.pending : nullptr;
  const size_t expected = model.records.size();
  const bool appendCut = p && p->op == kAppend;
  if (actual.size() != expected && !(appendCut && actual.size() == expected + 1))
    return "the data file holds " + std::to_string(actual.size()) + " records, expected " + std::to_string(expected);
  for (size_t i = 0; i < expected; ++i) {
    if (actual[i] == model.records[i]) continue;
    if (p && p->op != kAppend && static_cast<size_t>(p->recNo) == i && actual[i] == p->content) {
      ++model.cutShortNew;
      continue;
    }
    return "record " + std::to_string(i) + " is '" + actual[i].Field(2) + "' '" + actual[i].Field(3) +
           "' deleted " + std::to_string(actual[i].DeletedFlag()) + ", expected '" + model.records[i].Field(2) + "' '" +
           model.records[i].Field(3) + "' deleted " + std::to_string(model.records[i].DeletedFlag());
  }
  if (actual.size() == expected + 1 && !(actual.back() == p->content))
    return "the record of the interrupted append has other content: '" + std::string(actual.back().Field(3)) + "'";
  // A tail left by an earlier cut-short append stays until the next append covers it.
  const bool oldTail = !model.tail.empty() && expected == model.tailAt;
  if (!tail.empty() && !(oldTail && tail == model.tail)) {
    bool fromAppend = appendCut && actual.size() == expected;
    for (size_t j = 0; fromAppend && j < tail.size(); ++j)
      fromAppend = tail[j] == p->content.bytes[j] || (oldTail && j < model.tail.size() && tail[j] == model.tail[j]);
    if (!fromAppend) return "the data file ends in " + std::to_string(tail.size()) + " bytes that no cut-short append wrote";
    ++model.partialTails;
  }
  model.records = actual;
  model.tail = tail;
  model.tailAt = actual.size();
  model.pending.reset();
  return "";
}

// What the start after a kill must say.
enum class Expect {
  kAnything,          // the kill came before the start had marked the book open
  kAbnormalEnd,       // kStatusAbnormalExit
  kWarning,           // kStatusAbnormalExit, or the advice of rebuilt indexes (a kill inside a reindex)
};

// Recovery as the user does it: start, reindex, close; then the checker and the data.
std::string RecoverAndVerify(const std::string& folder, Expect expect, Model& model) {
  NullStoreUi ui;
  {
    Store s(platform::PosixFileSystem(), folder, ui);
    s.InitStore();
    StoreStatus st = s.OpenStore();
    if ((expect == Expect::kAbnormalEnd && st != kStatusAbnormalExit) ||
        (expect == Expect::kWarning && st != kStatusAbnormalExit && !s.IndexesRebuilt))
      return "OpenStore after the kill gave " + std::to_string(st) + ", not " +
             (expect == Expect::kAbnormalEnd ? "kStatusAbnormalExit" : "kStatusAbnormalExit or rebuilt indexes");
    if (st < 0) return "OpenStore after the kill gave " + std::to_string(st) + ": " + s.LastError;
    if (StoreStatus r = s.RebuildAllIndexes(); r != kStatusOk) return "RebuildAllIndexes gave " + std::to_string(r);
    auto data = FileBytes(platform::PosixFileSystem(), BookPath(folder, kDataFileName));
    if (std::string e = CompareData(model, data); !e.empty()) return e;
    if (s.ActiveCount != model.live()) return "ActiveCount after the reindex is " + std::to_string(s.ActiveCount) + ", expected " + std::to_string(model.live());
    if (StoreStatus c = s.CloseStore(); c != kStatusOk) return "CloseStore gave " + std::to_string(c);
  }
  CheckReport report = CheckStoreFiles(platform::PosixFileSystem(), folder);
  if (!report.ok()) return "the checker fails after the reindex:\n" + FindingsText(report);
  return "";
}

// How far the reindexing child got before it was killed.
enum class ReindexKill { kBeforeStart, kDuringReindex, kAfterReindex };

// A second child that starts a reindex after the kill and is killed in turn; the running
// mean of the reindex time spreads these kills over it.

ReindexKill KillDuringReindex(const std::string& folder, std::mt19937& rng, double& reindexMicros) {
  int fds[2];
  if (::pipe(fds) != 0) return ReindexKill::kBeforeStart;
  pid_t pid = ::fork();
  if (pid < 0) return ReindexKill::kBeforeStart;
  if (pid == 0) {
    ::close(fds[0]);
    NullStoreUi ui;
    Store s(platform::PosixFileSystem(), folder, ui);
    s.InitStore();
    Message m;
    m.kind = kOpened;
    m.status = s.OpenStore();
    Send(fds[1], m);
    m.kind = kEnd;
    m.status = s.RebuildAllIndexes();
    Send(fds[1], m);
    for (;;) ::pause();
  }
  ::close(fds[1]);
  Message m;
  bool opened = ::read(fds[0], &m, sizeof m) == static_cast<ssize_t>(sizeof m);
  auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::microseconds(rng() % static_cast<unsigned>(1.2 * reindexMicros + 1)));
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  ReindexKill got = opened ? ReindexKill::kDuringReindex : ReindexKill::kBeforeStart;
  if (opened && ::read(fds[0], &m, sizeof m) == static_cast<ssize_t>(sizeof m)) {
    got = ReindexKill::kAfterReindex;
    EXPECT_EQ(m.status, kStatusOk) << "the reindex gave " << m.status;
    double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    reindexMicros = 0.8 * reindexMicros + 0.2 * us;
  }
  ::close(fds[0]);
  return got;
}

// Starts a book of a few records and closes it normally.
Model SeedBook(const std::string& folder) {
  NullStoreUi ui;
  Store s(platform::PosixFileSystem(), folder, ui);
  RecordMaker maker(7);
  s.InitStore();
  EXPECT_EQ(s.OpenStore(), kStatusEmpty);
  Model model;
  for (int i = 0; i < kSeedRecords; ++i) {
    s.WorkRecord = maker.Make("seed-" + std::to_string(i));
    EXPECT_EQ(s.AppendRecord(), kStatusOk);
    model.records.push_back(s.WorkRecord);
  }
  EXPECT_EQ(s.CloseStore(), kStatusOk);
  return model;
}

TEST(CrashRecovery, EveryChangeThatReturnedSurvivesKillNine) {
  testing::TempDir dir;
  Model model = SeedBook(dir.path());
  ASSERT_FALSE(::testing::Test::HasFailure());
  std::mt19937 rng(20261222);
  double opMicros = 1000;  // running mean of one operation's time, to spread the kills over it
  double reindexMicros = 1000;
  int killedInOpen = 0, killedInOp = 0, killedBetween = 0, killedInReindex = 0;

  const int rounds = kRounds * CrashScale();
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      RunChild(dir.path(), fds[1], static_cast<uint32_t>(round) * 7919u + 1u);
    }
    ::close(fds[1]);

    // Most kills fall among the operations, some during the start.
    bool killDuringOpen = rng() % 20 == 0;
    int opsBeforeKill = static_cast<int>(rng() % 6);
    std::vector<Message> received;
    std::string error;
    auto readOne = [&](Message& m) { return ::read(fds[0], &m, sizeof m) == static_cast<ssize_t>(sizeof m); };
    if (!killDuringOpen) {
      Message m;
      int ends = 0;
      auto start = std::chrono::steady_clock::now();
      while (ends < opsBeforeKill || received.empty()) {
        if (!readOne(m)) {
          error = "the child ended early";
          break;
        }
        received.push_back(m);
        if (m.kind == kEnd) ++ends;
        if (m.kind == kBroken) break;
        if (m.kind == kOpened) start = std::chrono::steady_clock::now();
      }
      if (ends > 0) {
        double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / ends;
        opMicros = 0.8 * opMicros + 0.2 * us;
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % static_cast<unsigned>(2 * opMicros + 1)));
    ::kill(pid, SIGKILL);
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    Message m;
    while (readOne(m)) received.push_back(m);
    ::close(fds[0]);
    ASSERT_TRUE(error.empty()) << error;

    bool opened = false;
    for (const Message& r : received) {
      opened |= r.kind == kOpened;
      std::string e = Apply(model, r);
      ASSERT_TRUE(e.empty()) << e;
    }
    if (!opened) ++killedInOpen;
    else if (model.pending) ++killedInOp;
    else ++killedBetween;
    Expect expect = opened ? Expect::kAbnormalEnd : Expect::kAnything;
    if (rng() % 8 == 0) {
      ReindexKill got = KillDuringReindex(dir.path(), rng, reindexMicros);
      ASSERT_FALSE(HasFailure());
      killedInReindex += got == ReindexKill::kDuringReindex;
      if (opened || got != ReindexKill::kBeforeStart) expect = Expect::kWarning;
    }
    std::string e = RecoverAndVerify(dir.path(), expect, model);
    ASSERT_TRUE(e.empty()) << e;
  }
  std::printf("kills: %d during the start, %d inside an operation, %d between operations, %d more inside a reindex; "
              "%zu records; torn records: 0 (an update or delete cut short found wholly new %d times, wholly old the "
              "others); appends cut short with a part of their record left: %d\n",
              killedInOpen, killedInOp, killedBetween, killedInReindex, model.records.size(), model.cutShortNew,
              model.partialTails);
}

}  // namespace
}  // namespace zantp::store::reliability
