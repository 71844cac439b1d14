#include <gtest/gtest.h>

#include "store/store_fixture_test.h"

namespace zantp::store::testing {
namespace {

using OpenStore = StoreFixture;

TEST_F(OpenStore, CreatesEmptyFilesInAnEmptyFolder) {
  EXPECT_EQ(Start(), kStatusEmpty);
  EXPECT_EQ(DataBytes().size(), 0u);
  for (int i = 0; i < kIndexCount; ++i) {
    ASSERT_EQ(IndexBytes(i).size(), 1024u) << i;
    EXPECT_EQ(GetI32(&IndexBytes(i)[kHeaderRootOffset]), 0) << i;
  }
  EXPECT_EQ(store->ActiveCount, 0);
  EXPECT_EQ(store->TotalCount, 0);
}

TEST_F(OpenStore, RestartsNormallyWithValidFlagClearWhileOpen) {
  Start();
  Add({"Ann", "Miller"});
  Add({"Bob", "Adams"});
  Stop();
  EXPECT_EQ(StoredValidFlag(), 1);

  EXPECT_EQ(Start(), kStatusOk);
  EXPECT_EQ(StoredValidFlag(), 0);
  EXPECT_EQ(store->ActiveCount, 2);
  EXPECT_EQ(store->CurrentRecNo, 1);  // Adams comes first in "last" order
  Add({"Cy", "Young"});
  EXPECT_EQ(StoredValidFlag(), 0);
  Stop();
  EXPECT_EQ(StoredValidFlag(), 1);
}

TEST_F(OpenStore, ReportsAnAbnormalEndUntilTheIndexesAreRebuilt) {
  Start();
  Add({"Ann", "Miller"});
  Add({"Bob", "Adams"});
  Kill();

  EXPECT_EQ(Start(), kStatusAbnormalExit);
  EXPECT_EQ(store->ActiveCount, 0);
  RecNo recNo = 0;
  EXPECT_EQ(store->FirstEntry(0, recNo, store->Indexes[0].position), kStatusEmpty);
  Stop();
  EXPECT_EQ(Start(), kStatusAbnormalExit) << "the warning comes back until Reindex";

  ASSERT_EQ(store->RebuildAllIndexes(), kStatusOk);
  EXPECT_EQ(store->ActiveCount, 2);
  EXPECT_EQ(Browse(), (std::vector<std::string>{"Adams", "Miller"}));
  Stop();
  EXPECT_EQ(Start(), kStatusOk);
}

TEST_F(OpenStore, RebuildsAMissingSecondIndex) {
  struct Case {
    bool deleteAll;
    StoreStatus expected;
  } cases[] = {{false, 100}, {true, 104}};
  for (const Case& c : cases) {
    mem.Remove(PathOf(kDataFileName));
    Start();
    Add({"Ann", "Miller"});
    if (c.deleteAll) store->DeleteRecord();
    Stop();
    mem.Remove(PathOf("I2ZANTP.INX"));
    EXPECT_EQ(Start(), c.expected);
    EXPECT_EQ(IndexBytes(1).size(), 2048u);
    EXPECT_EQ(Leaves(1), (std::vector<LeafEntry>{{c.deleteAll ? int16_t(1) : int16_t(0), 0, "Ann"}}));
    Stop();
  }
}

TEST_F(OpenStore, RebuildsAMissingCurrentIndexAndIsOnItsFirstRecord) {
  Start();
  Add({"Ann", "Miller"});
  Stop();
  mem.Remove(PathOf("I1ZANTP.INX"));
  EXPECT_EQ(Start(), 111);
  EXPECT_EQ(store->ActiveCount, 1);
  EXPECT_EQ(store->CurrentRecNo, 0);
}

TEST_F(OpenStore, RebuildsDamagedIndexFiles) {
  struct Case {
    const char* what;
    int index;
    void (*damage)(std::vector<uint8_t>&);
  } cases[] = {
      {"shorter than two pages", 1, [](std::vector<uint8_t>& f) { f.resize(2047); }},
      {"a partial page at the end", 0, [](std::vector<uint8_t>& f) { f.resize(f.size() + 10); }},
      {"root beyond the end", 1, [](std::vector<uint8_t>& f) { PutI32(&f[kHeaderRootOffset], 7); }},
      {"negative root", 0, [](std::vector<uint8_t>& f) { PutI32(&f[kHeaderRootOffset], -3); }},
  };
  for (const Case& c : cases) {
    mem.Remove(PathOf(kDataFileName));
    Start();
    Add({"Bob", "Adams"});
    Add({"Ann", "Miller"});
    Stop();
    c.damage(IndexBytes(c.index));
    EXPECT_EQ(Start(), 100) << c.what;
    EXPECT_EQ(Leaves(c.index).size(), 2u) << c.what;
    EXPECT_EQ(IndexBytes(c.index).size() % kPageSize, 0u) << c.what;
    EXPECT_EQ(Browse(), (std::vector<std::string>{"Adams", "Miller"})) << c.what;
    Stop();
  }
}

TEST_F(OpenStore, TreatsADataFileShorterThanARecordAsNew) {
  for (size_t size : {size_t{0}, size_t{100}}) {
    Start();
    Add({"Ann", "Miller"});
    Stop();
    DataBytes().assign(size, 'x');
    EXPECT_EQ(Start(), kStatusEmpty) << size;
    EXPECT_EQ(DataBytes().size(), 0u) << size;
    EXPECT_EQ(IndexBytes(0).size(), 1024u) << size;
    EXPECT_EQ(IndexBytes(1).size(), 1024u) << size;
    Stop();
    // Still new at the next start, and still without the rebuild's extra 100.
    EXPECT_EQ(Start(), kStatusEmpty) << size;
    Stop();
  }
}

TEST_F(OpenStore, DistrustsAStoredDeletedCountBeyondTheDataFile) {
  Start();
  Add({"Ann", "Miller"});
  Stop();
  PutI32(&IndexBytes(0)[kHeaderDeletedOffset], 5);
  EXPECT_EQ(Start(), kStatusAbnormalExit);
}

TEST_F(OpenStore, IsRefusedWhileAnotherStoreHasTheFolder) {
  Start();
  Add({"Ann", "Miller"});
  const auto dataBefore = DataBytes();
  const auto indexBefore = IndexBytes(0);

  Store other(faults, kFolder, ui);
  other.InitStore();
  EXPECT_EQ(other.OpenStore(), kStatusLocked);
  EXPECT_EQ(other.LastError, "The address book in this folder is already open.");
  EXPECT_EQ(other.CloseStore(), kStatusOk);
  EXPECT_EQ(DataBytes(), dataBefore);
  EXPECT_EQ(IndexBytes(0), indexBefore);

  Stop();
  other.InitStore();
  EXPECT_EQ(other.OpenStore(), kStatusOk);
  other.CloseStore();
}

TEST(OpenStoreOnDisk, IsRefusedWhileAnotherStoreHasTheFolder) {
  TempDir dir;
  NullStoreUi ui;
  Store first(platform::PosixFileSystem(), dir.path(), ui);
  first.InitStore();
  ASSERT_EQ(first.OpenStore(), kStatusEmpty);
  Store second(platform::PosixFileSystem(), dir.path(), ui);
  second.InitStore();
  EXPECT_EQ(second.OpenStore(), kStatusLocked);
  first.CloseStore();
  EXPECT_EQ(second.OpenStore(), kStatusEmpty);
  second.CloseStore();
}

TEST_F(OpenStore, FailsWhenTheDataFileCannotBeCreated) {
  faults.FailAll(true);
  EXPECT_EQ(Start(), kStatusIoError);
  EXPECT_FALSE(store->LastError.empty());
  EXPECT_FALSE(mem.Exists(PathOf("I1ZANTP.INX")));
  EXPECT_FALSE(mem.Exists(PathOf("I2ZANTP.INX")));
  faults.FailAll(false);
  EXPECT_EQ(store->CloseStore(), kStatusOk);
}

TEST_F(OpenStore, FailsWhenTheClearedValidFlagCannotBeMadeDurable) {
  Start();
  Add({"Ann", "Miller"});
  Stop();
  faults.FailSyncAt(1);
  EXPECT_EQ(Start(), kStatusIoError);
}

using CloseStore = StoreFixture;

TEST_F(CloseStore, StoresTheDeletedCountAndValidFlag) {
  Start();
  Add({"Ann", "Miller"});
  Add({"Bob", "Adams"});
  Add({"Cy", "Young"});
  MakeCurrent(1);
  store->DeleteRecord();
  Stop();
  EXPECT_EQ(StoredDeletedCount(), 1);
  EXPECT_EQ(StoredValidFlag(), 1);
  EXPECT_EQ(Start(), kStatusOk);
  EXPECT_EQ(store->DeletedCount, 1);
  EXPECT_EQ(store->ActiveCount, 2);
}

TEST_F(CloseStore, LeavesTheIndexesInvalidWhenItsWritesFail) {
  Start();
  Add({"Ann", "Miller"});
  faults.FailAll(true);
  EXPECT_EQ(store->CloseStore(), kStatusIoError);
  store.reset();
  faults.FailAll(false);
  EXPECT_EQ(Start(), kStatusAbnormalExit);
  ASSERT_EQ(store->RebuildAllIndexes(), kStatusOk);
  EXPECT_EQ(Browse(), std::vector<std::string>{"Miller"});
}

using CheckDiskSpace = StoreFixture;

TEST_F(CheckDiskSpace, NeedsARecordAndAPathOfPagesPerIndexAboveTheReserve) {
  Start();
  Add({"Ann", "Miller"});
  ASSERT_EQ(store->Indexes[0].lastPage, 1);
  ASSERT_EQ(store->Indexes[1].lastPage, 1);
  mem.SetFreeBytes(2320 + 2048);
  EXPECT_EQ(store->CheckDiskSpace(), kStatusOk);
  mem.SetFreeBytes(2320 + 2047);
  EXPECT_EQ(store->CheckDiskSpace(), kStatusNoSpace);
}

}  // namespace
}  // namespace zantp::store::testing
