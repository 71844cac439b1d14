// Record transfers of the data file, checked through the file's bytes, and the block cache
// that keeps sequential and index-order readers off the system call path.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>

#include "platform/test_file_systems.h"
#include "store/internal/data_file.h"
#include "store/record_scan.h"
#include "store/store.h"
#include "store/test_support.h"

namespace zantp::store {
namespace {

using platform::FaultFileSystem;
using platform::MemFileSystem;
using testing::MakeRecord;
using testing::RecordingUi;

// A record whose every byte says which record it is, so misplaced bytes show.
DataRecord Numbered(int n) {
  DataRecord r;
  // The value wraps modulo 256: record 2 begins 14, 15, 16 and its byte 242 is 0. As 7 is odd,
  // records 0 to 255 all differ, while record 256 looks like record 0 again.
  for (int i = 0; i < kRecordSize; ++i) r.bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(n * 7 + i);
  // Overwrites the pattern in bytes 270 and 271, so that a numbered record counts as live.
  r.SetDeletedFlag(0);
  return r;
}

// Runs a store over an in-memory file whose bytes the tests read and change directly. Members are
// constructed in the order of their declaration, so fs_ and ui_ must stay ahead of store_, which
// is built from them.
class RecordIo : public ::testing::Test {
 protected:
  // A failed ASSERT leaves only this helper; the test that called it goes on.
  void OpenWith(const std::vector<uint8_t>& bytes) {
    fs_.Bytes(path_) = bytes;
    ASSERT_EQ(store_.OpenDataFile(false), kStatusOk);
  }
  // A reference to the file's own bytes: what a test changes through it changes the file without
  // the store taking part.
  std::vector<uint8_t>& File() { return fs_.Bytes(path_); }
  std::vector<uint8_t> FileOf(int records) {
    std::vector<uint8_t> out;
    for (int n = 0; n < records; ++n) {
      DataRecord r = Numbered(n);
      out.insert(out.end(), r.bytes.begin(), r.bytes.end());
    }
    return out;
  }

  MemFileSystem fs_;
  RecordingUi ui_;
  Store store_{fs_, "book", ui_};
  std::string path_ = "book/ZANTP.DTA";
};

TEST_F(RecordIo, CountsOnlyWholeRecordsAndAppendsOverAPartialTail) {
  // The count is the length divided by 272, rounded down: 271 bytes hold no record, and 600 are
  // two records (544 bytes) with 56 left over.
  struct Case {
    size_t bytes;
    int32_t total;
  } cases[] = {{0, 0}, {271, 0}, {272, 1}, {544, 2}, {600, 2}, {816, 3}};
  for (const Case& c : cases) {
    fs_.Bytes(path_).assign(c.bytes, 0xAB);
    ASSERT_EQ(store_.OpenDataFile(false), kStatusOk);
    EXPECT_EQ(store_.TotalCount, c.total) << c.bytes << " bytes";
  }

  OpenWith(FileOf(2));
  File().resize(600, 0xEE);  // a torn tail of 56 bytes after two records
  ASSERT_EQ(store_.OpenDataFile(false), kStatusOk);
  ASSERT_EQ(store_.TotalCount, 2);
  DataRecord fresh = MakeRecord({"ANN", "SMITH"});
  // Record 2 starts at byte 544, where the torn tail starts, so the write covers the 56 stray
  // bytes and ends the file at 3 * 272 = 816.
  ASSERT_EQ(store_.WriteRecord(fresh, store_.TotalCount), kStatusOk);
  ASSERT_EQ(File().size(), 816u);
  EXPECT_EQ(std::memcmp(File().data() + 544, fresh.bytes.data(), kRecordSize), 0);
  DataRecord target, copy;
  // Raised by hand, since a read at or past TotalCount transfers nothing and the check below would
  // compare an unread target.
  store_.TotalCount = 3;
  ASSERT_EQ(store_.ReadRecord(2, target, copy), kStatusOk);
  EXPECT_EQ(target, fresh);
}

TEST_F(RecordIo, ReadsEachRecordFromItsPlaceAndKeepsAnUneditedCopy) {
  OpenWith(FileOf(300));
  // The numbers lie on both sides of the borders between blocks of 128 records, then at the last
  // record, then back near the start, so reads out of order are covered too.
  for (RecNo n : {0, 1, 127, 128, 255, 299, 5}) {
    DataRecord target, copy;
    ASSERT_EQ(store_.ReadRecord(n, target, copy), kStatusOk);
    EXPECT_EQ(target, Numbered(n)) << n;
    EXPECT_EQ(copy, target) << n;
  }
}

TEST_F(RecordIo, HandsOverEveryRecordInOrderUntilTheVisitorStops) {
  OpenWith(FileOf(300));
  std::vector<RecNo> seen;
  ASSERT_EQ(store_.ForEachDataRecord([&](RecNo n, const DataRecord& r) {
    EXPECT_EQ(r, Numbered(n)) << n;
    seen.push_back(n);
    return true;
  }),
            kStatusOk);
  ASSERT_EQ(seen.size(), 300u);
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], static_cast<RecNo>(i));
  size_t visits = 0;
  // The tenth call compares 10 < 10 and returns false, so that record is still visited and no
  // other follows. Stopping early is a success, not an error.
  EXPECT_EQ(store_.ForEachDataRecord([&](RecNo, const DataRecord&) { return ++visits < 10; }), kStatusOk);
  EXPECT_EQ(visits, 10u);
}

// A data file cut shorter behind the store's back, while its mapping is in use: within the
// last page that the file still has, the mapping shows zeros and nothing faults; past it, a
// read faults. CopyChecked fails in both, where Copy gives the zeros in the first.
TEST(RecordScan, CopyCheckedFailsForARecordThatTheFileCutShorterNoLongerHolds) {
  testing::TempDir dir;
  std::vector<uint8_t> bytes;
  for (RecNo n = 0; n < 40; ++n) {
    const DataRecord r = Numbered(n);
    bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end());
  }
  testing::WriteBytes(dir / "ZANTP.DTA", bytes);
  RecordingUi ui;
  Store store(platform::PosixFileSystem(), dir.path(), ui);
  ASSERT_EQ(store.OpenDataFile(false), kStatusOk);
  RecordScan scan(store);
  // Without a mapping the rest of the test would prove nothing about pages, so it ends here if the
  // file was not mapped.
  ASSERT_NE(scan.All(), nullptr) << "mapped";
  DataRecord r;
  ASSERT_EQ(scan.CopyChecked(39, r), kStatusOk);
  EXPECT_EQ(r, Numbered(39));

  // With pages of 4096 bytes, the 40 records fill 10880 bytes and reach into the third page (8192
  // to 12287). The cut at 10336 stays in that page, and record 39, from byte 10608, now lies
  // behind the end.
  ASSERT_EQ(::truncate((dir / "ZANTP.DTA").c_str(), 38 * kRecordSize), 0);  // within the file's third page
  ASSERT_EQ(scan.Copy(39, r), kStatusOk);
  EXPECT_EQ(r, DataRecord{}) << "the zeros of the mapping";
  // Copy succeeds and no fault is recorded, but a record of nothing but zeros makes CopyChecked
  // read it again through the store, and that read finds the file too short.
  EXPECT_EQ(scan.CopyChecked(39, r), kStatusIoError);
  EXPECT_NE(store.LastError.find("ends before record 39"), std::string::npos) << store.LastError;
  // Record 37 ends at byte 10336, exactly the new length, so it is still whole.
  ASSERT_EQ(scan.CopyChecked(37, r), kStatusOk);
  EXPECT_EQ(r, Numbered(37));

  // An empty file has no page left behind the mapping, so even record 2, in the first page, can no
  // longer be delivered.
  ASSERT_EQ(::truncate((dir / "ZANTP.DTA").c_str(), 0), 0);
  EXPECT_EQ(scan.CopyChecked(2, r), kStatusIoError) << "a read that faulted";
  // CopyChecked has already asked Finish once; the failure stays recorded and is answered again.
  EXPECT_EQ(scan.Finish(), kStatusIoError);
}

TEST(RecordScan, HandsOverRunsOfConsecutiveRecordsMappedOrThroughTheBlockCache) {
  for (bool map : {true, false}) {
    SCOPED_TRACE(map ? "mapped" : "through the block cache");
    MemFileSystem mem;
    FaultFileSystem faults(mem);
    // Refusing the mapping makes the same checks run through the block cache.
    faults.FailMaps(!map);
    std::vector<uint8_t>& bytes = mem.Bytes("book/ZANTP.DTA");
    constexpr RecNo kRecords = 9000;  // past a run of 4096 and many blocks of 128
    for (RecNo n = 0; n < kRecords; ++n) {
      const DataRecord r = Numbered(n);
      bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end());
    }
    RecordingUi ui;
    Store store(faults, "book", ui);
    ASSERT_EQ(store.OpenDataFile(false), kStatusOk);
    RecordScan scan(store);
    RecNo next = 0;
    size_t runs = 0;
    ASSERT_EQ(scan.ForEachRun([&](RecNo first, const uint8_t* records, size_t count) {
      // Each run must start where the one before it ended, which rules out gaps, overlaps and
      // repeats; the total after the scan rules out a missing end.
      EXPECT_EQ(first, next);
      for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(std::memcmp(records + i * kRecordSize, Numbered(first + static_cast<RecNo>(i)).bytes.data(), kRecordSize), 0);
      next = first + static_cast<RecNo>(count);
      ++runs;
      return true;
    }),
              kStatusOk);
    EXPECT_EQ(next, kRecords);
    // Mapped, 9000 records make runs of 4096, 4096 and 808. Through the cache a run ends with its
    // block, and 9000 records take 70 full blocks of 128 and one of 40.
    EXPECT_GE(runs, map ? 3u : 71u);
    runs = 0;
    // The second run's visit returns false and ends the scan, which still answers kStatusOk
    // because the reads themselves succeeded.
    EXPECT_EQ(scan.ForEachRun([&](RecNo, const uint8_t*, size_t) { return ++runs < 2; }), kStatusOk);
    EXPECT_EQ(runs, 2u) << "stops when told";

    DataRecord r;
    for (RecNo n : {0, 127, 128, 4096, kRecords - 1}) {
      ASSERT_EQ(scan.Copy(n, r), kStatusOk);
      EXPECT_EQ(r, Numbered(n)) << n;
    }
    // The first number past the end is an error for Copy, where ReadRecord would answer kStatusOk
    // and transfer nothing. Nothing was handed out, so Finish below still succeeds.
    EXPECT_EQ(scan.Copy(kRecords, r), kStatusIoError);
    EXPECT_EQ(scan.Finish(), kStatusOk) << "every record handed out was read whole";
  }
}

TEST_F(RecordIo, ReadingAtOrBeyondTheEndTransfersNothingAndIsNoError) {
  OpenWith(FileOf(2));
  for (RecNo n : {2, 3, 1000000}) {
    DataRecord target = MakeRecord({"KEEP", "ME"});
    // Starts out different from target, so the last check shows that ReadRecord makes copy equal
    // to target even when it transfers nothing.
    DataRecord copy = MakeRecord({"OLD"});
    EXPECT_EQ(store_.ReadRecord(n, target, copy), kStatusOk);
    EXPECT_EQ(target, MakeRecord({"KEEP", "ME"}));
    EXPECT_EQ(copy, target);
  }
}

TEST_F(RecordIo, ANegativeRecordNumberIsADamagedIndex) {
  OpenWith(FileOf(2));
  // Set to 1 first, so that the fall to 0 after the failed read can be seen.
  store_.IndexesValid = 1;
  DataRecord target = Numbered(9), copy;
  EXPECT_EQ(store_.ReadRecord(-1, target, copy), kStatusIoError);
  EXPECT_EQ(target, Numbered(9));
  EXPECT_EQ(store_.IndexesValid, 0);
  EXPECT_FALSE(store_.LastError.empty());
  // A write must refuse a negative number too: the length checked next shows that the file did not
  // grow.
  EXPECT_EQ(store_.WriteRecord(target, -7), kStatusIoError);
  EXPECT_EQ(File().size(), 2u * kRecordSize);
}

TEST_F(RecordIo, WritesOverARecordInPlaceLeavingItsNeighbours) {
  OpenWith(FileOf(3));
  DataRecord r = MakeRecord({"JOHN", "SMITH", "1 HIGH STREET"});
  ASSERT_EQ(store_.WriteRecord(r, 1), kStatusOk);
  // Comparing the whole file, with only bytes 272 to 543 replaced, catches a stray byte in either
  // neighbour as well as a changed length.
  std::vector<uint8_t> expect = FileOf(3);
  std::memcpy(expect.data() + kRecordSize, r.bytes.data(), kRecordSize);
  EXPECT_EQ(File(), expect);
}

TEST_F(RecordIo, ADeletedRecordDiffersFromTheLiveOneOnlyInItsFlag) {
  OpenWith({});
  DataRecord live = MakeRecord({"JOHN", "SMITH", "1 HIGH STREET", "LEEDS", "", "LS1", "0113", "NOTE"});
  ASSERT_EQ(store_.WriteRecord(live, 0), kStatusOk);
  std::vector<uint8_t> before = File();
  DataRecord dead = live;
  dead.SetDeletedFlag(1);
  ASSERT_EQ(store_.WriteRecord(dead, 0), kStatusOk);
  ASSERT_EQ(File().size(), static_cast<size_t>(kRecordSize));
  // The flag is little-endian, so 1 is stored as byte 270 = 1 and byte 271 = 0; the 270 bytes of
  // the fields must come through the second write unchanged.
  for (int i = 0; i < kRecordSize; ++i) {
    if (i == 270) EXPECT_EQ(File()[270], 1);
    else if (i == 271) EXPECT_EQ(File()[271], 0);
    else EXPECT_EQ(File()[static_cast<size_t>(i)], before[static_cast<size_t>(i)]) << "byte " << i;
  }
}

TEST_F(RecordIo, ReadsSeeEveryWriteOfTheirHandle) {
  OpenWith(FileOf(130));
  DataRecord target, copy;
  ASSERT_EQ(store_.ReadRecord(3, target, copy), kStatusOk);  // brings in records 0..127
  DataRecord changed = MakeRecord({"CHANGED", "RECORD"});
  ASSERT_EQ(store_.WriteRecord(changed, 3), kStatusOk);
  // Record 3 was read before the write, so a stale copy of it would show here.
  ASSERT_EQ(store_.ReadRecord(3, target, copy), kStatusOk);
  EXPECT_EQ(target, changed);

  // Appends after a block that ends with the file, then in a fresh block.
  ASSERT_EQ(store_.ReadRecord(129, target, copy), kStatusOk);  // block 1: records 128, 129
  // Records 130 to 255 fill up block 1, which so far held two records; 256 to 259 begin block 2.
  // The count is raised after each append so that the reads below reach the new records.
  for (RecNo n = 130; n < 260; ++n) {
    ASSERT_EQ(store_.WriteRecord(Numbered(n), n), kStatusOk);
    store_.TotalCount = n + 1;
  }
  // One record from before the appends, then the first append, the last record of block 1, the
  // first of block 2 and the last of the file.
  for (RecNo n : {128, 130, 255, 256, 259}) {
    ASSERT_EQ(store_.ReadRecord(n, target, copy), kStatusOk);
    EXPECT_EQ(target, Numbered(n)) << n;
  }
}

TEST_F(RecordIo, AFileShorterThanItsCountIsAnError) {
  OpenWith(FileOf(3));
  // TotalCount stays 3, so record 2 is within the count but its bytes from 544 on are gone. That
  // is an error, unlike a read past the count.
  File().resize(kRecordSize);  // cut behind the store's back, nothing cached yet
  DataRecord target = Numbered(9), copy;
  EXPECT_EQ(store_.ReadRecord(2, target, copy), kStatusIoError);
  EXPECT_EQ(target, Numbered(9));
  ASSERT_EQ(store_.ReadRecord(0, target, copy), kStatusOk);
  EXPECT_EQ(target, Numbered(0));
}

TEST_F(RecordIo, OpensOrCreatesTheDataFile) {
  // There is no file yet: opening without the create flag must fail and must not leave a new file
  // behind.
  EXPECT_EQ(store_.OpenDataFile(false), kStatusIoError);
  EXPECT_FALSE(fs_.Exists(path_));
  ASSERT_EQ(store_.OpenDataFile(true), kStatusOk);
  EXPECT_TRUE(fs_.Exists(path_));
  EXPECT_EQ(store_.TotalCount, 0);
  // Gives the file four records, so that the truncation by the next open has something to remove.
  File() = FileOf(4);
  ASSERT_EQ(store_.OpenDataFile(true), kStatusOk);  // create truncates
  EXPECT_EQ(store_.TotalCount, 0);
  EXPECT_TRUE(File().empty());
  store_.CloseDataFile();
  DataRecord r;
  // Once the data file is closed, writing and syncing must report an error.
  EXPECT_EQ(store_.WriteRecord(r, 0), kStatusIoError);
  EXPECT_EQ(store_.SyncData(), kStatusIoError);
}

TEST(RecordIoFaults, FailedWritesAndSyncsAreReported) {
  MemFileSystem mem;
  FaultFileSystem faults(mem);
  RecordingUi ui;
  Store store(faults, "book", ui);
  ASSERT_EQ(store.OpenDataFile(true), kStatusOk);
  DataRecord a = MakeRecord({"ANN", "ABLE"});
  ASSERT_EQ(store.WriteRecord(a, 0), kStatusOk);
  store.TotalCount = 1;
  DataRecord target, copy;
  ASSERT_EQ(store.ReadRecord(0, target, copy), kStatusOk);  // cached now

  faults.FailWriteAt(1, 10);  // the next write tears after 10 bytes
  DataRecord b = MakeRecord({"BOB", "BAKER"});
  EXPECT_EQ(store.WriteRecord(b, 0), kStatusIoError);
  EXPECT_FALSE(store.LastError.empty());
  // The read shows what the file now holds, not the cached record from before the write.
  ASSERT_EQ(store.ReadRecord(0, target, copy), kStatusOk);
  // The expected record has bytes 0 to 9 from b and the rest from a, so field 2, from byte 14 on,
  // still holds a's text.
  DataRecord torn = a;
  std::memcpy(torn.bytes.data(), b.bytes.data(), 10);
  EXPECT_EQ(target, torn);

  faults.FailSyncAt(1);
  EXPECT_EQ(store.SyncData(), kStatusIoError);
  // The fault applies to one sync only, so the next one succeeds; the failed attempt is counted as
  // well, which makes two.
  EXPECT_EQ(store.SyncData(), kStatusOk);
  EXPECT_EQ(faults.syncs(), 2);
}

TEST(RecordIoOnDisk, TransfersRecordsThroughRealFiles) {
  testing::TempDir dir;
  RecordingUi ui;
  Store store(platform::PosixFileSystem(), dir.path(), ui);
  ASSERT_EQ(store.OpenDataFile(true), kStatusOk);
  for (RecNo n = 0; n < 3; ++n) ASSERT_EQ(store.WriteRecord(Numbered(n), n), kStatusOk);
  ASSERT_EQ(store.SyncData(), kStatusOk);
  // Reads the file without the store, so that nothing the store holds in memory can hide a write
  // that went to the wrong place.
  std::vector<uint8_t> bytes = testing::ReadBytes(dir / "ZANTP.DTA");
  ASSERT_EQ(bytes.size(), 3u * kRecordSize);
  for (int n = 0; n < 3; ++n)
    EXPECT_EQ(std::memcmp(bytes.data() + n * kRecordSize, Numbered(n).bytes.data(), kRecordSize), 0);
  // Opening again takes the count from the file's length: 816 / 272 = 3.
  ASSERT_EQ(store.OpenDataFile(false), kStatusOk);
  EXPECT_EQ(store.TotalCount, 3);
  DataRecord target, copy;
  ASSERT_EQ(store.ReadRecord(2, target, copy), kStatusOk);
  EXPECT_EQ(target, Numbered(2));
}

// ---- The mapping and the block cache, through DataFile itself ---------------------------

// The block cache serves the reads where the file cannot be mapped (the fault-injecting file
// system refuses every mapping unless map is set).
class BlockCache : public ::testing::Test {
 protected:
  std::unique_ptr<DataFile> Open(int records, size_t maxBlocks, bool map = false) {
    std::vector<uint8_t>& bytes = mem_.Bytes("d");
    bytes.clear();
    for (int n = 0; n < records; ++n) {
      DataRecord r = Numbered(n);
      bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end());
    }
    // Set before the DataFile is made, because mapped() is checked as soon as it is constructed.
    faults_.FailMaps(!map);
    std::unique_ptr<platform::File> f;
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
    EXPECT_TRUE(faults_.Open("d", &f).ok());
    auto file = std::make_unique<DataFile>(std::move(f), maxBlocks);
    EXPECT_EQ(file->mapped(), map);
    return file;
  }
  // Through Locate, which the mapping or the block cache serves.
  DataRecord ReadOk(DataFile& file, RecNo n) {
    DataRecord r;
    const uint8_t* bytes = nullptr;
    bool found = false;
    EXPECT_TRUE(file.Locate(n, &bytes, &found).ok());
    EXPECT_TRUE(found) << n;
    // Copies the bytes out, so the result does not depend on how long Locate's pointer stays
    // valid. When nothing was found, the caller gets a record of zeros.
    if (found) std::copy_n(bytes, kRecordSize, r.bytes.begin());
    return r;
  }

  // Must be declared before faults_, which is built on it.
  MemFileSystem mem_;
  FaultFileSystem faults_{mem_};
};

TEST_F(BlockCache, ReadsASequentialWalkOneBlockAtATime) {
  auto file = Open(1000, DataFile::kDefaultMaxBlocks);
  for (RecNo n = 0; n < 1000; ++n) ASSERT_EQ(ReadOk(*file, n), Numbered(n));
  // Rounds up to whole blocks: (1000 + 127) / 128 = 8, that is seven full blocks and one of 104
  // records.
  EXPECT_EQ(file->FileReads(), (1000 + DataFile::kBlockRecords - 1) / DataFile::kBlockRecords);
  // A second walk, backwards this time, is served from memory.
  for (RecNo n = 999; n >= 0; --n) ASSERT_EQ(ReadOk(*file, n), Numbered(n));
  // The counter runs over both walks, so 8 again means that the walk back read nothing from the
  // file.
  EXPECT_EQ(file->FileReads(), 8);
}

TEST_F(BlockCache, KeepsResultsRightWhenItReusesBlocks) {
  // 2000 records span 16 blocks but only two may be kept, so the scattered reads below keep
  // forcing blocks to be reused.
  auto file = Open(2000, 2);
  // A fixed start gives the same sequence of record numbers in every run, so a failure can be
  // repeated. The shift drops the low bits, which in such a generator repeat after short cycles.
  uint32_t x = 12345;
  for (int i = 0; i < 3000; ++i) {
    x = x * 1103515245u + 12345u;
    RecNo n = static_cast<RecNo>((x >> 8) % 2000);
    ASSERT_EQ(ReadOk(*file, n), Numbered(n));
    if (i % 7 == 0) {
      // Adding 5000 shifts each pattern byte by 184 (35000 modulo 256), so the new record cannot
      // be mistaken for the old one. The original is written back afterwards, as later rounds
      // expect Numbered(n) again.
      DataRecord w = Numbered(n + 5000);
      ASSERT_TRUE(file->Write(n, w.bytes.data()).ok());
      ASSERT_EQ(ReadOk(*file, n), w);
      DataRecord back = Numbered(n);
      ASSERT_TRUE(file->Write(n, back.bytes.data()).ok());
    }
    ASSERT_LE(file->CachedBlocks(), 2u);
  }
}

TEST_F(BlockCache, NeverShowsAPartialRecordAndSeesTheFileGrow) {
  auto file = Open(2, DataFile::kDefaultMaxBlocks);
  mem_.Bytes("d").resize(2 * kRecordSize + 100, 0x55);
  const uint8_t* r = nullptr;
  // Starts as true, so that the check proves Locate cleared it. A record of which only 100 bytes
  // exist counts as not found, without an error.
  bool found = true;
  ASSERT_TRUE(file->Locate(2, &r, &found).ok());
  EXPECT_FALSE(found);
  // A write at a gap beyond the cached records, then the record before it.
  DataRecord five = Numbered(5), two = Numbered(2);
  ASSERT_TRUE(file->Write(5, five.bytes.data()).ok());
  ASSERT_TRUE(file->Write(2, two.bytes.data()).ok());
  EXPECT_EQ(ReadOk(*file, 2), two);
  EXPECT_EQ(ReadOk(*file, 5), five);
  // Record 5 ends the file at byte 1632, so record 6 is past the end although the file has grown.
  ASSERT_TRUE(file->Locate(6, &r, &found).ok());
  EXPECT_FALSE(found);
}

TEST_F(BlockCache, AMappedFileIsReadWithoutAReadAndShowsWhatIsWrittenAndAppended) {
  auto file = Open(300, DataFile::kDefaultMaxBlocks, true);
  for (RecNo n = 299; n >= 0; --n) ASSERT_EQ(ReadOk(*file, n), Numbered(n));
  DataRecord changed = Numbered(1000), added = Numbered(1001);
  ASSERT_TRUE(file->Write(7, changed.bytes.data()).ok());
  // Record 300 lies just past the end of the 300 records that were mapped at the start.
  ASSERT_TRUE(file->Write(300, added.bytes.data()).ok());
  EXPECT_EQ(ReadOk(*file, 7), changed);
  EXPECT_EQ(ReadOk(*file, 300), added) << "mapped again over the grown file";
  // Zero reads and zero cached blocks show that the mapping served everything, including the
  // appended record; CachedRecord finds that one there too.
  EXPECT_EQ(file->FileReads(), 0);
  EXPECT_EQ(file->CachedBlocks(), 0u);
  const uint8_t* record = file->CachedRecord(300);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(std::memcmp(record, added.bytes.data(), kRecordSize), 0);
}

TEST_F(BlockCache, AFileCutShorterBehindItsBackEndsBeforeTheRecordsItLost) {
  for (bool map : {false, true}) {
    SCOPED_TRACE(map ? "mapped" : "through the block cache");
    auto file = Open(10, DataFile::kDefaultMaxBlocks, map);
    EXPECT_EQ(ReadOk(*file, 9), Numbered(9));
    // Leaves records 0 to 3 whole and 5 bytes of record 4, which therefore no longer counts as
    // present.
    mem_.Bytes("d").resize(4 * kRecordSize + 5);
    DataRecord r;
    bool found = true;
    ASSERT_TRUE(file->Read(4, r.bytes.data(), &found).ok());
    EXPECT_FALSE(found) << "Read reads the file itself";
    ASSERT_TRUE(file->Read(3, r.bytes.data(), &found).ok());
    EXPECT_TRUE(found);
    EXPECT_EQ(r, Numbered(3));
  }
  // The mapping of an in-memory file also knows.
  auto file = Open(10, DataFile::kDefaultMaxBlocks, true);
  mem_.Bytes("d").resize(4 * kRecordSize + 5);
  const uint8_t* bytes = nullptr;
  bool found = true;
  ASSERT_TRUE(file->Locate(4, &bytes, &found).ok());
  EXPECT_FALSE(found);
}

TEST_F(BlockCache, WritesManyRecordsAtOnce) {
  for (bool map : {false, true}) {
    SCOPED_TRACE(map ? "mapped" : "through the block cache");
    auto file = Open(3, 2, map);
    // Brings the old record 2 into memory before it is overwritten, so that a stale copy would
    // show below.
    ASSERT_EQ(ReadOk(*file, 2), Numbered(2));
    std::vector<uint8_t> bytes;
    for (RecNo n = 2; n < 300; ++n) {
      const DataRecord r = Numbered(n + 50);
      bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end());
    }
    // Overwrites record 2 and appends 3 to 299 in one call, across three blocks where only two may
    // be kept.
    ASSERT_TRUE(file->WriteRecords(2, bytes.data(), 298).ok());
    // Records 0 and 1 lie before the write and keep their content; from record 2 on, which now
    // equals Numbered(52), the new bytes must show.
    for (RecNo n = 0; n < 300; ++n) ASSERT_EQ(ReadOk(*file, n), Numbered(n < 2 ? n : n + 50)) << n;
  }
}

}  // namespace
}  // namespace zantp::store
