/*
 * Runs append, update and delete on a store over an in-memory folder and compares the bytes of the
 * data file, the leaf entries of both indexes, the counts and the current position with what each
 * change should leave. An edit or a delete works on the current record, so tests holding several
 * records call MakeCurrent first. Stop closes the book in the normal way, while Kill drops the
 * store without closing it, so the next Start reports an abnormal exit. The later tests damage one
 * index or make a chosen sync or write fail, and check that the data file stays whole.
 */
#include <gtest/gtest.h>

#include "store/store_fixture_test.h"

namespace zantp::store::testing {
namespace {

class Updates : public EmptyStoreFixture {};

TEST_F(Updates, AppendToAnEmptyFileCreatesTheFirstLeafOfBothIndexes) {
  ASSERT_EQ(Add({"Ann", "Miller"}), kStatusOk);
  EXPECT_EQ(store->CurrentRecNo, 0);
  EXPECT_EQ(store->ActiveCount, 1);
  EXPECT_EQ(store->TotalCount, 1);
  EXPECT_EQ(DataBytes().size(), 272u);
  // Page 0 with the header and page 1 with the first leaf make up the whole file.
  EXPECT_EQ(IndexBytes(0).size(), 2048u);
  EXPECT_EQ(IndexBytes(1).size(), 2048u);
  EXPECT_EQ(Leaves(0), (std::vector<LeafEntry>{{0, 0, "Miller"}}));
  EXPECT_EQ(Leaves(1), (std::vector<LeafEntry>{{0, 0, "Ann"}}));
  EXPECT_EQ(store->CurrentRecord, store->WorkRecord);
  // An IndexPosition lists the slot first, then the page: slot 0 of page 1.
  EXPECT_EQ((store->Indexes[0].position), (IndexPosition{0, 1}));
}

TEST_F(Updates, AppendClearsTheDeletedFlagAndWritesOverAPartialTail) {
  Add({"Ann", "Miller"});
  Stop();
  // The 56 stray bytes follow the only whole record. The next append starts at offset 272 and
  // covers them, so the file ends at 2 * 272 = 544 bytes.
  DataBytes().resize(272 + 56, 0xEE);
  ASSERT_EQ(Start(), kStatusOk);
  // The record comes in flagged deleted; if the append kept the flag, DataLastNames would give
  // "*Adams".
  store->WorkRecord = MakeRecord({"Bob", "Adams"}, 1);
  ASSERT_EQ(store->AppendRecord(), kStatusOk);
  EXPECT_EQ(store->CurrentRecNo, 1);
  EXPECT_EQ(DataBytes().size(), 544u);
  EXPECT_EQ(DataLastNames(), (std::vector<std::string>{"Miller", "Adams"}));
  EXPECT_EQ(Browse(), (std::vector<std::string>{"Adams", "Miller"}));
}

TEST_F(Updates, AnEditOfANonKeyFieldLeavesBothIndexFilesUnchanged) {
  Add({"Ann", "Miller", "1 Main St"});
  Add({"Bob", "Adams"});
  MakeCurrent(0);
  // Plain auto drops the reference that IndexBytes returns, so these are copies from before the
  // update, not views of the live files.
  const auto index0 = IndexBytes(0);
  const auto index1 = IndexBytes(1);
  store->WorkRecord.SetField(3, "2 High St");
  ASSERT_EQ(store->UpdateRecord(), kStatusOk);
  EXPECT_EQ(IndexBytes(0), index0);
  EXPECT_EQ(IndexBytes(1), index1);
  EXPECT_STREQ(store->CurrentRecord.Field(3), "2 High St");
  DataRecord rec, copy;
  store->ReadRecord(0, rec, copy);
  EXPECT_STREQ(rec.Field(3), "2 High St");
}

TEST_F(Updates, AnEditOfTheOtherKeyReplacesOnlyThatIndexsEntry) {
  Add({"Ann", "Miller"});
  Add({"Bob", "Adams"});
  Add({"Cy", "Young"});
  MakeCurrent(0);
  const auto index0 = IndexBytes(0);
  store->WorkRecord.SetField(1, "Zoe");
  ASSERT_EQ(store->UpdateRecord(), kStatusOk);
  EXPECT_EQ(IndexBytes(0), index0);
  // The old entry keeps its slot and is only flagged, so RecNo 0 appears twice: deleted under
  // "Ann" and live under "Zoe".
  EXPECT_EQ(Leaves(1), (std::vector<LeafEntry>{{1, 0, "Ann"}, {0, 1, "Bob"}, {0, 2, "Cy"}, {0, 0, "Zoe"}}));
  store->SetCurrentIndex(1);
  EXPECT_EQ(Browse(), (std::vector<std::string>{"Bob", "Cy", "Zoe"}));
  ExpectFilesSound();
}

TEST_F(Updates, AnEditOfTheCurrentKeyMovesItsEntryAndThePosition) {
  Add({"Ann", "Miller"});
  Add({"Bob", "Adams"});
  MakeCurrent(1);
  store->WorkRecord.SetField(2, "Zimmer");
  ASSERT_EQ(store->UpdateRecord(), kStatusOk);
  EXPECT_EQ(Leaves(0), (std::vector<LeafEntry>{{1, 1, "Adams"}, {0, 0, "Miller"}, {0, 1, "Zimmer"}}));
  EXPECT_EQ(Browse(), (std::vector<std::string>{"Miller", "Zimmer"}));
  // The flagged "Adams" still fills slot 0 and "Miller" slot 1, so the new entry lands in slot 2.
  EXPECT_EQ((store->Indexes[0].position), (IndexPosition{2, 1}));
}

TEST_F(Updates, DeletingTheLastInOrderMakesThePreviousCurrent) {
  Add({"Ann", "Miller"});
  Add({"Bob", "Adams"});
  Add({"Cy", "Young"});
  MakeCurrent(2);
  EXPECT_EQ(store->DeleteRecord(), kStatusOk);
  // Young was the last key, so NextEntry runs past the bottom and DeleteRecord falls back to
  // PrevEntry.
  EXPECT_EQ(store->CurrentRecNo, 0);  // Miller
  EXPECT_EQ(store->ActiveCount, 2);
  EXPECT_EQ(store->DeletedCount, 1);
  EXPECT_EQ(Browse(), (std::vector<std::string>{"Adams", "Miller"}));
  EXPECT_EQ(DataLastNames(), (std::vector<std::string>{"Miller", "Adams", "*Young"}));
  ExpectFilesSound();
}

TEST_F(Updates, DeletingInTheMiddleMakesTheNextCurrent) {
  Add({"Ann", "Miller"});
  Add({"Bob", "Adams"});
  Add({"Cy", "Young"});
  MakeCurrent(0);
  EXPECT_EQ(store->DeleteRecord(), kStatusOk);
  // Next means next by last name, not by record number: after Miller comes Young, record 2,
  // although record 1 follows in the file.
  EXPECT_EQ(store->CurrentRecNo, 2);  // Young
  EXPECT_EQ(Leaves(1), (std::vector<LeafEntry>{{1, 0, "Ann"}, {0, 1, "Bob"}, {0, 2, "Cy"}}));
}

TEST_F(Updates, DeletingTheOnlyRecordLeavesNoneAndStoresTheCount) {
  Add({"Ann", "Miller"});
  // Here kStatusEmpty reports a delete that worked and left no live record. The repeated calls
  // below get the same status as a refusal, so only the unchanged DeletedCount tells the two
  // apart.
  EXPECT_EQ(store->DeleteRecord(), kStatusEmpty);
  EXPECT_EQ(store->ActiveCount, 0);
  EXPECT_EQ(store->DeletedCount, 1);
  // The deleted flag fills the last two bytes of the 272-byte record, low byte first.
  EXPECT_EQ(DataBytes()[270], 1);
  EXPECT_EQ(DataBytes()[271], 0);
  EXPECT_EQ(StoredDeletedCount(), 1);
  EXPECT_EQ(StoredValidFlag(), 0);
  EXPECT_EQ(store->DeleteRecord(), kStatusEmpty);
  EXPECT_EQ(store->UpdateRecord(), kStatusEmpty);
  EXPECT_EQ(store->DeletedCount, 1);
}

TEST_F(Updates, AnEditWithoutACurrentRecordWritesNothing) {
  Add({"Ann", "Miller"});
  Kill();
  ASSERT_EQ(Start(), kStatusAbnormalExit);
  const auto data = DataBytes();
  store->WorkRecord = MakeRecord({"Eve", "Evil"});
  EXPECT_EQ(store->UpdateRecord(), kStatusEmpty);
  EXPECT_EQ(DataBytes(), data);
}

// A damaged "first" index that has no entry for record 0: the change must not flag the
// entry of another record, and the next start must ask for a reindex.
class UpdatesWithAMissingEntry : public Updates {
 protected:
  void SetUp() override {
    Updates::SetUp();
    Add({"Ann", "Miller"});
    Add({"Ann", "Adams"});
    Stop();
    // The damage comes once the book is open (the checks of the open would find it).
    ASSERT_EQ(Start(), kStatusOk);
    // A reference, so the loop below changes the index file itself.
    auto& file = IndexBytes(1);
    // Both keys are "Ann": give record 0's entry another RecNo.
    uint8_t* page = &file[kPageSize];
    for (int s = 0; s < GetI16(page); ++s) {
      uint8_t* e = page + kPageHeadSize + s * kIndexShapes[1].entrySize;
      // The book holds records 0 and 1 only, so 7 names no record and a search for record 0 finds
      // nothing.
      if (EntryRecNo(e) == 0) SetEntryRecNo(e, 7);
    }
    // This looks the record up in the current index, "last", which is undamaged.
    MakeCurrent(0);
    before = IndexBytes(1);
  }
  std::vector<uint8_t> before;
};

TEST_F(UpdatesWithAMissingEntry, DeleteLeavesThatIndexAlone) {
  EXPECT_EQ(store->DeleteRecord(), kStatusOk);
  EXPECT_EQ(IndexBytes(1), before);
  EXPECT_EQ(store->IndexesValid, 0);
  EXPECT_EQ(Browse(), std::vector<std::string>{"Adams"});
  // The delete flags the record but does not shorten the data file, so TotalCount is still 2.
  Restart();
  EXPECT_EQ(store->TotalCount, 2);
  Stop();
  EXPECT_EQ(Start(), kStatusAbnormalExit);
}

TEST_F(UpdatesWithAMissingEntry, UpdateLeavesThatIndexAlone) {
  store->WorkRecord.SetField(1, "Bea");
  EXPECT_EQ(store->UpdateRecord(), kStatusOk);
  // A new key is inserted only after the old entry was marked, so "Bea" is not added here; the
  // rebuild below takes it from the data file.
  EXPECT_EQ(IndexBytes(1), before);
  EXPECT_EQ(store->IndexesValid, 0);
  Stop();
  EXPECT_EQ(Start(), kStatusAbnormalExit);
  ASSERT_EQ(store->RebuildAllIndexes(), kStatusOk);
  store->SetCurrentIndex(1);
  EXPECT_EQ(Browse(), (std::vector<std::string>{"Ann", "Bea"}));
}

TEST_F(Updates, EachChangeSyncsTheDataFileBeforeItReturns) {
  Add({"Ann", "Miller"});
  Add({"Bob", "Adams"});
  MakeCurrent(0);
  // A change whose sync fails is not reported saved, and the file is as before.
  faults.FailSyncAt(1);
  EXPECT_EQ(Add({"Cy", "Young"}), kStatusIoError);
  EXPECT_FALSE(store->LastError.empty());
  EXPECT_EQ(DataLastNames(), (std::vector<std::string>{"Miller", "Adams"}));
  EXPECT_EQ(store->TotalCount, 2);

  // The failed append left its own fields in WorkRecord; without loading record 0 again the update
  // would write those over it.
  MakeCurrent(0);
  faults.FailSyncAt(1);
  store->WorkRecord.SetField(2, "Moller");
  EXPECT_EQ(store->UpdateRecord(), kStatusIoError);
  EXPECT_EQ(DataLastNames(), (std::vector<std::string>{"Miller", "Adams"}));

  MakeCurrent(0);
  faults.FailSyncAt(1);
  EXPECT_EQ(store->DeleteRecord(), kStatusIoError);
  EXPECT_EQ(DataLastNames(), (std::vector<std::string>{"Miller", "Adams"}));
  EXPECT_EQ(store->DeletedCount, 0);
  EXPECT_EQ(store->ActiveCount, 2);
}

// Fails the n-th write of one change, for every n that the change reaches, and checks
// that a failure is reported, the data file never keeps a torn record, and a reindex
// after a restart shows every record that was reported saved.
class UpdatesUnderFailingWrites : public StoreFixture {
 protected:
  enum Op { kAppend, kUpdate, kDelete };

  // Each round builds a fresh book of 30 records and fails write n of a single change. If the
  // change makes k writes, rounds 1 to k must report an error, and round k + 1 completes and ends
  // the loop.
  void Run(Op op) {
    for (long n = 1; n <= 40; ++n) {
      for (size_t torn : {size_t{0}, size_t{100}}) {
        mem.Remove(PathOf(kDataFileName));
        ASSERT_EQ(Start(), kStatusEmpty);
        for (int i = 0; i < 30; ++i) Add({"F" + std::to_string(i), "L" + std::to_string(i)});
        MakeCurrent(5);
        const auto dataBefore = DataBytes();
        // Building the book has already counted writes, so only the difference tells whether the
        // change got as far as write n.
        const long writesBefore = faults.writes();
        faults.FailWriteAt(n, torn);
        StoreStatus r = kStatusOk;
        if (op == kAppend) {
          r = Add({"New", "Newman"});
        } else if (op == kUpdate) {
          // Changing both key fields makes the update replace an entry in each index, which brings
          // the index writes under test too.
          store->WorkRecord.SetField(1, "Changed");
          store->WorkRecord.SetField(2, "Changed");
          r = store->UpdateRecord();
        } else {
          r = store->DeleteRecord();
        }
        const bool reached = faults.writes() - writesBefore >= n;
        // Disarms the fault, or it could strike the restart and rebuild below.
        faults.FailWriteAt(0);
        SCOPED_TRACE("write " + std::to_string(n) + " torn " + std::to_string(torn));
        if (reached) {
          EXPECT_EQ(r, kStatusIoError);
          EXPECT_EQ(DataBytes(), dataBefore) << "a failed change leaves the data file as it was";
          EXPECT_EQ(store->TotalCount, 30);
        } else {
          EXPECT_NE(r, kStatusIoError);
        }
        EXPECT_EQ(DataBytes().size() % kRecordSize, 0u);
        Kill();
        ASSERT_EQ(Start(), kStatusAbnormalExit);
        ASSERT_EQ(store->RebuildAllIndexes(), kStatusOk);
        ExpectFilesSound();
        std::vector<std::string> names = Browse();
        // A failed change must leave 30 live records, and so must an update that succeeds.
        size_t expected = 30;
        if (!reached && op == kAppend) expected = 31;
        if (!reached && op == kDelete) expected = 29;
        EXPECT_EQ(names.size(), expected);
        Stop();
        if (!reached) return;
      }
    }
    FAIL() << "the change never ran out of writes to fail";
  }
};

TEST_F(UpdatesUnderFailingWrites, AppendLosesNothing) { Run(kAppend); }
TEST_F(UpdatesUnderFailingWrites, UpdateLosesNothing) { Run(kUpdate); }
TEST_F(UpdatesUnderFailingWrites, DeleteLosesNothing) { Run(kDelete); }

}  // namespace
}  // namespace zantp::store::testing
