/*
 * Checks that HeldRows gives back the rows it was given, in order, and that it lets all of them go
 * when it cannot. Row builds the input and Given reads everything back through ForEach, so the
 * tests compare whole rows rather than the packed bytes. They cover the round trip, the budget
 * with records that cannot be kept exactly, and the joining of rows held apart.
 */
#include "tool/held_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace zantp::tool {
namespace {

// Fields count from 1 in SetField, so fields[0] goes to field 1; those not given keep what a new
// ImportRow has.
ImportRow Row(long line, const std::vector<std::string>& fields) {
  ImportRow row;
  row.line = line;
  for (size_t n = 0; n < fields.size(); ++n) row.record.SetField(static_cast<int>(n + 1), fields[n].c_str());
  return row;
}

std::vector<ImportRow> Given(const HeldRows& held) {
  std::vector<ImportRow> out;
  held.ForEach([&](const ImportRow& row) {
    out.push_back(row);
    return true;
  });
  return out;
}

bool operator==(const ImportRow& a, const ImportRow& b) { return a.line == b.line && a.record == b.record; }

TEST(HeldRows, GivesBackEveryRowByteForByteInOrder) {
  std::vector<ImportRow> rows = {
      Row(1, {"Ann", "Smith"}),
      Row(2, {}),                                                      // every field empty
      Row(9, {"", "", "", "", "", "", "", std::string(57, 'n')}),      // a full slot
      Row(9, {"\x81\x94", "M\x81ller", "Stra\xE1" "e 5", "K\x94ln"}),  // the same line again; CP437 bytes
      Row(100000000000L, {"Far", "Away"}),
  };
  // Its line goes back from 100000000000 to 11: the difference wraps as an unsigned number, takes
  // ten bytes, and must still add up to 11.
  ImportRow brim = Row(11, {});  // every slot full to its last byte, no NUL in any
  std::fill(brim.record.bytes.begin(), brim.record.bytes.begin() + store::kDeletedFlagOffset, 'x');
  rows.push_back(brim);
  // Within a piece a step of 7 lines takes one byte, so row R12345 takes 18: 1 for the line, 7 and
  // 4 for its texts with their NULs, and 6 for the empty fields.
  for (int i = 0; i < 20000; ++i) rows.push_back(Row(200000000000L + 7 * i, {"R" + std::to_string(i), "Row"}));
  HeldRows held;
  for (const ImportRow& r : rows) ASSERT_TRUE(held.Add(r));
  EXPECT_TRUE(held.whole());
  EXPECT_EQ(held.rows(), rows.size());
  EXPECT_LT(held.bytes(), rows.size() * 20) << "a record is held in the size of its text";
  const std::vector<ImportRow> back = Given(held);
  ASSERT_EQ(back.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_TRUE(back[i] == rows[i]) << "row " << i;

  size_t taken = 0;
  // The row at which take returns false has already been given, hence 3 and not 2.
  held.ForEach([&](const ImportRow&) { return ++taken < 3; });
  EXPECT_EQ(taken, 3u) << "stops when told";
}

TEST(HeldRows, LetsEverythingGoPastItsBudgetOrForARecordItCannotGiveBack) {
  {
    HeldRows held(100, 10);  // 100 bytes, and 10 more a row
    // Takes 49 bytes (1 for the line, 15, 27, and 6 empty fields) of the 110 allowed for one row.
    ASSERT_TRUE(held.Add(Row(1, {std::string(14, 'a'), std::string(26, 'b')})));
    // Needs 89 more: 138 in all, past the 120 allowed for two rows.
    EXPECT_FALSE(held.Add(Row(2, {std::string(14, 'a'), std::string(26, 'b'), std::string(40, 'c')})));
    EXPECT_FALSE(held.whole());
    EXPECT_EQ(held.bytes(), 0u);
    EXPECT_FALSE(held.Add(Row(3, {"x"}))) << "and takes nothing after";
    EXPECT_TRUE(Given(held).empty());
  }
  {
    HeldRows held;
    ImportRow odd = Row(1, {"Ann"});
    // The text ends at its NUL and reading back puts zeros after it, so the z would be lost; Add
    // must refuse instead.
    odd.record.bytes[10] = 'z';  // behind the first name's NUL
    EXPECT_FALSE(held.Add(odd));
    EXPECT_FALSE(held.whole());
  }
  {
    HeldRows held;
    ImportRow deleted = Row(1, {"Ann"});
    // Add does not look at the flag, and ForEach gives it back as 0.
    deleted.record.bytes[store::kDeletedFlagOffset] = 1;  // imported records are live all the same
    ASSERT_TRUE(held.Add(deleted));
    EXPECT_EQ(Given(held)[0].record, Row(1, {"Ann"}).record);
  }
}

TEST(HeldRows, RowsHeldApartJoinWholeAfterTheOthers) {
  std::vector<ImportRow> rows;
  for (int i = 0; i < 30000; ++i) rows.push_back(Row(5 + 3 * i, {"R" + std::to_string(i), std::string(i % 30, 'x')}));
  const size_t split = 17000;  // more than a piece on either side
  HeldRows first, second;
  for (size_t i = 0; i < rows.size(); ++i) ASSERT_TRUE((i < split ? first : second).Add(rows[i]));
  // Each piece counts its lines from 0, so the second part's first line, 51005, is kept in full
  // and needs no change when its pieces move over.
  ASSERT_TRUE(first.Append(std::move(second)));
  EXPECT_EQ(first.rows(), rows.size());
  EXPECT_EQ(first.lastLine(), rows.back().line);
  EXPECT_EQ(second.rows(), 0u);
  ASSERT_TRUE(first.Add(Row(1000000, {"After"}))) << "rows added after the join follow it";
  rows.push_back(Row(1000000, {"After"}));
  const std::vector<ImportRow> back = Given(first);
  ASSERT_EQ(back.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_TRUE(back[i] == rows[i]) << "row " << i;

  struct Case {
    const char* what;
    bool firstWhole, secondWhole;
    size_t baseBytes;
  } cases[] = {
      {"the first lets go", false, true, HeldRows::kBaseBytes},
      {"the second let go", true, false, HeldRows::kBaseBytes},
      {"together past the budget", true, true, 40},  // 29 bytes a row
  };
  for (const Case& c : cases) {
    // With nothing added per row the budget is flat: in the last case each row's 29 bytes fit in
    // 40 alone, but the 58 together do not.
    HeldRows a(c.baseBytes, 0), b(c.baseBytes, 0);
    ASSERT_TRUE(a.Add(Row(1, {std::string(20, 'a')})));
    ASSERT_TRUE(b.Add(Row(2, {std::string(20, 'b')})));
    if (!c.firstWhole) a.Release();
    if (!c.secondWhole) b.Release();
    EXPECT_FALSE(a.Append(std::move(b))) << c.what;
    EXPECT_FALSE(a.whole()) << c.what;
    EXPECT_TRUE(Given(a).empty()) << c.what;
  }
}

}  // namespace
}  // namespace zantp::tool
