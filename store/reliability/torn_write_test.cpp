// Tears the in-place write of an update and of a delete at every byte offset (every sector
// and memory-page boundary among them), and the write of its journal entry at the offsets
// that matter, with nothing written after the tear: once as a kill leaves the files (every
// write that was made is there) and once as a power cut leaves them (only what was synced,
// and the torn bytes themselves). After each the next start must give every record either
// wholly its old bytes or wholly its new ones, report the abnormal end, and a reindex must
// leave files that pass the checker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/test_file_systems.h"
#include "store/check.h"
#include "store/reliability/book_snapshot.h"
#include "store/reliability/record_maker.h"
#include "store/reliability/write_log.h"
#include "store/store.h"

namespace zantp::store::reliability {
namespace {

const std::string kFolder = "/book";
// Record 15 lies at bytes 4080..4351: its write crosses a sector and a memory page boundary.
constexpr RecNo kChanged = 15;
constexpr int kBookRecords = 30;

struct Change {
  const char* name;
  std::function<StoreStatus(Store&)> run;  // on the store with kChanged current
};

const std::vector<Change>& Changes() {
  static const std::vector<Change> changes = {
      {"update of field 3",
       [](Store& s) {
         s.WorkRecord.SetField(3, "a new address, long enough to fill its field");
         return s.UpdateRecord();
       }},
      {"update of both keys",
       [](Store& s) {
         s.WorkRecord.SetField(1, "Zelda");
         s.WorkRecord.SetField(2, "Aaronson");
         return s.UpdateRecord();
       }},
      {"delete", [](Store& s) { return s.DeleteRecord(); }},
  };
  return changes;
}

// A book of kBookRecords records, closed properly.
platform::MemFileSystem MakeBook() {
  platform::MemFileSystem mem;
  NullStoreUi ui;
  Store s(mem, kFolder, ui);
  RecordMaker maker(42);
  s.InitStore();
  EXPECT_EQ(s.OpenStore(), kStatusEmpty);
  for (int i = 0; i < kBookRecords; ++i) {
    s.WorkRecord = maker.Make("r" + std::to_string(i));
    EXPECT_EQ(s.AppendRecord(), kStatusOk);
  }
  EXPECT_EQ(s.CloseStore(), kStatusOk);
  return mem;
}

// Opens the book, makes kChanged current and runs the change through fs.
StoreStatus RunChange(platform::FileSystem& fs, const Change& change) {
  NullStoreUi ui;
  Store s(fs, kFolder, ui);
  s.InitStore();
  if (StoreStatus st = s.OpenStore(); st != kStatusOk && st != kStatusAlreadyTop) return st;
  s.CurrentRecNo = kChanged;
  if (s.ReadRecord(kChanged, s.CurrentRecord, s.WorkRecord) != kStatusOk) return kStatusIoError;
  if (s.FindByRecNo(s.CurrentIndex, kChanged, s.Indexes[s.CurrentIndex].position) != kStatusOk) return kStatusNotFound;
  return change.run(s);
  // The store goes without CloseStore, as a killed program does.
}

// The clean run of a change: the records after it, and the numbers and offsets of the write
// of its journal entry and of its in-place write of kChanged.
struct CleanRun {
  std::vector<DataRecord> after;
  long journalWrite = 0, recordWrite = 0;
  uint64_t journalOffset = 0, recordOffset = 0;
};

CleanRun RunClean(const platform::MemFileSystem& book, const Change& change) {
  platform::MemFileSystem mem = book;
  WriteLog log(mem);
  EXPECT_EQ(RunChange(log, change), kStatusOk);
  CleanRun run;
  run.after = DataRecords(mem, kFolder);
  for (size_t n = 0; n < log.writes.size() && run.recordWrite == 0; ++n) {
    const WriteLog::Write& w = log.writes[n];
    // The entry is the last write of the journal before the record's (the first one that
    // the journal ever gets fills its empty slots).
    if (w.file == kJournalFileName) {
      run.journalWrite = static_cast<long>(n) + 1;
      run.journalOffset = w.offset;
    }
    if (w.file == kDataFileName && w.offset == static_cast<uint64_t>(kChanged) * kRecordSize) {
      run.recordWrite = static_cast<long>(n) + 1;
      run.recordOffset = w.offset;
    }
  }
  return run;
}

enum class Model { kKill, kPowerCut };

// Tears write n after `torn` bytes; the files as the model leaves them.
platform::MemFileSystem TearAndCut(const platform::MemFileSystem& book, const Change& change, long n, size_t torn,
                                   Model model, const std::string& file, uint64_t offset) {
  platform::MemFileSystem mem = book;
  mem.TrackDurability();
  platform::FaultFileSystem faulty(mem);
  faulty.TearWriteAt(n, torn);
  RunChange(faulty, change);
  if (model == Model::kKill) return mem;
  platform::MemFileSystem cut = mem.AfterPowerCut();
  // The torn bytes reached the disk; everything after the last sync of each file did not.
  const std::string path = kFolder + "/" + file;
  if (cut.Exists(path) && torn > 0) {
    std::vector<uint8_t>& to = cut.Bytes(path);
    const std::vector<uint8_t>& from = mem.Bytes(path);
    if (to.size() < offset + torn) to.resize(static_cast<size_t>(offset + torn));
    std::copy_n(from.begin() + static_cast<std::ptrdiff_t>(offset), torn, to.begin() + static_cast<std::ptrdiff_t>(offset));
  }
  return cut;
}

// The start after the tear, the records against before and after, the reindex, the checker.
std::string Recover(platform::MemFileSystem& fs, const std::vector<DataRecord>& before,
                    const std::vector<DataRecord>& after, int* wholeNew) {
  NullStoreUi ui;
  {
    Store s(fs, kFolder, ui);
    s.InitStore();
    const StoreStatus st = s.OpenStore();
    if (st != kStatusAbnormalExit) return "the next start gave " + std::to_string(st) + ", not 3: " + s.LastError;
    const std::vector<DataRecord> now = DataRecords(fs, kFolder);
    if (now.size() != before.size()) return "the data file holds " + std::to_string(now.size()) + " records";
    for (size_t r = 0; r < now.size(); ++r) {
      if (now[r] == before[r]) continue;
      if (now[r] == after[r]) {
        ++*wholeNew;
        continue;
      }
      return "record " + std::to_string(r) + " is neither wholly old nor wholly new";
    }
    if (fs.Exists(kFolder + "/" + kJournalFileName)) return "the start left the journal";
    if (StoreStatus r = s.RebuildAllIndexes(); r != kStatusOk) return "the reindex gave " + std::to_string(r);
    if (StoreStatus c = s.CloseStore(); c != kStatusOk) return "the close gave " + std::to_string(c);
  }
  CheckReport report = CheckStoreFiles(fs, kFolder);
  if (!report.ok()) return "the checker fails after the reindex:\n" + FindingsText(report);
  for (const char* name : {kJournalFileName, kPackFileName})
    if (fs.Exists(kFolder + "/" + name)) return std::string(name) + " is left after a clean close";
  return "";
}

TEST(TornWrites, EveryRecordIsWhollyOldOrWhollyNewAfterAKillOrPowerCutInAnyByteOfAChange) {
  const platform::MemFileSystem book = MakeBook();
  ASSERT_FALSE(::testing::Test::HasFailure());
  platform::MemFileSystem copy = book;
  const std::vector<DataRecord> before = DataRecords(copy, kFolder);
  for (const Change& change : Changes()) {
    SCOPED_TRACE(change.name);
    const CleanRun clean = RunClean(book, change);
    ASSERT_GT(clean.journalWrite, 0) << "the change writes its journal entry";
    ASSERT_GT(clean.recordWrite, clean.journalWrite) << "before its record in place";
    struct Tear {
      long write;
      size_t bytes;
      const char* file;
      uint64_t offset;
    };
    std::vector<Tear> tears;
    for (size_t t = 0; t <= kRecordSize; ++t) tears.push_back({clean.recordWrite, t, kDataFileName, clean.recordOffset});
    for (size_t t : {size_t{0}, size_t{1}, size_t{8}, size_t{24}, size_t{295}, size_t{511}, size_t{512}})
      tears.push_back({clean.journalWrite, t, kJournalFileName, clean.journalOffset});
    int cases = 0, wholeNew = 0;
    for (const Tear& tear : tears) {
      for (Model model : {Model::kKill, Model::kPowerCut}) {
        platform::MemFileSystem fs = TearAndCut(book, change, tear.write, tear.bytes, model, tear.file, tear.offset);
        std::string e = Recover(fs, before, clean.after, &wholeNew);
        ++cases;
        ASSERT_TRUE(e.empty()) << (model == Model::kKill ? "kill" : "power cut") << " tearing the write of "
                               << tear.file << " after " << tear.bytes << " bytes: " << e;
      }
    }
    std::printf("%s: %d torn writes, the record wholly new after %d, wholly old after the rest\n", change.name, cases,
                wholeNew);
  }
}

}  // namespace
}  // namespace zantp::store::reliability
