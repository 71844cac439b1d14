/*
 * Tests how typed words match records, first in memory and then through RunFind on a stored book.
 * One list of five people serves both: Found runs a RecordQuery over it directly, while the Find
 * fixture appends it to a store and closes that store, so that RunFind can open the book itself.
 * Expected texts are UTF-8 and the records code page 437, so Person converts on the way in and
 * Found on the way out.
 */
#include "app/tool/record_query.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/tool/book_text.h"
#include "app/tool/tool_commands.h"
#include "platform/test_file_systems.h"
#include "store/test_support.h"

namespace zantp::tool {
namespace {

constexpr const char* kFolder = "/book";

// The records of the tests, their texts in UTF-8 (stored as code page 437).
store::DataRecord Person(const std::vector<std::string>& utf8) {
  std::vector<std::string> cp437;
  for (const std::string& t : utf8) {
    std::string text, bad;
    EXPECT_TRUE(Utf8ToCp437(t, &text, &bad)) << t;
    cp437.push_back(text);
  }
  return store::testing::MakeRecord(cp437);
}

const std::vector<store::DataRecord>& People() {
  // Made once, on the first call, so a conversion failure in Person shows up in whichever test
  // asks first. Some literals are split after a hex escape because C++ would read a following e or
  // a as one more hex digit.
  static const std::vector<store::DataRecord> people = {
      Person({"J\xC3\xBCrgen", "M\xC3\xBCller", "Hauptstra\xC3\x9F" "e 5", "Berlin", "", "", "+49 30 123-4567", "ski trip"}),
      Person({"Anne-Marie", "O'Neil", "", "Dublin", "", "", "(01) 555 0100"}),
      Person({"Jos\xC3\xA9", "Garc\xC3\xAD" "a", "", "Madrid", "", "", "", "mobile: 600 555 0102"}),
      Person({"Ann", "Smith", "1 Road", "Leeds", "", "", "0113 496 0000"}),
      Person({"\xC3\x85" "SA", "Str\xC3\xB6m", "", "Malm\xC3\xB6", "", "", "555.0100"}),
  };
  return people;
}

// The last names of the people that the words match, in the order of People().
std::vector<std::string> Found(const std::vector<std::string>& words) {
  RecordQuery query(words);
  std::vector<std::string> out;
  for (const store::DataRecord& r : People())
    if (query.Matches(r)) out.push_back(Cp437ToUtf8(r.Field(2)));
  return out;
}

TEST(RecordQuery, MatchesEveryWordIgnoringCaseAndAccentsAndTelephonesByTheirDigits) {
  // A word may be part of a longer one: "ann" finds Anne-Marie as well as Ann. "5550100" lies
  // within 015550100, the digits of "(01) 555 0100", while "555-0100x" has a letter, so it is
  // compared as text only and finds nobody.
  struct Case {
    std::vector<std::string> words;
    std::vector<std::string> found;
  } cases[] = {
      {{"muller"}, {"M\xC3\xBCller"}},
      {{"M\xC3\x9CLLER"}, {"M\xC3\xBCller"}},
      {{"garcia"}, {"Garc\xC3\xAD" "a"}},
      {{"GARC\xC3\x8D" "A"}, {"Garc\xC3\xAD" "a"}},
      {{"hauptstrasse"}, {"M\xC3\xBCller"}},
      {{"asa", "malmo"}, {"Str\xC3\xB6m"}},
      {{"ann"}, {"O'Neil", "Smith"}},
      {{"ann", "leeds"}, {"Smith"}},
      {{"Leeds", "ann"}, {"Smith"}},
      {{"ann", "madrid"}, {}},
      {{"5550100"}, {"O'Neil", "Str\xC3\xB6m"}},
      {{"555-0100"}, {"O'Neil", "Str\xC3\xB6m"}},
      {{"(01) 555 0100"}, {"O'Neil"}},
      {{"+49 30 1234567"}, {"M\xC3\xBCller"}},
      {{"600.555.0102"}, {"Garc\xC3\xAD" "a"}},
      {{"1234567", "berlin"}, {"M\xC3\xBCller"}},
      {{"555-0100x"}, {}},
      {{"zzz"}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Found(c.words), c.found) << c.words[0];
}

TEST(RecordQuery, KnowsATelephoneNumberWhenItSeesOne) {
  EXPECT_EQ(RecordQuery::PhoneDigits("+1 (202) 555-0147"), "12025550147");
  EXPECT_EQ(RecordQuery::PhoneDigits("555.0147"), "5550147");
  EXPECT_EQ(RecordQuery::PhoneDigits("555 0147 ext"), "");
  // A plus sign counts only at the front, and dashes without a digit make no number.
  EXPECT_EQ(RecordQuery::PhoneDigits("1+2"), "");
  EXPECT_EQ(RecordQuery::PhoneDigits("---"), "");
}

class Find : public ::testing::Test {
 protected:
  Find() {
    store::NullStoreUi ui;
    store::Store s(fs_, kFolder, ui);
    s.InitStore();
    s.OpenStore();
    for (const store::DataRecord& r : People()) {
      s.WorkRecord = r;
      EXPECT_EQ(s.AppendRecord(), 0);
    }
    // RunFind opens the book itself, and with this store still open it would return 2, as the last
    // test shows.
    s.CloseStore();
  }
  int Run(const std::vector<std::string>& words, int index = 0, FindFormat format = FindFormat::kLines) {
    // The streams are emptied first so that exact comparisons see one run's output.
    out_.str("");
    err_.str("");
    return RunFind(fs_, kFolder, words, index, format, out_, err_);
  }
  platform::MemFileSystem fs_;
  std::ostringstream out_, err_;
};

TEST_F(Find, ListsTheMatchesAlignedInTheOrderOfTheIndexAndExitsAsGrepDoes) {
  // "Anne-Marie" sets the first column to ten characters, so "ÅSA" is followed by seven blanks and
  // the two between columns; columns empty in both records are gone.
  EXPECT_EQ(Run({"555", "0100"}), 0) << err_.str();
  EXPECT_EQ(out_.str(),
            "Anne-Marie  O'Neil  Dublin  (01) 555 0100\n"
            "\xC3\x85SA         Str\xC3\xB6m   Malm\xC3\xB6   555.0100\n");
  EXPECT_EQ(Run({"555", "0100"}, 1), 0);
  EXPECT_EQ(out_.str().substr(0, 4), "Anne");  // "first": Anne-Marie before Åsa (0x8F)
  EXPECT_EQ(Run({"nobody"}), 1);
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(Run({"ann", "leeds"}, 0, FindFormat::kCsv), 0);
  EXPECT_EQ(out_.str(),
            "\"First name\",\"Last name\",\"Address\",\"City\",\"State\",\"Zip code\",\"Telephone\",\"Notes\"\r\n"
            "\"Ann\",\"Smith\",\"1 Road\",\"Leeds\",\"\",\"\",\"0113 496 0000\",\"\"\r\n");
  EXPECT_EQ(Run({"jurgen"}, 0, FindFormat::kVcard), 0);
  EXPECT_EQ(out_.str().rfind("BEGIN:VCARD\r\nVERSION:4.0\r\nN:M\xC3\xBCller;J\xC3\xBCrgen;;;\r\n", 0), 0u) << out_.str();
  // Without a match even the CSV heading is held back, and the status is 1.
  EXPECT_EQ(Run({"nobody"}, 0, FindFormat::kCsv), 1);
  EXPECT_EQ(out_.str(), "");
}

TEST_F(Find, FailsWithStatusTwoWhereTheBookCannotBeRead) {
  platform::MemFileSystem empty;
  EXPECT_EQ(RunFind(empty, kFolder, {"a"}, 0, FindFormat::kLines, out_, err_), 2);
  EXPECT_NE(err_.str().find("ZANTP.DTA"), std::string::npos) << err_.str();
  store::NullStoreUi ui;
  store::Store holder(fs_, kFolder, ui);
  // holder keeps the book open until the test ends, so Run meets the lock.
  holder.InitStore();
  ASSERT_EQ(holder.OpenStore(), 0);
  EXPECT_EQ(Run({"a"}), 2);
  EXPECT_EQ(err_.str(), std::string(kLockedMessage) + "\n");
}

}  // namespace
}  // namespace zantp::tool
