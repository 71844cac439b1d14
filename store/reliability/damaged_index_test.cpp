// Damaged index files met while the book is open: an entry that names a record beyond the
// data file is damage wherever it is met, a change of a record never writes outside the
// records that the data file holds, and a tree that leads back up ends every descent.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/test_file_systems.h"
#include "store/reliability/book_snapshot.h"
#include "store/reliability/record_maker.h"
#include "store/store.h"

namespace zantp::store::reliability {
namespace {

const std::string kFolder = "/book";

// A sound book of 30 records, closed normally.
void MakeBook(platform::MemFileSystem& mem, uint32_t seed) {
  NullStoreUi ui;
  Store s(mem, kFolder, ui);
  RecordMaker maker(seed);
  s.InitStore();
  ASSERT_EQ(s.OpenStore(), kStatusEmpty);
  for (int i = 0; i < 30; ++i) {
    s.WorkRecord = maker.Make("r" + std::to_string(i));
    ASSERT_EQ(s.AppendRecord(), kStatusOk);
  }
  ASSERT_EQ(s.CloseStore(), kStatusOk);
}

class DamagedIndex : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeBook(mem_, 3);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_GE(mem_.Bytes(BookPath(kFolder, "I1ZANTP.INX")).size(), 2u * kPageSize);
  }

  // The sixth entry of the "last" index (slot 5 of page 1, the leftmost leaf) made to name a
  // record far beyond the data file.
  static void Damage(platform::MemFileSystem& mem) {
    std::vector<uint8_t>& inx = mem.Bytes(BookPath(kFolder, "I1ZANTP.INX"));
    PutI32(&inx[kPageSize + kPageHeadSize + 5 * kIndexShapes[0].entrySize + 6], kFarRecNo);
  }

  // A store opened over a copy of the book, which is damaged once it is open (the checks of
  // the open would find it before: the damage that a run meets, a page that the disk hands
  // back wrong, say).
  std::unique_ptr<Store> Open(platform::MemFileSystem& mem, StoreStatus expected) {
    CopyBook(mem_, mem, kFolder);
    auto s = std::make_unique<Store>(mem, kFolder, ui_);
    s->InitStore();
    EXPECT_EQ(s->OpenStore(), expected) << s->LastError;
    Damage(mem);
    return s;
  }

  static constexpr RecNo kFarRecNo = 6400;
  platform::MemFileSystem mem_;
  NullStoreUi ui_;
};

struct Move {
  const char* name;
  std::function<StoreStatus(Store&, RecNo&, IndexPosition&)> run;
};

// Wherever a walk meets the entry, it stops there with kStatusIoError: no record is "read" from beyond
// the data file, and the indexes are no longer trusted.
TEST_F(DamagedIndex, AMoveOntoAnEntryBeyondTheDataFileIsRefused) {
  const Move moves[] = {
      {"next", [](Store& s, RecNo& r, IndexPosition& p) { return s.SkipEntries(0, 5, r, p); }},
      {"previous", [](Store& s, RecNo& r, IndexPosition& p) {
         s.LastEntry(0, r, p);
         return s.SkipEntries(0, -(s.ActiveCount - 6), r, p);
       }},
      {"report walk", [](Store& s, RecNo& r, IndexPosition& p) {
         StoreStatus st = s.ReportFirst(0, r, p);
         while (st == kStatusOk) st = s.ReportNext(0, r, p);
         return st;
       }},
      {"every entry", [](Store& s, RecNo&, IndexPosition&) { return s.CheckEntriesInDataFile(); }},
  };
  for (const Move& move : moves) {
    SCOPED_TRACE(move.name);
    platform::MemFileSystem mem;
    std::unique_ptr<Store> s = Open(mem, kStatusOk);
    RecNo recNo = s->CurrentRecNo;
    IndexPosition position = s->Indexes[0].position;
    EXPECT_EQ(move.run(*s, recNo, position), kStatusIoError);
    EXPECT_NE(recNo, kFarRecNo);
    EXPECT_NE(s->LastError.find("record " + std::to_string(kFarRecNo)), std::string::npos) << s->LastError;
    EXPECT_EQ(s->IndexesValid, 0);
  }
}

// A first entry beyond the data file: the start answers as after an abnormal end, so that a
// reindex can still put the book right.
TEST_F(DamagedIndex, AtTheStartAsksForAReindex) {
  Damage(mem_);
  PutI32(&mem_.Bytes(BookPath(kFolder, "I1ZANTP.INX"))[kPageSize + kPageHeadSize + 6], kFarRecNo + 1);
  platform::MemFileSystem mem;
  CopyBook(mem_, mem, kFolder);
  auto s = std::make_unique<Store>(mem, kFolder, ui_);
  s->InitStore();
  EXPECT_EQ(s->OpenStore(), kStatusAbnormalExit);
  EXPECT_FALSE(s->PreviousRunEndedBadly) << "the run before ended properly: the damage is named instead";
  ASSERT_EQ(s->Damage.size(), 1u);
  EXPECT_EQ(s->Damage[0], BookPath(kFolder, "I1ZANTP.INX") + " names 2 records past the end of " +
                              BookPath(kFolder, "ZANTP.DTA"));
  EXPECT_EQ(s->ActiveCount, 0);
  ASSERT_EQ(s->RebuildAllIndexes(), kStatusOk);
  EXPECT_EQ(s->ActiveCount, 30);
}

struct Change {
  const char* name;
  std::function<StoreStatus(Store&)> run;
};

// Whatever record number a damaged position hands over, a change of the current record
// must not write outside the records that the data file holds.
TEST_F(DamagedIndex, AChangeOfARecordBeyondTheDataFileWritesNothingThere) {
  const Change changes[] = {
      {"delete", [](Store& s) { return s.DeleteRecord(); }},
      {"update", [](Store& s) {
         s.WorkRecord.SetField(3, "edited");
         return s.UpdateRecord();
       }},
  };
  const std::vector<uint8_t> original = mem_.Bytes(BookPath(kFolder, kDataFileName));
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    platform::MemFileSystem mem;
    std::unique_ptr<Store> s = Open(mem, kStatusOk);
    s->CurrentRecNo = kFarRecNo;
    EXPECT_EQ(change.run(*s), kStatusIoError);
    EXPECT_EQ(mem.Bytes(BookPath(kFolder, kDataFileName)), original)
        << "the data file changed (grew by records of zeros up to RecNo " << kFarRecNo << "?)";
  }
}

// A root that is its own leftmost child, in a file of as many pages as the index of a book
// of 100,000 records has: every descent from the root ends with an error at a depth that no
// sound tree reaches, instead of going down as many levels as the file has pages.
TEST(DeepIndex, ARootThatIsItsOwnChildEndsEveryDescent) {
  platform::MemFileSystem mem;
  NullStoreUi ui;
  MakeBook(mem, 4);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  std::vector<uint8_t>& inx = mem.Bytes(BookPath(kFolder, "I1ZANTP.INX"));
  const int32_t root = GetI32(&inx[kHeaderRootOffset]);
  ASSERT_GT(root, 1);
  uint8_t* page = &inx[static_cast<size_t>(root) * kPageSize];
  PutI16(page, 0);         // no entries: every key goes to the leftmost child,
  PutI32(page + 2, root);  // which is the page itself
  inx.resize(size_t{8000} * kPageSize);

  Store s(mem, kFolder, ui);
  s.InitStore();
  ASSERT_EQ(s.OpenStore(), kStatusOk) << s.LastError;  // FirstEntry starts at page 1, not at the root
  s.WorkRecord = RecordMaker(5).Make("new");
  EXPECT_EQ(s.AppendRecord(), kStatusIoError);
  EXPECT_NE(s.LastError.find("I1ZANTP.INX"), std::string::npos) << s.LastError;
  RecNo recNo = 0;
  IndexPosition position;
  EXPECT_EQ(s.LastEntry(0, recNo, position), kStatusIoError);
  s.WorkRecord.SetField(2, "Smith");
  EXPECT_EQ(s.FindByKey(0, recNo, position), kStatusIoError);
}

}  // namespace
}  // namespace zantp::store::reliability
