#include "store/internal/journal.h"

#include <gtest/gtest.h>

#include "platform/test_file_systems.h"
#include "store/store_fixture_test.h"

namespace zantp::store::testing {
namespace {

const std::string kJournalPath = std::string(kFolder) + "/" + kJournalFileName;

DataRecord Named(const std::string& last) { return MakeRecord({"First", last}); }

// Field 2 of each whole record of a data file's bytes.
std::vector<std::string> LastNames(const std::vector<uint8_t>& data) {
  std::vector<std::string> names;
  // Element i belongs to record number i, deleted or not, which lets a test index its expected
  // names by RecNo.
  for (size_t at = 0; at + kRecordSize <= data.size(); at += kRecordSize) {
    DataRecord r;
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(at), kRecordSize, r.bytes.begin());
    names.push_back(r.Field(2));
  }
  return names;
}

std::vector<Journal::Entry> Entries(platform::FileSystem& fs) {
  std::vector<Journal::Entry> entries;
  EXPECT_TRUE(Journal::ReadEntries(fs, kJournalPath, &entries).ok());
  return entries;
}

TEST(Journal, HandsItsEntriesBackInOrderAndNoneForABlankedOrTornSlot) {
  platform::MemFileSystem mem;
  EXPECT_TRUE(Entries(mem).empty()) << "no journal, no entries";
  Journal journal(mem, kJournalPath, kFolder);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(journal.Commit(10 + i, Named("n" + std::to_string(i)).bytes.data()).ok());
  EXPECT_EQ(mem.Bytes(kJournalPath).size(), Journal::kSlots * Journal::kSlotSize) << "all slots written at once";
  ASSERT_TRUE(journal.Cancel().ok());                 // the entry of record 14
  mem.Bytes(kJournalPath)[Journal::kSlotSize + 300] ^= 1;  // the entry of record 11, torn
  const std::vector<Journal::Entry> entries = Entries(mem);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].recNo, 10);
  EXPECT_EQ(entries[1].recNo, 12);
  EXPECT_EQ(entries[2].recNo, 13);
  EXPECT_LT(entries[1].sequence, entries[2].sequence);
  EXPECT_TRUE(std::equal(entries[2].record.begin(), entries[2].record.end(), Named("n3").bytes.begin()));
  ASSERT_TRUE(journal.Remove().ok());
  EXPECT_FALSE(mem.Exists(kJournalPath));
}

TEST(Journal, ReusesItsSlotsOnlyAfterARestartAndKeepsTheOrderAcrossIt) {
  platform::MemFileSystem mem;
  Journal journal(mem, kJournalPath, kFolder);
  for (int i = 0; i < Journal::kSlots; ++i) ASSERT_TRUE(journal.Commit(i, Named("a").bytes.data()).ok());
  EXPECT_TRUE(journal.Full());
  // A refused Commit returns before it writes or counts anything, so it uses up neither a slot nor
  // a sequence number.
  EXPECT_FALSE(journal.Commit(99, Named("b").bytes.data()).ok()) << "no slot until the data file is synced";
  journal.Restart();
  // Restart resets the slot count but not the sequence: this entry gets number 65 and replaces
  // number 1 in slot 0, so 64 entries remain.
  ASSERT_TRUE(journal.Commit(7, Named("late").bytes.data()).ok());
  const std::vector<Journal::Entry> entries = Entries(mem);
  ASSERT_EQ(entries.size(), static_cast<size_t>(Journal::kSlots));
  EXPECT_EQ(entries.back().recNo, 7) << "the newest entry comes last although it lies in the first slot";
}

TEST(Journal, TakesBackAnEntryWhoseSyncFailedAndSaysSoWhenItCannot) {
  platform::MemFileSystem mem;
  platform::FaultFileSystem faults(mem);
  Journal journal(faults, kJournalPath, kFolder);
  ASSERT_TRUE(journal.Commit(3, Named("kept").bytes.data()).ok());
  // The entry's write went through, its sync did not: the entry may be read at the next
  // start, so it is blanked, and that is made durable.
  faults.FailSyncAt(1);
  EXPECT_FALSE(journal.Commit(4, Named("failed").bytes.data()).ok());
  const long syncs = faults.syncs();
  ASSERT_TRUE(journal.Cancel().ok());
  EXPECT_EQ(faults.syncs(), syncs + 1) << "the blanked slot is synced";
  ASSERT_EQ(Entries(mem).size(), 1u);
  EXPECT_EQ(Entries(mem)[0].recNo, 3);
  // A device that fails from here on: the entry of record 5 stays, and Cancel says so.
  faults.FailChangesFrom(3);  // the commit's write and sync pass, the blanking fails
  EXPECT_TRUE(journal.Commit(5, Named("stays").bytes.data()).ok());
  EXPECT_FALSE(journal.Cancel().ok());
  EXPECT_EQ(Entries(mem).size(), 2u);
  // A commit whose write failed left no whole entry: nothing to take back.
  EXPECT_FALSE(journal.Commit(6, Named("unwritten").bytes.data()).ok());
  EXPECT_TRUE(journal.Cancel().ok());
}

TEST(Journal, LeavesNoFileBehindWhenItCannotBeMadeReady) {
  platform::MemFileSystem mem;
  platform::FaultFileSystem faults(mem);
  Journal journal(faults, kJournalPath, kFolder);
  faults.FailWriteAt(1);  // a full disk: the file is created, its empty slots cannot be written
  EXPECT_FALSE(journal.Commit(0, Named("a").bytes.data()).ok());
  EXPECT_FALSE(journal.exists());
  EXPECT_FALSE(mem.Exists(kJournalPath)) << "no 0-byte journal is left";
}

// ---- The journal in the store ------------------------------------------------------------

class ChangeJournal : public EmptyStoreFixture {
 protected:
  bool JournalThere() { return mem.Exists(PathOf(kJournalFileName)); }
  void Update(RecNo recNo, const char* address) {
    MakeCurrent(recNo);
    store->WorkRecord.SetField(3, address);
    // A failed ASSERT here leaves only this helper; the calling test goes on.
    ASSERT_EQ(store->UpdateRecord(), kStatusOk);
  }
};

TEST_F(ChangeJournal, AFullDiskAtItsCreationLeavesNoFileAfterACleanClose) {
  faults.FailWriteAt(1);  // the journal's empty slots: the disk is full
  EXPECT_EQ(Add({"Ann", "Miller"}), kStatusIoError);
  EXPECT_FALSE(JournalThere());
  EXPECT_FALSE(store->FailedChangeMayApply) << "nothing of the change was written";
  Stop();
  EXPECT_FALSE(JournalThere()) << "a clean close leaves the three files and nothing else";
  EXPECT_EQ(StoredValidFlag(), 1);
}

TEST_F(ChangeJournal, HoldsEachChangeUntilACleanCloseRemovesIt) {
  ASSERT_EQ(Add({"Ann", "Miller"}), kStatusOk);
  EXPECT_TRUE(JournalThere());
  Update(0, "1 Elm St");
  const std::vector<Journal::Entry> entries = Entries(mem);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].recNo, 0);
  // kFieldSlots counts from 0, so field 3 is element 2.
  EXPECT_STREQ(reinterpret_cast<const char*>(entries[1].record.data()) + kFieldSlots[2].offset, "1 Elm St");
  Stop();
  EXPECT_FALSE(JournalThere()) << "nothing is left beside the three files";
  EXPECT_FALSE(mem.Exists(PathOf(kPackFileName)));
}

TEST_F(ChangeJournal, AStartWritesItsChangesWholeOverWhatAKillTore) {
  for (const char* name : {"Miller", "Adams", "Young"}) ASSERT_EQ(Add({"Ann", name}), kStatusOk);
  Restart();
  Update(1, "22 Oak Lane");
  // A copy, since the fill below overwrites the last 172 of this record's 272 bytes in place.
  const std::vector<uint8_t> saved(DataBytes().begin() + kRecordSize, DataBytes().begin() + 2 * kRecordSize);
  Kill();
  // The in-place write was torn: its first bytes new, the rest from before.
  std::fill(DataBytes().begin() + kRecordSize + 100, DataBytes().begin() + 2 * kRecordSize, 0x41);
  EXPECT_EQ(Start(), kStatusAbnormalExit);
  EXPECT_FALSE(JournalThere());
  EXPECT_TRUE(std::equal(saved.begin(), saved.end(), DataBytes().begin() + kRecordSize));
  // Journal entries carry record bytes and no index pages, so the indexes are rebuilt before the
  // files are checked.
  ASSERT_EQ(store->RebuildAllIndexes(), kStatusOk);
  Stop();
  ExpectFilesSound();
}

TEST_F(ChangeJournal, AReaderLeavesItAloneAndSaysTheNextStartWritesIt) {
  ASSERT_EQ(Add({"Ann", "Miller"}), kStatusOk);
  Kill();
  Store reader(faults, kFolder, ui);
  reader.InitStore();
  EXPECT_EQ(reader.OpenStoreForReading(), kStatusAbnormalExit);
  EXPECT_NE(reader.LastError.find(kJournalFileName), std::string::npos) << reader.LastError;
  reader.CloseStore();
  const CheckReport report = CheckStoreFiles(mem, kFolder);
  EXPECT_EQ(report.journalChanges, 1);
  EXPECT_NE(report.Summary().find("ZANTP.JNL: 1 change that the next start"), std::string::npos) << report.Summary();
  EXPECT_TRUE(JournalThere());
  EXPECT_EQ(Start(), kStatusAbnormalExit);
  // The entry is written again at its own record number, so the replay adds no second Miller.
  EXPECT_EQ(DataLastNames(), (std::vector<std::string>{"Miller"}));
}

// Power cuts after every change of a long session: every change that returned is in the data
// file after the next start, through the journal's slots used over and over.
TEST_F(ChangeJournal, EveryChangeThatReturnedOutlivesAPowerCut) {
  mem.TrackDurability();
  std::vector<std::string> expected;
  for (int i = 0; i < 3 * Journal::kSlots; ++i) {
    if (i % 5 == 0 || expected.empty()) {
      const std::string name = "n" + std::to_string(i);
      ASSERT_EQ(Add({"Ann", name}), kStatusOk);
      expected.push_back(name);
    } else {
      // Spreads the updates over the records so far: at i = 7 there are two, and 49 % 2 picks
      // record 1.
      const RecNo r = static_cast<RecNo>((i * 7) % expected.size());
      MakeCurrent(r);
      const std::string name = "u" + std::to_string(i);
      store->WorkRecord.SetField(2, name.c_str());
      ASSERT_EQ(store->UpdateRecord(), kStatusOk);
      expected[static_cast<size_t>(r)] = name;
    }
    // Cuts follow changes 4, 13, 22 and so on to 184. As 9 and 64 share no factor, these 21 cuts
    // differ in their place within a round of 64 changes.
    if (i % 9 != 4) continue;
    // The cut is a file system of its own; the session on mem carries on afterwards.
    platform::MemFileSystem cut = mem.AfterPowerCut();
    Store after(cut, kFolder, ui);
    after.InitStore();
    EXPECT_EQ(after.OpenStore(), kStatusAbnormalExit) << "after change " << i;
    // Compared before CloseStore, so the start itself must have brought the changes back.
    EXPECT_EQ(LastNames(cut.Bytes(PathOf(kDataFileName))), expected) << "after change " << i;
    after.CloseStore();
  }
}

}  // namespace
}  // namespace zantp::store::testing
