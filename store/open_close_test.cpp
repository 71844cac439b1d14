/*
 * Drives a store through open, change, close and sudden end, then compares the status it answers
 * with the bytes left in its three files. Most tests run on the fixture's file system `mem`, so a
 * test can cut, patch or remove a file between a Stop and the next Start. `faults` makes calls
 * fail, and TroubledFileSystem is put around `mem` where one named file must misbehave or the
 * order of calls matters. Two tests run on a real folder, for the lock and for symbolic links.
 * Several loops share one folder between their rounds, so each round first puts back what the
 * round before it changed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <functional>

#include "platform/file_system_wrapper.h"
#include "store/store_fixture_test.h"

namespace zantp::store::testing {
namespace {

// Forwards to another file system, except that what a test sets up goes wrong: opening
// one file fails, or the length of one file cannot be had or is given as `length`.
class TroubledFileSystem final : public platform::FileSystemWrapper {
 public:
  using FileSystemWrapper::FileSystemWrapper;
  std::string failOpenOf;    // a path whose opening fails with EIO
  std::string lengthOf;      // a path whose file reports `length`, or fails when it is 0
  uint64_t length = 0;
  std::vector<std::string> calls;  // "create NAME", "rename NAME", "sync-folder FOLDER"

  // The code is EIO and not kNotFoundCode because OpenStore takes "not found" for a new book and
  // would create the file. The path is compared whole, so a test sets it with PathOf.
  platform::Status Open(const std::string& path, std::unique_ptr<platform::File>* file) override {
    if (path == failOpenOf) return platform::Status::Error(EIO, "cannot open " + path + ": Input/output error");
    return FileSystemWrapper::Open(path, file);
  }
  // The call is logged before it is forwarded, so a create that fails is in the list too.
  platform::Status Create(const std::string& path, std::unique_ptr<platform::File>* file) override {
    calls.push_back("create " + path.substr(path.rfind('/') + 1));
    return FileSystemWrapper::Create(path, file);
  }
  platform::Status Rename(const std::string& from, const std::string& to) override {
    calls.push_back("rename " + to.substr(to.rfind('/') + 1));
    return FileSystemWrapper::Rename(from, to);
  }
  platform::Status SyncFolder(const std::string& folder) override {
    calls.push_back("sync-folder " + folder);
    return FileSystemWrapper::SyncFolder(folder);
  }

 protected:
  // The length is copied when the file is wrapped: a test sets `lengthOf` and `length` before the
  // store opens the file, and a later change does not reach a file already open.
  std::unique_ptr<platform::File> WrapFile(const std::string& path, std::unique_ptr<platform::File> file) override {
    if (path != lengthOf) return file;
    return std::make_unique<OddLength>(std::move(file), length);
  }

 private:
  // Lies about the length alone. Since 0 stands for a failing call, an empty file cannot be
  // simulated with it.
  class OddLength final : public platform::FileWrapper {
   public:
    OddLength(std::unique_ptr<platform::File> base, uint64_t length) : FileWrapper(std::move(base)), length_(length) {}
    platform::Status Length(uint64_t* length) override {
      if (length_ == 0) return platform::Status::Error(EIO, "cannot stat the file: Input/output error");
      *length = length_;
      return platform::Status::Ok();
    }

   private:
    uint64_t length_;
  };
};

using OpenStore = StoreFixture;

TEST_F(OpenStore, CreatesEmptyFilesInAnEmptyFolder) {
  EXPECT_EQ(Start(), kStatusEmpty);
  EXPECT_EQ(DataBytes().size(), 0u);
  for (int i = 0; i < kIndexCount; ++i) {
    // An index without entries is its header page alone, 1024 bytes with root 0. ExamineIndexFile
    // calls a file under two pages bad, but beside an empty data file that adds nothing to Damage.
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
  // OpenStore has already written and synced the 0, before any change is made; CloseStore alone
  // puts the 1 back.
  EXPECT_EQ(StoredValidFlag(), 0);
  EXPECT_EQ(store->ActiveCount, 2);
  EXPECT_EQ(store->CurrentRecNo, 1);  // Adams comes first in "last" order
  Add({"Cy", "Young"});
  EXPECT_EQ(StoredValidFlag(), 0);
  Stop();
  EXPECT_EQ(StoredValidFlag(), 1);
}

// Kill leaves the 0 that OpenStore wrote. The Stop after the warned start is a proper close, yet
// it stores IndexesValid, still 0, so the warning lasts until a rebuild makes the indexes valid.
TEST_F(OpenStore, ReportsAnAbnormalEndUntilTheIndexesAreRebuilt) {
  Start();
  Add({"Ann", "Miller"});
  Add({"Bob", "Adams"});
  Kill();

  EXPECT_EQ(Start(), kStatusAbnormalExit);
  EXPECT_EQ(store->ActiveCount, 0);
  RecNo recNo = 0;
  // The index files still hold both entries; distrusted indexes answer as empty, so no record is
  // reached through them.
  EXPECT_EQ(store->FirstEntry(0, recNo, store->Indexes[0].position), kStatusEmpty);
  Stop();
  EXPECT_EQ(Start(), kStatusAbnormalExit) << "the warning comes back until Reindex";

  ASSERT_EQ(store->RebuildAllIndexes(), kStatusOk);
  EXPECT_EQ(store->ActiveCount, 2);
  EXPECT_EQ(Browse(), (std::vector<std::string>{"Adams", "Miller"}));
  Stop();
  EXPECT_EQ(Start(), kStatusOk);
}

// Both indexes are rebuilt, the current one last, so in a book of one record the start
// stands on the entry that the rebuild inserted last, its first one (kStatusAlreadyTop).
TEST_F(OpenStore, RebuildsAMissingSecondIndex) {
  struct Case {
    bool deleteAll;
    StoreStatus expected;
  } cases[] = {{false, kStatusAlreadyTop}, {true, kStatusEmpty}};
  for (const Case& c : cases) {
    // Without its data file the book counts as new, and Start rebuilds the indexes left by the
    // round before as empty ones.
    mem.Remove(PathOf(kDataFileName));
    Start();
    Add({"Ann", "Miller"});
    if (c.deleteAll) store->DeleteRecord();
    Stop();
    mem.Remove(PathOf("I2ZANTP.INX"));
    EXPECT_EQ(Start(), c.expected);
    EXPECT_TRUE(store->IndexesRebuilt);
    EXPECT_EQ(IndexBytes(1).size(), 2048u);
    // A deleted record keeps its entry in the rebuilt index, marked 1, and so the file has a leaf
    // page beside its header: 2048 bytes in both cases.
    EXPECT_EQ(Leaves(1), (std::vector<LeafEntry>{{c.deleteAll ? int16_t(1) : int16_t(0), 0, "Ann"}}));
    Stop();
  }
}

// The lost file is also the one that holds ValidFlag. The flag then reads as -1, which is not
// taken for an abnormal end, and the indexes just rebuilt are trusted without it.
TEST_F(OpenStore, RebuildsAMissingCurrentIndexAndIsOnItsFirstRecord) {
  Start();
  Add({"Ann", "Miller"});
  Stop();
  mem.Remove(PathOf("I1ZANTP.INX"));
  EXPECT_EQ(Start(), kStatusAlreadyTop);
  EXPECT_TRUE(store->IndexesRebuilt);
  EXPECT_EQ(store->ActiveCount, 1);
  EXPECT_EQ(store->CurrentRecNo, 0);
}

// Each case breaks one condition of ExamineIndexFile: 2047 bytes is one short of two pages, 10
// extra bytes leave a part of a page, root 7 lies outside a file of two pages, and -3 is below 0.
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
    // The damage follows a proper close, so the stored flag is 1 and the examination of the file
    // has to find it.
    c.damage(IndexBytes(c.index));
    EXPECT_EQ(Start(), kStatusOk) << c.what;
    EXPECT_TRUE(store->IndexesRebuilt) << c.what;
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
    // 100 bytes hold no whole record of 272, so TotalCount is 0 and the file is made anew, its
    // bytes dropped.
    DataBytes().assign(size, 'x');
    EXPECT_EQ(Start(), kStatusEmpty) << size;
    EXPECT_EQ(DataBytes().size(), 0u) << size;
    EXPECT_EQ(IndexBytes(0).size(), 1024u) << size;
    EXPECT_EQ(IndexBytes(1).size(), 1024u) << size;
    Stop();
    // Still new at the next start, and still without the advice of rebuilt indexes.
    EXPECT_EQ(Start(), kStatusEmpty) << size;
    Stop();
  }
}

TEST_F(OpenStore, DistrustsAStoredDeletedCountBeyondTheDataFile) {
  Start();
  Add({"Ann", "Miller"});
  Stop();
  // Five deleted records cannot be among the one that the data file holds. LoadIndexHeaders sets
  // the count to 0 and the indexes to invalid, although the flag says 1.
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
  // The refused store holds no lock, so its CloseStore returns at once. Going on would write a
  // header into files that the first store still has open.
  EXPECT_EQ(other.CloseStore(), kStatusOk);
  EXPECT_EQ(DataBytes(), dataBefore);
  EXPECT_EQ(IndexBytes(0), indexBefore);

  Stop();
  other.InitStore();
  EXPECT_EQ(other.OpenStore(), kStatusOk);
  other.CloseStore();
}

// The same refusal with the lock of the real file system, between two stores in one process. The
// second store opens once the first has closed, with no new InitStore between its two tries.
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

// The data file comes before the indexes in OpenStore, so a start that fails this early must leave
// no index file behind. Refuse has given up the lock, which is why the close after it answers
// kStatusOk even though the open failed.
TEST_F(OpenStore, FailsWhenTheDataFileCannotBeCreated) {
  faults.FailAll(true);
  EXPECT_EQ(Start(), kStatusIoError);
  EXPECT_FALSE(store->LastError.empty());
  EXPECT_FALSE(mem.Exists(PathOf("I1ZANTP.INX")));
  EXPECT_FALSE(mem.Exists(PathOf("I2ZANTP.INX")));
  faults.FailAll(false);
  EXPECT_EQ(store->CloseStore(), kStatusOk);
}

// Reopening a properly closed book rebuilds nothing, and the sync that matters is that of page 0
// with its flag at 0. If the open went on without it, a power cut could leave the old 1 on disk
// and indexes changed since would pass as valid.
TEST_F(OpenStore, FailsWhenTheClearedValidFlagCannotBeMadeDurable) {
  Start();
  Add({"Ann", "Miller"});
  Stop();
  faults.FailSyncAt(1);
  EXPECT_EQ(Start(), kStatusIoError);
}

// Only a missing data file, or one shorter than one record, is a new data file: when
// opening it fails for any other reason the store says why and touches no file.
TEST_F(OpenStore, TouchesNoFileWhenTheDataFileCannotBeOpenedOrMeasured) {
  Start();
  Add({"Ann", "Miller"});
  Add({"Bob", "Adams"});
  Stop();
  const auto data = DataBytes();
  const auto i1 = IndexBytes(0), i2 = IndexBytes(1);
  struct Case {
    const char* what;
    std::function<void(TroubledFileSystem&)> trouble;
    const char* cause;
  };
  const Case cases[] = {
      {"the open fails", [&](TroubledFileSystem& t) { t.failOpenOf = PathOf(kDataFileName); }, "Input/output error"},
      {"the length cannot be had", [&](TroubledFileSystem& t) { t.lengthOf = PathOf(kDataFileName); },
       "Input/output error"},
      {"more records than a record number can count",
       [&](TroubledFileSystem& t) {
         t.lengthOf = PathOf(kDataFileName);
         // 2^31 records of 272 bytes, one more than the 2147483647 that a signed 32-bit count can
         // hold.
         t.length = (uint64_t{1} << 31) * kRecordSize;
       },
       "records"},
      {"an index file cannot be opened", [&](TroubledFileSystem& t) { t.failOpenOf = PathOf("I2ZANTP.INX"); },
       "Input/output error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TroubledFileSystem troubled(mem);
    c.trouble(troubled);
    Store s(troubled, kFolder, ui);
    s.InitStore();
    EXPECT_EQ(s.OpenStore(), kStatusIoError);
    EXPECT_NE(s.LastError.find(c.cause), std::string::npos) << s.LastError;
    EXPECT_EQ(s.CloseStore(), kStatusOk);
    EXPECT_EQ(DataBytes(), data);
    // I1ZANTP.INX must keep its flag of 1 even when the other index is the one that cannot be
    // opened: both are examined before either is written, so the next start does not report an
    // abnormal end.
    EXPECT_EQ(IndexBytes(0), i1);
    EXPECT_EQ(IndexBytes(1), i2);
  }
}

// The names of new files are durable too: the folder is synced after they are created.
TEST_F(OpenStore, SyncsTheFolderAfterCreatingFiles) {
  // The first round starts in an empty folder; the second finds the empty book that the first
  // left, with one index gone.
  for (const char* removed : {"", "I1ZANTP.INX"}) {
    SCOPED_TRACE(removed);
    if (*removed) mem.Remove(PathOf(removed));
    TroubledFileSystem logged(mem);
    Store s(logged, kFolder, ui);
    s.InitStore();
    ASSERT_GE(s.OpenStore(), 0);
    ASSERT_FALSE(logged.calls.empty());
    // Creates and renames are logged as well, so a folder sync in last place shows that no name
    // was made after it.
    EXPECT_EQ(logged.calls.back(), std::string("sync-folder ") + kFolder) << ::testing::PrintToString(logged.calls);
    EXPECT_EQ(s.CloseStore(), kStatusOk);
  }
}

// An interrupted close can leave page 0 of one index file naming pages that never reached
// it, and the other file without the entries of the last changes: the file found bad says
// nothing about the other, so both are rebuilt.
TEST_F(OpenStore, RebuildsBothIndexesWhenOneIsFoundBad) {
  Start();
  for (int i = 0; i < 20; ++i) Add({"F" + std::to_string(i), "L" + std::to_string(i)});
  Stop();
  const auto i2Before = IndexBytes(1);
  Start();
  for (int i = 20; i < 40; ++i) Add({"F" + std::to_string(i), "L" + std::to_string(i)});
  Stop();
  // The cut below damages the file only if the root lies past page 1; a root still on page 1 would
  // fit in the two pages that are kept.
  ASSERT_GT(GetI32(&IndexBytes(0)[kHeaderRootOffset]), 1) << "the root of \"last\" has moved";
  // Taken alone, this older copy passes ExamineIndexFile: whole pages and a root inside the file.
  // Rebuilding just the bad file would leave it with 20 of the 40 entries.
  IndexBytes(1) = i2Before;  // without the entries of the last 20 appends
  IndexBytes(0).resize(2 * kPageSize);  // its root is gone
  EXPECT_EQ(Start(), kStatusOk);
  EXPECT_TRUE(store->IndexesRebuilt);
  // ActiveCount comes from the data file's length and the deleted count, not from the entries, so
  // the files are checked as well after the close.
  EXPECT_EQ(store->ActiveCount, 40);
  Stop();
  ExpectFilesSound();
}

// A symbolic link in the place of one of the book's files is refused by name, and nothing
// outside the folder is read as a book, rebuilt, truncated or created.
TEST(OpenStoreOnDisk, RefusesSymbolicLinksAndTouchesNothingOutsideTheFolder) {
  TempDir book, elsewhere;
  {
    NullStoreUi ui;
    Store s(platform::PosixFileSystem(), book.path(), ui);
    s.InitStore();
    ASSERT_EQ(s.OpenStore(), kStatusEmpty);
    s.WorkRecord = MakeRecord({"Ann", "Miller"});
    ASSERT_EQ(s.AppendRecord(), kStatusOk);
    ASSERT_EQ(s.CloseStore(), kStatusOk);
  }
  const std::string notes = elsewhere / "notes.txt";
  const std::vector<uint8_t> text = {'k', 'e', 'e', 'p', ' ', 'm', 'e'};
  struct Case {
    const char* file;
    bool dangling;
  };
  // A dangling link must not pass for a missing file: OpenStore answers a missing file by creating
  // it, and the create could then follow the link out of the folder.
  for (const Case& c : {Case{"I1ZANTP.INX", false}, Case{"I2ZANTP.INX", true}, Case{kDataFileName, false},
                        Case{kDataFileName, true}}) {
    SCOPED_TRACE(std::string(c.file) + (c.dangling ? " dangling" : ""));
    // Written anew in each round, since a dangling case removes it.
    WriteBytes(notes, text);
    const std::string path = book / c.file;
    const std::vector<uint8_t> saved = ReadBytes(path);
    ASSERT_EQ(::unlink(path.c_str()), 0);
    if (c.dangling) ::unlink(notes.c_str());
    ASSERT_EQ(::symlink(notes.c_str(), path.c_str()), 0);
    NullStoreUi ui;
    Store s(platform::PosixFileSystem(), book.path(), ui);
    s.InitStore();
    EXPECT_EQ(s.OpenStore(), kStatusIoError);
    EXPECT_NE(s.LastError.find(c.file), std::string::npos) << s.LastError;
    EXPECT_NE(s.LastError.find("symbolic link"), std::string::npos) << s.LastError;
    EXPECT_EQ(s.CloseStore(), kStatusOk);
    if (c.dangling) {
      EXPECT_EQ(::access(notes.c_str(), F_OK), -1) << "the link's target was created";
    } else {
      EXPECT_EQ(ReadBytes(notes), text);
    }
    // The link goes first, or the saved bytes would be written through it into the notes. With the
    // file back, the next round again starts from a whole book whose single odd file is its own
    // link.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    WriteBytes(path, saved);
  }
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
  // DeletedCount reaches page 0 in CloseStore, and the next open takes it from there: 3 records
  // less 1 deleted gives the 2 active ones below.
  EXPECT_EQ(StoredDeletedCount(), 1);
  EXPECT_EQ(StoredValidFlag(), 1);
  EXPECT_EQ(Start(), kStatusOk);
  EXPECT_EQ(store->DeletedCount, 1);
  EXPECT_EQ(store->ActiveCount, 2);
}

// The failed close cannot write the header, and need not: the 0 from the open is still on disk.
// The record was in the data file before the faults began, so the rebuild finds it.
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

// With lastPage 1 the logarithm is log(2 / 2) = 0, so each index needs one page: 2 * 1024 + 272 =
// 2320. The Add has already created the journal, which therefore adds nothing. At 2320 + 2048 free
// bytes the need just fits above the reserve of 2048; one byte less leaves 2319 and is refused.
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

TEST_F(CheckDiskSpace, CountsTheChangeJournalThatTheFirstSaveCreates) {
  Start();
  Add({"Ann", "Miller"});
  Restart();  // a clean close removed the journal: the next save writes it whole
  ASSERT_FALSE(mem.Exists(PathOf(kJournalFileName)));
  // The journal's slots add 32768 to the 2320, a need of 35088 above the reserve; the pages still
  // count as one per index, because the restart added none.
  mem.SetFreeBytes(2320 + 2048 + 32768);
  EXPECT_EQ(store->CheckDiskSpace(), kStatusOk);
  mem.SetFreeBytes(2320 + 2048 + 32767);
  EXPECT_EQ(store->CheckDiskSpace(), kStatusNoSpace);
  // What the warning counted is what the save takes.
  mem.SetFreeBytes(2320 + 2048 + 32768);
  EXPECT_EQ(Add({"Bob", "Miller"}), kStatusOk);
  EXPECT_EQ(Bytes(kJournalFileName).size(), 32768u);
}

}  // namespace
}  // namespace zantp::store::testing
