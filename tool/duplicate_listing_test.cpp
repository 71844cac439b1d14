#include "tool/duplicate_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/test_file_systems.h"
#include "store/test_support.h"

namespace zantp::tool {
namespace {

// A book of 10 records, 3 and 7 deleted, and a listing that takes its records out of the data
// file's order, with a large group among small ones: the text is the same whatever the
// windows and whether the data file is mapped or read.
TEST(DuplicateLines, WriteTheSameTextThroughEveryWindow) {
  platform::MemFileSystem mem;
  platform::FaultFileSystem fs(mem);
  std::vector<store::DataRecord> book;
  for (int i = 0; i < 10; ++i)
    book.push_back(store::testing::MakeRecord({"F" + std::string(i % 3 + 1, 'x'), "L" + std::to_string(i)}, i == 3 || i == 7));
  {
    store::NullStoreUi ui;
    store::Store s(fs, "/book", ui);
    s.InitStore();
    s.OpenStore();  // 4: a new book
    for (const store::DataRecord& r : book) {
      s.WorkRecord = r;
      ASSERT_EQ(s.AppendRecord(), 0);
    }
    for (store::RecNo n : {3, 7}) ASSERT_EQ(s.WriteRecord(book[static_cast<size_t>(n)], n), 0);
    ASSERT_EQ(s.CloseStore(), 0);
  }
  DuplicateListing listing;
  listing.groups = {{{9, 0, 5}, 3, true, false}, {{2, 8}, 2, false, true}, {{6, 1, 4}, 3, true, true}};
  listing.order = {1, 2, 0};
  listing.tableOf = {DuplicateListing::kNoTable, DuplicateListing::kNoTable, 0};  // group 2 measured beforehand
  listing.largeTables.resize(1);
  RecordNumber number;
  for (store::RecNo n : {6, 1, 4}) listing.largeTables[0].Measure(book[static_cast<size_t>(n)], number(n));
  const std::string expected =
      "Group 1: 2 records with the same telephone number:\n"
      "  record 2  Fxxx  L2\n"
      "  record 8  Fxxx  L8\n"
      "\n"
      "Group 2: 3 records with the same name or telephone number:\n"
      "  record 6  Fx   L6\n"
      "  record 1  Fxx  L1\n"
      "  record 4  Fxx  L4\n"
      "\n"
      "Group 3: 3 records with the same name:\n"
      "  record 9  Fx    L9\n"
      "  record 0  Fx    L0\n"
      "  record 5  Fxxx  L5\n";
  for (bool mapped : {true, false}) {
    for (size_t window : {1, 2, 3, 5, 8, 100}) {
      SCOPED_TRACE((mapped ? "mapped, window " : "read, window ") + std::to_string(window));
      fs.FailMaps(!mapped);
      store::NullStoreUi ui;
      store::Store s(fs, "/book", ui);
      s.InitStore();
      ASSERT_EQ(s.OpenStoreForReading(), 0);
      ASSERT_EQ(store::RecordScan(s).All() != nullptr, mapped);
      std::string text;
      EXPECT_TRUE(DuplicateLines(s, listing, window).Write([&](std::string_view piece) {
        text += piece;
        return true;
      }));
      EXPECT_EQ(text, expected);
      EXPECT_EQ(s.CloseStore(), 0);
    }
  }
}

}  // namespace
}  // namespace zantp::tool
