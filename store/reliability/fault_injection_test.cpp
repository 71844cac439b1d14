// Runs a short working session (open, appends, updates, a delete, a pack, a reindex, a
// close) once cleanly, then again once for every write and every sync of it, with that
// write or sync failing (or torn, or the disk filling up there). Each time the operation
// that met the failure must report -1, never 0; a book that the next start calls sound
// must pass the checker; and after a reindex without the fault the checker passes and the
// live records are those from before or after the failed operation, nothing else.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <tuple>
#include <string>
#include <vector>

#include "platform/test_file_systems.h"
#include "store/check.h"
#include "store/reliability/book_snapshot.h"
#include "store/reliability/full_disk_file_system.h"
#include "store/reliability/record_maker.h"
#include "store/reliability/write_log.h"
#include "store/store.h"

namespace zantp::store::reliability {
namespace {

const std::string kFolder = "/book";

// ---- The session --------------------------------------------------------------------

struct Step {
  const char* name;
  std::function<StoreStatus(Store&, RecordMaker&)> run;
};

std::string NewTag(RecordMaker& maker) { return "t" + std::to_string(maker.Next() % 100000); }

// Makes the record `skip` places after the first (counted round), in the current order,
// the current one.
StoreStatus MoveTo(Store& s, int32_t skip) {
  int i = s.CurrentIndex;
  StoreStatus st = s.FirstEntry(i, s.CurrentRecNo, s.Indexes[i].position);
  if (st != kStatusOk && st != kStatusAlreadyTop) return st;
  if ((st = s.SkipEntries(i, skip % s.ActiveCount, s.CurrentRecNo, s.Indexes[i].position)) != kStatusOk) return st;
  return s.ReadRecord(s.CurrentRecNo, s.WorkRecord, s.CurrentRecord);
}

StoreStatus Append(Store& s, RecordMaker& maker) {
  s.WorkRecord = maker.Make(NewTag(maker));
  return s.AppendRecord();
}

const std::vector<Step>& Session() {
  static const std::vector<Step> steps = {
      {"open", [](Store& s, RecordMaker&) { s.InitStore(); return s.OpenStore(); }},
      {"append", Append},
      {"append", Append},
      {"append", Append},
      {"update of both keys",
       [](Store& s, RecordMaker& maker) {
         if (StoreStatus st = MoveTo(s, 1); st != kStatusOk) return st;
         s.WorkRecord.SetField(1, "Zelda");
         s.WorkRecord.SetField(2, "Aaronson");
         s.WorkRecord.SetField(3, NewTag(maker).c_str());
         return s.UpdateRecord();
       }},
      {"update of field 3",
       [](Store& s, RecordMaker& maker) {
         if (StoreStatus st = MoveTo(s, 2); st != kStatusOk) return st;
         s.WorkRecord.SetField(3, NewTag(maker).c_str());
         return s.UpdateRecord();
       }},
      {"delete",
       [](Store& s, RecordMaker&) {
         if (StoreStatus st = MoveTo(s, 0); st != kStatusOk) return st;
         return s.DeleteRecord();
       }},
      {"pack", [](Store& s, RecordMaker&) { return s.PackStore(); }},
      {"append", Append},
      {"update in the first-name order",
       [](Store& s, RecordMaker& maker) {
         s.SetCurrentIndex(1);
         if (StoreStatus st = MoveTo(s, 3); st != kStatusOk) return st;
         s.WorkRecord.SetField(1, "Aaron");
         s.WorkRecord.SetField(3, NewTag(maker).c_str());
         return s.UpdateRecord();
       }},
      {"reindex", [](Store& s, RecordMaker&) { return s.RebuildAllIndexes(); }},
      {"close", [](Store& s, RecordMaker&) { return s.CloseStore(); }},
  };
  return steps;
}

constexpr uint32_t kSessionSeed = 99;

// ---- The clean run -------------------------------------------------------------------

// What the clean session did: per step its result and the writes and syncs counted at its
// end, and the live records before the first step (live[0]) and after each (live[k + 1]).
struct CleanRun {
  std::vector<StoreStatus> results;
  std::vector<std::string> writeFiles;  // the file of write n at writeFiles[n - 1]
  std::vector<long> writesAfter, syncsAfter;
  std::vector<RecordMultiset> live;
};

CleanRun RunClean(platform::MemFileSystem& base) {
  platform::MemFileSystem mem;
  CopyBook(base, mem, kFolder);
  WriteLog log(mem);
  platform::FaultFileSystem fs(log);
  NullStoreUi ui;
  Store s(fs, kFolder, ui);
  RecordMaker maker(kSessionSeed);
  CleanRun run;
  run.live.push_back(LiveRecords(DataRecords(mem, kFolder)));
  for (const Step& step : Session()) {
    run.results.push_back(step.run(s, maker));
    run.writesAfter.push_back(fs.writes());
    run.syncsAfter.push_back(fs.syncs());
    run.live.push_back(LiveRecords(DataRecords(mem, kFolder)));
  }
  for (const WriteLog::Write& w : log.writes) run.writeFiles.push_back(w.file);
  return run;
}

// ---- Books to start from ---------------------------------------------------------------

// 26 records, three of them deleted, closed normally: the first appends of the session
// split a leaf of the "last" index (27 entries a page), and the pack has work to do.
void MakeBook(platform::MemFileSystem& mem) {
  NullStoreUi ui;
  Store s(mem, kFolder, ui);
  RecordMaker maker(5);
  s.InitStore();
  ASSERT_EQ(s.OpenStore(), kStatusEmpty);
  for (int i = 0; i < 26; ++i) {
    s.WorkRecord = maker.Make("b" + std::to_string(i));
    ASSERT_EQ(s.AppendRecord(), kStatusOk);
  }
  for (int skip : {5, 11, 17}) {
    ASSERT_EQ(MoveTo(s, skip), kStatusOk);
    ASSERT_EQ(s.DeleteRecord(), kStatusOk);
  }
  ASSERT_EQ(s.CloseStore(), kStatusOk);
}

// ---- One run with a fault --------------------------------------------------------------

enum class Fault { kWrite, kSync, kDiskFull, kFailAllAtStep };

struct FaultCase {
  Fault fault;
  long n;             // the failing write or sync (1-based), or the step for kFailAllAtStep
  size_t tornBytes;   // bytes that the failing write still writes
};

std::string Describe(const FaultCase& c) {
  switch (c.fault) {
    case Fault::kWrite: return "write " + std::to_string(c.n) + " fails" + (c.tornBytes ? " after " + std::to_string(c.tornBytes) + " bytes" : "");
    case Fault::kSync: return "sync " + std::to_string(c.n) + " fails";
    case Fault::kDiskFull: return "disk full from write " + std::to_string(c.n) + (c.tornBytes ? " (" + std::to_string(c.tornBytes) + " bytes of it written)" : "");
    case Fault::kFailAllAtStep: return "every write and sync fails from step " + std::to_string(c.n);
  }
  return "";
}

// The step that meets the fault in a run that is the clean run up to it.
size_t FailingStep(const CleanRun& clean, const FaultCase& c) {
  if (c.fault == Fault::kFailAllAtStep) return static_cast<size_t>(c.n);
  const std::vector<long>& counts = c.fault == Fault::kSync ? clean.syncsAfter : clean.writesAfter;
  size_t k = 0;
  while (k < counts.size() && counts[k] < c.n) ++k;
  return k;
}

std::string CheckFiles(platform::FileSystem& fs, const char* when) {
  CheckReport report = CheckStoreFiles(fs, kFolder);
  return report.ok() ? "" : std::string("the checker fails ") + when + ":\n" + FindingsText(report);
}

// Runs the session with the fault; an error text, empty when all held.
std::string RunWithFault(platform::MemFileSystem& base, const CleanRun& clean, const FaultCase& c) {
  const std::vector<Step>& steps = Session();
  const size_t target = FailingStep(clean, c);
  if (target >= steps.size()) return "";
  std::string at = std::string("step ") + std::to_string(target) + " (" + steps[target].name + ")";
  if ((c.fault == Fault::kWrite || c.fault == Fault::kDiskFull) && c.n <= static_cast<long>(clean.writeFiles.size()))
    at += ", a write to " + clean.writeFiles[static_cast<size_t>(c.n - 1)];
  at += ": ";

  platform::MemFileSystem mem;
  CopyBook(base, mem, kFolder);
  platform::FaultFileSystem faulty(mem);
  FullDiskFileSystem filling(mem);
  platform::FileSystem* fs = &faulty;
  switch (c.fault) {
    case Fault::kWrite: faulty.FailWriteAt(c.n, c.tornBytes); break;
    case Fault::kSync: faulty.FailSyncAt(c.n); break;
    case Fault::kDiskFull: filling.FullFromWrite(c.n, c.tornBytes); fs = &filling; break;
    case Fault::kFailAllAtStep: break;
  }
  const bool stillFull = c.fault == Fault::kDiskFull || c.fault == Fault::kFailAllAtStep;
  NullStoreUi ui;
  {
    Store s(*fs, kFolder, ui);
    RecordMaker maker(kSessionSeed);
    for (size_t k = 0; k <= target; ++k) {
      if (c.fault == Fault::kFailAllAtStep && k == target) faulty.FailAll(true);
      StoreStatus st = steps[k].run(s, maker);
      if (k < target && st != clean.results[k])
        return std::string("step ") + std::to_string(k) + " (" + steps[k].name + ") gave " + std::to_string(st) +
               " before the fault, " + std::to_string(clean.results[k]) + " without it";
      if (k == target && st != kStatusIoError) return at + "it met the failure and gave " + std::to_string(st) + ", not -1";
    }
    if (!stillFull) {
      auto data = FileBytes(mem, BookPath(kFolder, kDataFileName));
      if (s.TotalCount != static_cast<int32_t>(data.size() / kRecordSize))
        return at + "after the failure TotalCount is " + std::to_string(s.TotalCount) + " but the data file holds " +
               std::to_string(data.size() / kRecordSize) + " records";
    }
    // The user leaves the program; on a disk that is still full the close of an open book
    // must fail too.
    if (target > 0 && std::string(steps[target].name) != "close") {
      StoreStatus st = s.CloseStore();
      if (stillFull && st != kStatusIoError) return at + "CloseStore on a full disk gave " + std::to_string(st) + ", not -1";
    }
  }
  faulty.FailAll(false);
  filling.FreeSpace();

  // A start that gives no warning (neither kStatusAbnormalExit nor the reindex advice of
  // rebuilt indexes) trusts the indexes: then they must be sound as they are.
  {
    Store s(mem, kFolder, ui);
    s.InitStore();
    StoreStatus st = s.OpenStore();
    if (st < 0) return at + "the next start gave " + std::to_string(st) + ": " + s.LastError;
    if (st != kStatusAbnormalExit && !s.IndexesRebuilt) {
      if (s.CloseStore() != kStatusOk) return at + "CloseStore after a clean start failed";
      if (std::string e = CheckFiles(mem, "on a book that the next start calls sound"); !e.empty()) return at + e;
    }
  }
  // Recovery: reindex without the fault.
  {
    Store s(mem, kFolder, ui);
    s.InitStore();
    if (StoreStatus st = s.OpenStore(); st < 0) return at + "the recovery start gave " + std::to_string(st);
    if (StoreStatus st = s.RebuildAllIndexes(); st != kStatusOk) return at + "RebuildAllIndexes gave " + std::to_string(st);
    if (StoreStatus st = s.CloseStore(); st != kStatusOk) return at + "CloseStore after the reindex gave " + std::to_string(st);
  }
  if (std::string e = CheckFiles(mem, "after a reindex"); !e.empty()) return at + e;
  RecordMultiset live = LiveRecords(DataRecords(mem, kFolder));
  if (live != clean.live[target] && live != clean.live[target + 1])
    return at + "the live records are neither those before nor those after it; against before:\n" +
           MultisetDifference(clean.live[target], live);
  return "";
}

// ---- The tests -------------------------------------------------------------------------

class FaultInjection : public ::testing::Test {
 protected:
  // Both starting points: an existing book, and an empty folder that the open fills.
  void SetUp() override {
    MakeBook(book_);
    ASSERT_FALSE(HasFatalFailure());
    bookRun_ = RunClean(book_);
    emptyRun_ = RunClean(empty_);
    for (const CleanRun* run : {&bookRun_, &emptyRun_})
      for (size_t k = 0; k < run->results.size(); ++k)
        ASSERT_NE(run->results[k], kStatusIoError) << "the clean session fails at step " << k << " (" << Session()[k].name << ")";
  }

  // Runs every case that make(n) gives for n = 1.. until the fault lies beyond the session.
  void RunAll(const std::function<FaultCase(long)>& make) {
    for (auto [base, run, name] : {std::tuple{&book_, &bookRun_, "existing book"}, std::tuple{&empty_, &emptyRun_, "empty folder"}}) {
      int failures = 0;
      long n = 1;
      for (;; ++n) {
        FaultCase c = make(n);
        if (FailingStep(*run, c) >= Session().size()) break;
        std::string e = RunWithFault(*base, *run, c);
        if (!e.empty() && ++failures <= 5) ADD_FAILURE() << name << ", " << Describe(c) << ": " << e;
      }
      if (failures > 5) ADD_FAILURE() << name << ": " << failures - 5 << " more failing cases";
      std::printf("%s: %ld cases\n", name, n - 1);
    }
  }

  platform::MemFileSystem book_, empty_;
  CleanRun bookRun_, emptyRun_;
};

TEST_F(FaultInjection, EachFailedWriteIsReportedAndLosesNothing) {
  RunAll([](long n) { return FaultCase{Fault::kWrite, n, 0}; });
}

TEST_F(FaultInjection, EachTornWriteIsReportedAndLosesNothing) {
  for (size_t torn : {size_t{1}, size_t{100}, size_t{271}, size_t{600}, size_t{1024}})
    RunAll([torn](long n) { return FaultCase{Fault::kWrite, n, torn}; });
}

TEST_F(FaultInjection, EachFailedSyncIsReportedAndLosesNothing) {
  RunAll([](long n) { return FaultCase{Fault::kSync, n, 0}; });
}

TEST_F(FaultInjection, ADiskThatFillsUpInAnyWriteLosesNothing) {
  for (size_t partial : {size_t{0}, size_t{150}})
    RunAll([partial](long n) { return FaultCase{Fault::kDiskFull, n, partial}; });
}

TEST_F(FaultInjection, AFullDiskAtEachStepIsReportedAndLosesNothing) {
  RunAll([](long n) { return FaultCase{Fault::kFailAllAtStep, n - 1, 0}; });
}

}  // namespace
}  // namespace zantp::store::reliability
