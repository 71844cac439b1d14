#include "app/tool/duplicate_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/test_file_systems.h"
#include "store/test_support.h"

namespace zantp::tool {
namespace {

// A book of 10 records, 3 and 7 deleted, whose listing takes its records out of the data
// file's order: the records come back in the listing's order, whatever the window and
// whether the data file is mapped or read.
TEST(ListingRecords, HandsOutTheRecordsInTheListingsOrderThroughEveryWindow) {
  platform::MemFileSystem mem;
  platform::FaultFileSystem fs(mem);
  {
    store::NullStoreUi ui;
    store::Store s(fs, "/book", ui);
    s.InitStore();
    s.OpenStore();  // 4: a new book
    for (int i = 0; i < 10; ++i) {
      s.WorkRecord = store::testing::MakeRecord({"F" + std::to_string(i), "L" + std::to_string(i)});
      ASSERT_EQ(s.AppendRecord(), 0);
    }
    for (store::RecNo n : {3, 7}) {
      store::DataRecord r = store::testing::MakeRecord({"F" + std::to_string(n), "L" + std::to_string(n)}, 1);
      ASSERT_EQ(s.WriteRecord(r, n), 0);
    }
    ASSERT_EQ(s.CloseStore(), 0);
  }
  DuplicateListing listing;
  listing.groups.resize(3);
  listing.groups[0].members = {9, 0, 5};
  listing.groups[1].members = {2, 8};
  listing.groups[2].members = {6, 1, 4};
  listing.order = {1, 2, 0};
  const std::vector<store::RecNo> expected = {2, 8, 6, 1, 4, 9, 0, 5};
  for (bool mapped : {true, false}) {
    for (size_t window : {1, 2, 3, 5, 8, 100}) {
      SCOPED_TRACE((mapped ? "mapped, window " : "read, window ") + std::to_string(window));
      fs.FailMaps(!mapped);
      store::NullStoreUi ui;
      store::Store s(fs, "/book", ui);
      s.InitStore();
      ASSERT_EQ(s.OpenStoreForReading(), 0);
      ASSERT_EQ(s.MappedRecords() != nullptr, mapped);
      ListingRecords records(s, listing, window);
      for (store::RecNo n : expected) {
        const uint8_t* bytes = records.Next();
        ASSERT_NE(bytes, nullptr);
        store::DataRecord want;
        ASSERT_EQ(s.CopyRecord(n, want), 0);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), store::kRecordSize),
                  std::string(reinterpret_cast<const char*>(want.bytes.data()), store::kRecordSize))
            << "record " << n;
      }
      EXPECT_EQ(records.Next(), nullptr);
      EXPECT_EQ(s.CloseStore(), 0);
    }
  }
}

}  // namespace
}  // namespace zantp::tool
