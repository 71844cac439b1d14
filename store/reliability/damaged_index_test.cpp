// Damaged index files met while the book is open: whatever an index entry says, a change
// of a record must not write outside the records that the data file holds. (Found by the
// store fuzz target.)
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

class DamagedIndex : public ::testing::Test {
 protected:
  // A sound book of 30 records, closed normally, whose first entry in the "last" index is
  // then made to name a record far beyond the data file.
  void SetUp() override {
    NullStoreUi ui;
    Store s(mem_, kFolder, ui);
    RecordMaker maker(3);
    s.InitStore();
    ASSERT_EQ(s.OpenStore(), kStatusEmpty);
    for (int i = 0; i < 30; ++i) {
      s.WorkRecord = maker.Make("r" + std::to_string(i));
      ASSERT_EQ(s.AppendRecord(), kStatusOk);
    }
    ASSERT_EQ(s.CloseStore(), kStatusOk);
    std::vector<uint8_t>& inx = mem_.Bytes(BookPath(kFolder, "I1ZANTP.INX"));
    ASSERT_GE(inx.size(), 2u * kPageSize);
    // Page 1 is the leftmost leaf; its slot 0 is the first entry in order.
    PutI32(&inx[kPageSize + kPageHeadSize + 6], kFarRecNo);
  }

  static constexpr RecNo kFarRecNo = 6400;
  platform::MemFileSystem mem_;
};

struct Change {
  const char* name;
  std::function<StoreStatus(Store&)> run;
};

TEST_F(DamagedIndex, AChangeThroughAnEntryBeyondTheDataFileWritesNothingThere) {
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
    CopyBook(mem_, mem, kFolder);
    NullStoreUi ui;
    Store s(mem, kFolder, ui);
    s.InitStore();
    ASSERT_EQ(s.OpenStore(), kStatusOk);
    StoreStatus st = s.FirstEntry(0, s.CurrentRecNo, s.Indexes[0].position);
    // Refusing the entry while moving is as good as refusing the change.
    if (st == kStatusIoError) continue;
    ASSERT_EQ(s.CurrentRecNo, kFarRecNo);
    s.ReadRecord(s.CurrentRecNo, s.WorkRecord, s.CurrentRecord);
    EXPECT_EQ(change.run(s), kStatusIoError);
    EXPECT_EQ(mem.Bytes(BookPath(kFolder, kDataFileName)).size(), original.size())
        << "the data file grew by records of zeros up to RecNo " << kFarRecNo;
  }
}

// A root that is its own leftmost child, in a file of as many pages as the index of a book
// of 100,000 records has: every descent from the root ends with an error at a depth that no
// sound tree reaches, instead of going down as many levels as the file has pages.
TEST(DeepIndex, ARootThatIsItsOwnChildEndsEveryDescent) {
  platform::MemFileSystem mem;
  NullStoreUi ui;
  {
    Store s(mem, kFolder, ui);
    RecordMaker maker(4);
    s.InitStore();
    ASSERT_EQ(s.OpenStore(), kStatusEmpty);
    for (int i = 0; i < 30; ++i) {
      s.WorkRecord = maker.Make("r" + std::to_string(i));
      ASSERT_EQ(s.AppendRecord(), kStatusOk);
    }
    ASSERT_EQ(s.CloseStore(), kStatusOk);
  }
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
