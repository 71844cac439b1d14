#include <gtest/gtest.h>

#include <algorithm>

#include "store/store_fixture_test.h"

namespace zantp::store::testing {
namespace {

class Rebuild : public EmptyStoreFixture {};

TEST_F(Rebuild, FromAnEmptyDataFileLeavesOnlyTheHeaderPage) {
  store->CurrentRecNo = 9;
  ui.shown.clear();
  ASSERT_EQ(store->RebuildIndex(0), kStatusOk);
  EXPECT_EQ(IndexBytes(0).size(), 1024u);
  EXPECT_EQ(GetI32(&IndexBytes(0)[kHeaderRootOffset]), 0);
  EXPECT_EQ(StoredValidFlag(), 0);
  EXPECT_EQ(ui.At(1), std::vector<std::string>{"Reindexing 0 keys for index file 0 ..."});
  EXPECT_EQ(ui.At(60), std::vector<std::string>{"Counter : 0"});
  EXPECT_EQ(ui.At(70), std::vector<std::string>{"0"});
  EXPECT_EQ(store->CurrentRecNo, 0);
  EXPECT_EQ(store->ActiveCount, 0);
}

TEST_F(Rebuild, ShowsTheCounterEveryFiftyKeysAndAtTheEnd) {
  for (int i = 0; i < 120; ++i) Add({"F" + std::to_string(i), "L" + std::to_string(1000 - i)});
  ui.shown.clear();
  ui.clears = 0;
  ASSERT_EQ(store->RebuildIndex(1), kStatusOk);
  EXPECT_EQ(ui.clears, 1);
  EXPECT_EQ(ui.At(1), std::vector<std::string>{"Reindexing 120 keys for index file 1 ..."});
  EXPECT_EQ(ui.At(70), (std::vector<std::string>{"50", "100", "120"}));
  EXPECT_EQ(Leaves(1).size(), 120u);
}

// A rebuild builds its tree in memory and writes the file whole (both indexes at once, a
// book this large); the file must be the one that inserting the same keys through the page
// cache, one append at a time, gives: four levels, many equal keys, bytes after the keys'
// terminators, a record deleted.
TEST_F(Rebuild, GivesTheFilesThatAppendingEveryRecordOneByOneGives) {
  uint32_t x = 7;
  std::vector<DataRecord> book;
  for (int i = 0; i < 25000; ++i) {
    x = x * 1103515245u + 12345u;
    DataRecord r = MakeRecord({"F" + std::to_string((x >> 8) % 40), "L" + std::to_string((x >> 16) % 5000)});
    if (i % 7 == 0) r.bytes[14 + 10] = static_cast<uint8_t>('a' + i % 26);  // after the last name's NUL
    book.push_back(r);
  }
  AddInBulk(book);
  MakeCurrent(1234);
  ASSERT_EQ(store->DeleteRecord(), kStatusOk);
  // Appending gave the entry of record 1234 its flag; a rebuild takes it from the record.
  Restart();
  ASSERT_EQ(store->RebuildAllIndexes(), kStatusOk);
  Restart();
  const std::vector<uint8_t> rebuilt0 = IndexBytes(0), rebuilt1 = IndexBytes(1);
  const std::vector<uint8_t> data = DataBytes();
  Stop();
  for (const char* name : {kDataFileName, kIndexFileNames[0], kIndexFileNames[1]}) mem.Remove(PathOf(name));
  ASSERT_EQ(Start(), kStatusEmpty);
  for (size_t at = 0; at < data.size(); at += kRecordSize) {
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(at), kRecordSize, store->WorkRecord.bytes.begin());
    const uint16_t flag = store->WorkRecord.DeletedFlag();
    // AppendRecord clears the flag; the flagged record is appended as InsertKey would enter it.
    ASSERT_EQ(store->AppendRecord(), kStatusOk);
    if (flag != 0) {
      MakeCurrent(static_cast<RecNo>(at / kRecordSize));
      ASSERT_EQ(store->DeleteRecord(), kStatusOk);
    }
  }
  Stop();
  Start();
  EXPECT_TRUE(IndexBytes(1) == rebuilt1) << "I2ZANTP.INX";
  EXPECT_GT(IndexBytes(0).size(), 1000u * kPageSize);
  EXPECT_EQ(IndexBytes(0).size(), rebuilt0.size());
  // "last": equal but for the deleted count and flag, which the delete set in both.
  EXPECT_TRUE(IndexBytes(0) == rebuilt0) << "I1ZANTP.INX";
}

// Stopped in either index of a rebuild of both, or failing to write either file, the rebuild
// says so, nothing is current, and the next start asks for a reindex, which then succeeds.
TEST_F(Rebuild, OfBothIndexesStopsWhereverItIsAskedOrAWriteFails) {
  std::vector<DataRecord> book;
  for (int i = 0; i < 30000; ++i) book.push_back(MakeRecord({"F" + std::to_string(i % 97), "L" + std::to_string((i * 31) % 1009)}));
  AddInBulk(book);
  for (long after : {0L, 5000L, 29999L, 45000L}) {
    SCOPED_TRACE("stopped after " + std::to_string(after) + " asks");
    ui.stopAsks = 0;
    ui.stopAfter = after;
    EXPECT_EQ(store->RebuildAllIndexes(), kStatusInterrupted);
    EXPECT_EQ(store->IndexesValid, 0);
    EXPECT_EQ(store->ActiveCount, 0);
  }
  ui.stopAfter = -1;
  // The write of the first index's file fails, or the second's.
  for (long write : {1L, 2L}) {
    faults.FailWriteAt(write);
    EXPECT_EQ(store->RebuildAllIndexes(), kStatusIoError);
    EXPECT_EQ(store->IndexesValid, 0);
    EXPECT_FALSE(store->LastError.empty());
  }
  faults.FailWriteAt(0);
  // An index file cut short by the failed write cannot take the flag: the start rebuilds it.
  store->CloseStore();
  store.reset();
  const StoreStatus st = Start();
  EXPECT_TRUE(st == kStatusAbnormalExit || store->IndexesRebuilt) << st;
  ASSERT_EQ(store->RebuildAllIndexes(), kStatusOk);
  EXPECT_EQ(store->ActiveCount, 30000);
  Stop();
  ExpectFilesSound();
}

TEST_F(Rebuild, GivesEveryRecordAnEntryWithItsOwnDeletedFlag) {
  Add({"Ann", "Smith"});
  Add({"Bob", "Smith"});
  Add({"Cy", "Smith"});
  Add({"Dan", "Adams"});
  MakeCurrent(1);
  store->DeleteRecord();
  // An edit leaves a flagged entry behind; a rebuild drops it.
  MakeCurrent(3);
  store->WorkRecord.SetField(2, "Baker");
  store->UpdateRecord();
  ASSERT_EQ(Leaves(0).size(), 5u);

  ASSERT_EQ(store->RebuildAllIndexes(), kStatusOk);
  EXPECT_EQ(store->IndexesValid, 1);
  // Equal keys may lie in any order among themselves.
  auto last = Leaves(0);
  ASSERT_EQ(last.size(), 4u);
  EXPECT_EQ(last[0], (LeafEntry{0, 3, "Baker"}));
  std::sort(last.begin() + 1, last.end(), [](const LeafEntry& a, const LeafEntry& b) { return a.recNo < b.recNo; });
  EXPECT_EQ(last, (std::vector<LeafEntry>{{0, 3, "Baker"}, {0, 0, "Smith"}, {1, 1, "Smith"}, {0, 2, "Smith"}}));
  EXPECT_EQ(Leaves(1), (std::vector<LeafEntry>{{0, 0, "Ann"}, {1, 1, "Bob"}, {0, 2, "Cy"}, {0, 3, "Dan"}}));
  EXPECT_EQ(store->DeletedCount, 1);
  EXPECT_EQ(store->ActiveCount, 3);
  EXPECT_EQ(StoredDeletedCount(), 1);
  EXPECT_EQ(StoredValidFlag(), 0);
  EXPECT_EQ(store->CurrentRecNo, 3);  // the last record read
}

TEST_F(Rebuild, BringsBackEverySavedRecordAfterTheProgramWasKilled) {
  for (int i = 0; i < 300; ++i) Add({"F" + std::to_string(i % 7), "L" + std::to_string(i)});
  Kill();
  ASSERT_EQ(Start(), kStatusAbnormalExit);
  ASSERT_EQ(store->RebuildAllIndexes(), kStatusOk);
  EXPECT_EQ(store->ActiveCount, 300);
  EXPECT_EQ(Browse().size(), 300u);
  store->SetCurrentIndex(1);
  EXPECT_EQ(Browse().size(), 300u);
  ExpectFilesSound();
  Stop();
  EXPECT_EQ(Start(), kStatusOk);
}

TEST_F(Rebuild, FailsAndStaysInvalidWhenAWriteFails) {
  for (int i = 0; i < 60; ++i) Add({"F" + std::to_string(i), "L" + std::to_string(i)});
  // Each of the writes that a rebuild makes, failed in turn.
  const long before = faults.writes();
  ASSERT_EQ(store->RebuildAllIndexes(), kStatusOk);
  const long writes = faults.writes() - before;
  ASSERT_GE(writes, 2);
  for (long n = 1; n <= writes; ++n) {
    faults.FailWriteAt(n);
    EXPECT_EQ(store->RebuildAllIndexes(), kStatusIoError) << n;
    EXPECT_EQ(store->IndexesValid, 0) << n;
    EXPECT_FALSE(store->LastError.empty()) << n;
    faults.FailWriteAt(0);
  }
  ASSERT_EQ(store->RebuildAllIndexes(), kStatusOk);
  EXPECT_EQ(Browse().size(), 60u);
}

using Pack = Rebuild;

TEST_F(Pack, MovesLiveRecordsIntoTheHolesAndCutsTheFile) {
  Add({"Ann", "A"});
  Add({"Bob", "B"});
  Add({"Cy", "C"});
  Add({"Dan", "D"});
  MakeCurrent(1);
  store->DeleteRecord();
  MakeCurrent(3);
  store->DeleteRecord();
  ASSERT_EQ(store->DeletedCount, 2);
  ui.shown.clear();

  EXPECT_EQ(store->PackStore(), kStatusOk);
  EXPECT_EQ(ui.At(1).front(), "Packing the data file...");
  EXPECT_EQ(DataBytes().size(), 544u);
  EXPECT_EQ(DataLastNames(), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(Leaves(0), (std::vector<LeafEntry>{{0, 0, "A"}, {0, 1, "C"}}));
  EXPECT_EQ(Leaves(1), (std::vector<LeafEntry>{{0, 0, "Ann"}, {0, 1, "Cy"}}));
  EXPECT_EQ(store->TotalCount, 2);
  EXPECT_EQ(store->ActiveCount, 2);
  EXPECT_EQ(store->DeletedCount, 0);
  EXPECT_EQ(store->IndexesValid, 1);
  EXPECT_EQ(store->CurrentRecNo, 0);
  ExpectFilesSound();
  Stop();
  EXPECT_EQ(Start(), kStatusOk);
  EXPECT_EQ(store->ActiveCount, 2);
}

TEST_F(Pack, WithNothingDeletedStillRebuildsBothIndexes) {
  Add({"Ann", "Miller"});
  Add({"Bob", "Adams"});
  MakeCurrent(0);
  store->WorkRecord.SetField(1, "Abe");
  store->WorkRecord.SetField(2, "Moller");
  store->UpdateRecord();
  const auto data = DataBytes();
  ASSERT_EQ(Leaves(0).size(), 3u);
  ASSERT_EQ(Leaves(1).size(), 3u);

  // The rebuild ends on Adams, the last record read, which is already the first.
  EXPECT_EQ(store->PackStore(), kStatusAlreadyTop);
  EXPECT_EQ(store->CurrentRecNo, 1);
  EXPECT_EQ(DataBytes(), data);
  EXPECT_EQ(Leaves(0), (std::vector<LeafEntry>{{0, 1, "Adams"}, {0, 0, "Moller"}}));
  EXPECT_EQ(Leaves(1), (std::vector<LeafEntry>{{0, 0, "Abe"}, {0, 1, "Bob"}}));
}

TEST_F(Pack, OfAnEmptyFileDoesNothing) {
  EXPECT_EQ(store->PackStore(), kStatusEmpty);
  Add({"Ann", "Miller"});
  store->DeleteRecord();
  // Every record deleted: the file is cut to nothing and is new at the next start.
  EXPECT_EQ(store->PackStore(), kStatusEmpty);
  EXPECT_EQ(DataBytes().size(), 0u);
  Stop();
  EXPECT_EQ(Start(), kStatusEmpty);
}

// Fails the n-th write of a pack, whole, torn before the deleted flag or torn after it (a
// moved record that is complete but reported failed), for every n that the pack reaches.
TEST_F(Pack, ThatFailsKeepsEachRecordOnce) {
  for (size_t torn : {size_t{0}, size_t{100}, size_t{271}}) {
    for (long n = 1;; ++n) {
      mem.Remove(PathOf(kDataFileName));
      ASSERT_EQ(Start(), kStatusEmpty);
      for (int i = 0; i < 40; ++i) Add({"F" + std::to_string(i), "L" + std::to_string(100 + i)});
      for (RecNo d : {3, 10, 20, 39}) {
        MakeCurrent(d);
        store->DeleteRecord();
      }
      const long writesBefore = faults.writes();
      faults.FailWriteAt(n, torn);
      StoreStatus r = store->PackStore();
      const bool reached = faults.writes() - writesBefore >= n;
      faults.FailWriteAt(0);
      SCOPED_TRACE("write " + std::to_string(n) + " torn " + std::to_string(torn));
      if (reached) {
        EXPECT_EQ(r, kStatusIoError);
      }
      Kill();
      // A current index cut short by the failure is rebuilt at the start.
      StoreStatus opened = Start();
      EXPECT_TRUE(opened == kStatusAbnormalExit || store->IndexesRebuilt) << opened;
      ASSERT_EQ(store->RebuildAllIndexes(), kStatusOk);
      ExpectFilesSound();
      std::vector<std::string> names = Browse();
      EXPECT_EQ(names.size(), 36u);
      std::sort(names.begin(), names.end());
      EXPECT_EQ(std::unique(names.begin(), names.end()), names.end()) << "a record appears twice";
      Stop();
      if (!reached) break;
      ASSERT_LT(n, 500) << "the pack never ran out of writes to fail";
    }
  }
}

// A pack stopped at each of its changes in turn (a write, sync, create, rename...), as a kill
// there leaves the files: after the next start and a reindex every live record is there
// exactly once, and no deleted one has come back.
TEST_F(Pack, StoppedAtAnyChangeLeavesEachLiveRecordOnceAfterAReindex) {
  std::vector<std::string> live;
  for (long n = 1;; ++n) {
    SCOPED_TRACE("stopped at change " + std::to_string(n));
    Kill();
    for (const char* f : {kDataFileName, "I1ZANTP.INX", "I2ZANTP.INX"}) mem.Remove(PathOf(f));
    ASSERT_EQ(Start(), kStatusEmpty);
    live.clear();
    for (int i = 0; i < 60; ++i) {
      Add({"F" + std::to_string(i), "L" + std::to_string(100 + i)});
      if (i % 2 == 0) live.push_back("L" + std::to_string(100 + i));
    }
    for (int i = 1; i < 60; i += 2) {
      MakeCurrent(i);
      ASSERT_EQ(store->DeleteRecord(), kStatusOk);
    }
    Stop();
    ASSERT_EQ(Start(), kStatusOk);
    faults.StopAt(n);
    store->PackStore();
    const bool reached = faults.stopped();
    faults.StopAt(0);
    Kill();
    StoreStatus opened = Start();
    ASSERT_GE(opened, 0) << store->LastError;
    ASSERT_EQ(store->RebuildAllIndexes(), kStatusOk);
    std::vector<std::string> names = Browse();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, live);
    ExpectFilesSound();
    if (!reached) break;
    ASSERT_LT(n, 1000) << "the pack never ran out of changes to stop at";
  }
  Stop();
  EXPECT_FALSE(mem.Exists(PathOf("ZANTP.DTA.new"))) << "a clean close leaves nothing else in the folder";
}

// A book large enough that the pack builds the current index beside its copy, from the old
// file's records in their packed order: the pack gives the index files that a rebuild of the
// packed file gives, and a pack stopped by the user (in the copy, in the other index's build,
// while waiting for that one) or at any of its changes (a write, sync, create, rename...) as
// a kill there leaves the files, keeps every live record once after the next start and a
// reindex.
TEST_F(Pack, OfALargeBookGivesTheIndexesOfARebuildAndKeepsEveryRecordWhereverItStops) {
  std::vector<std::string> live;
  const auto makeBook = [&] {
    Kill();
    for (const char* f : {kDataFileName, kIndexFileNames[0], kIndexFileNames[1]}) mem.Remove(PathOf(f));
    ASSERT_EQ(Start(), kStatusEmpty);
    uint32_t x = 11;
    live.clear();
    std::vector<DataRecord> book;
    for (int i = 0; i < 30000; ++i) {
      x = x * 1103515245u + 12345u;
      const std::string last = "L" + std::to_string((x >> 16) % 5000);
      book.push_back(MakeRecord({"F" + std::to_string((x >> 8) % 40), last}));
      if (i % 3 == 1) book.back().SetDeletedFlag(1);
      else live.push_back(last);
    }
    AddInBulk(book);
    std::sort(live.begin(), live.end());
    Stop();
    ASSERT_EQ(Start(), kStatusOk);
  };
  const auto expectEveryLiveRecordOnce = [&] {
    Kill();
    ASSERT_GE(Start(), 0) << store->LastError;
    ASSERT_EQ(store->RebuildAllIndexes(), kStatusOk);
    std::vector<std::string> names = Browse();
    std::sort(names.begin(), names.end());
    EXPECT_TRUE(names == live) << names.size() << " records of " << live.size();
    Stop();
    ExpectFilesSound();
  };

  makeBook();
  ASSERT_GE(store->PackStore(), 0) << store->LastError;
  ASSERT_EQ(store->TotalCount, 20000);
  const std::vector<uint8_t> packed0 = IndexBytes(0), packed1 = IndexBytes(1);
  ASSERT_EQ(store->RebuildAllIndexes(), kStatusOk);
  EXPECT_TRUE(IndexBytes(0) == packed0) << "I1ZANTP.INX";
  EXPECT_TRUE(IndexBytes(1) == packed1) << "I2ZANTP.INX";
  expectEveryLiveRecordOnce();

  // The copy asks once a record (20,000 times), then the build of the other index after the
  // rename, then the wait for the one built beside the copy.
  for (long after : {0L, 12000L, 27000L, 39999L}) {
    SCOPED_TRACE("stopped after " + std::to_string(after) + " asks");
    makeBook();
    ui.stopAsks = 0;
    ui.stopAfter = after;
    const StoreStatus r = store->PackStore();
    ui.stopAfter = -1;
    EXPECT_EQ(r, kStatusInterrupted);
    // Stopped in the copy, the book is as it was; after the rename, packed and not indexed.
    const bool inCopy = after < 20000;
    EXPECT_EQ(store->TotalCount, inCopy ? 30000 : 20000);
    EXPECT_EQ(store->IndexesValid, inCopy ? 1 : 0);
    expectEveryLiveRecordOnce();
  }
  for (long n = 1;; ++n) {
    SCOPED_TRACE("stopped at change " + std::to_string(n));
    makeBook();
    faults.StopAt(n);
    store->PackStore();
    const bool reached = faults.stopped();
    faults.StopAt(0);
    expectEveryLiveRecordOnce();
    if (!reached) break;
    ASSERT_LT(n, 200) << "the pack never ran out of changes to stop at";
  }
}

// A damaged DeletedCount of 0 does not keep the pack from removing the deleted records.
TEST_F(Pack, CountsTheDeletedRecordsItself) {
  for (int i = 0; i < 10; ++i) Add({"F", "L" + std::to_string(i)});
  for (RecNo d : {2, 5, 7}) {
    MakeCurrent(d);
    ASSERT_EQ(store->DeleteRecord(), kStatusOk);
  }
  Stop();
  PutI32(&IndexBytes(0)[kHeaderDeletedOffset], 0);
  ASSERT_EQ(Start(), kStatusAbnormalExit) << "the open finds the count wrong";
  ASSERT_EQ(store->Damage, std::vector<std::string>{PathOf("I1ZANTP.INX") + " counts 0 deleted records, its entries 3"});
  ASSERT_EQ(store->DeletedCount, 0);
  EXPECT_GE(store->PackStore(), 0);
  EXPECT_EQ(store->TotalCount, 7);
  EXPECT_EQ(DataLastNames(), (std::vector<std::string>{"L0", "L1", "L9", "L3", "L4", "L8", "L6"}));
  ExpectFilesSound();
}

}  // namespace
}  // namespace zantp::store::testing
