/*
 * Tests the matching of records at three levels. Hand-written cases run against five fixed people,
 * and random records are checked against a plain reference that folds everything before it
 * searches. The find command itself then runs over a book stored in a file system in memory, where
 * its output, messages and exit status are compared. The same five people serve the first and the
 * last level, so a change to one of them alters the expected results of both.
 */
#include "tool/record_query.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>

#include "interchange/book_text.h"
#include "interchange/text_folding.h"
#include "tool/tool_commands.h"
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
    // A text that does not convert fails the calling test and is named in the message.
    EXPECT_TRUE(Utf8ToCp437(t, &text, &bad)) << t;
    cp437.push_back(text);
  }
  return store::testing::MakeRecord(cp437);
}

const std::vector<store::DataRecord>& People() {
  // A literal is split where a hex digit follows an escape: "\xAD" and "a" written together would
  // be read as the single escape \xADa. The list is built at the first call and shared after that.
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

// The telephone cases turn on which digits are joined: "5550100" lies within "015550100" and
// equals the digits of "555.0100", so two people match, while "(01) 555 0100" keeps its leading 01
// and matches one. Words may be found in different fields, in whatever order they are given.
TEST(RecordQuery, MatchesEveryWordIgnoringCaseAndAccentsAndTelephonesByTheirDigits) {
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
      {{"sse"}, {"M\xC3\xBCller"}},        // begins inside the fold of "Ã", "ss"
      {{"ssenberlin"}, {}},                // never across two fields
      {{"5 berlin"}, {}},
      {{"\xCC\x81"}, {"M\xC3\xBCller", "O'Neil", "Garc\xC3\xAD" "a", "Smith", "Str\xC3\xB6m"}},  // folds to nothing
  };
  // The first word labels a failure, so a case needs at least one word.
  for (const Case& c : cases) EXPECT_EQ(Found(c.words), c.found) << c.words[0];
}

// The fold of a record as find defines it: each field's bytes folded one by one, the fields
// apart, every word found in one of them (or, for a telephone number, in the digits).
bool MatchesByFoldingEverything(const std::vector<std::string>& words, const store::DataRecord& r) {
  // This reference uses neither start bytes nor a screen, so a mistake in those shortcuts shows up
  // as a difference.
  std::string folded;
  for (int n = 1; n <= store::kFieldCount; ++n) {
    const store::FieldSlot& slot = store::kFieldSlots[static_cast<size_t>(n - 1)];
    // The bound takes in the slot's last byte and no more, for a field without a NUL. The cut to 8
    // bytes is the one RecordQuery makes when it fills its table.
    for (int i = 0; i <= slot.width && r.bytes[static_cast<size_t>(slot.offset + i)] != 0; ++i)
      folded += FoldedCp437()[r.bytes[static_cast<size_t>(slot.offset + i)]].substr(0, 8);
    // The NUL keeps a word from matching across the end of one field and the start of the next.
    folded += '\0';
  }
  for (const std::string& w : words) {
    const std::string digits = RecordQuery::PhoneDigits(w);
    // A word that folds to nothing is found at position 0, which agrees with Matches passing over
    // it.
    const bool found = folded.find(FoldText(w)) != std::string::npos ||
                       (!digits.empty() && (DigitsOf(r.Field(7)).find(digits) != std::string::npos ||
                                            DigitsOf(std::string(r.Field(8), strnlen(r.Field(8), 57))).find(digits) != std::string::npos));
    if (!found) return false;
  }
  return true;
}

TEST(RecordQuery, GivesWhatFoldingTheWholeRecordGivesOnRandomRecords) {
  // Few letters, and the bytes that fold to more than one character or to none, so that
  // matches are common and start and end inside folds.
  const std::string alphabet = std::string("aAsS e5-") + "\xE1\x91\x92\xAB\x82\x90\x81\x9A\xE0\xFB";
  // With a fixed seed each run draws the same numbers, so a failing record comes up again.
  std::mt19937 rng(7);
  // Gives 0 to most characters, so empty fields occur as well.
  const auto text = [&](size_t most) {
    std::string t;
    for (size_t n = rng() % (most + 1); n > 0; --n) t += alphabet[rng() % alphabet.size()];
    return t;
  };
  // Several queries can begin or end inside a fold: "1/2" starts at the second character of "
  // 1/2". "5-5" and "55" are also telephone numbers and so exercise the digits.
  const std::vector<std::vector<std::string>> queries = {
      {"s"}, {"ss"}, {"sa"}, {"ae"}, {"e5"}, {"AE S"}, {"\xC3\x9F" "a"}, {"1/2"}, {"5-5"}, {"55", "as"}, {"a", "sss"}};
  // Each query is built once and used for all the records, as in a real find.
  std::vector<RecordQuery> made;
  for (const auto& q : queries) made.emplace_back(q);
  size_t matched = 0;
  for (int i = 0; i < 3000; ++i) {
    store::DataRecord r;
    for (int n = 1; n <= store::kFieldCount; ++n) r.SetField(n, text(std::min(6, store::kFieldSlots[static_cast<size_t>(n - 1)].width)).c_str());
    if (i % 10 == 0) std::memset(r.Field(1), 'a', 14);  // no NUL in its slot: the text ends there all the same
    for (size_t q = 0; q < queries.size(); ++q)
      ASSERT_EQ(made[q].Matches(r), MatchesByFoldingEverything(queries[q], r)) << queries[q][0] << " in record " << i;
    for (const RecordQuery& q : made) matched += q.Matches(r) ? 1 : 0;
  }
  // Both answers are common, so the comparison says something.
  EXPECT_GT(matched, 3000 * queries.size() / 5);
  EXPECT_LT(matched, 3000 * queries.size() * 4 / 5);
}

// A "+" counts only at the front, so "1+2" is no number. "---" has allowed characters only but no
// digits, and gives the same empty result.
TEST(RecordQuery, KnowsATelephoneNumberWhenItSeesOne) {
  EXPECT_EQ(RecordQuery::PhoneDigits("+1 (202) 555-0147"), "12025550147");
  EXPECT_EQ(RecordQuery::PhoneDigits("555.0147"), "5550147");
  EXPECT_EQ(RecordQuery::PhoneDigits("555 0147 ext"), "");
  EXPECT_EQ(RecordQuery::PhoneDigits("1+2"), "");
  EXPECT_EQ(RecordQuery::PhoneDigits("---"), "");
}

// Each test gets a fresh book holding the five people, written through the store and read back by
// the find command.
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
    // The book must be closed before a find: one still held open makes it end with status 2, as
    // the last test shows.
    s.CloseStore();
  }
  int Run(const std::vector<std::string>& words, int index = 0, FindFormat format = FindFormat::kLines) {
    // Emptied first, so that the checks after a run see the output of that run alone.
    out_.str("");
    err_.str("");
    return RunFind(fs_, kFolder, words, index, format, out_, err_);
  }
  platform::MemFileSystem fs_;
  std::ostringstream out_, err_;
};

// Status 0 means something was found, 1 nothing. Columns empty in all the matches are left out,
// and widths count characters, not bytes: "ÅSA" gets nine blanks to fill the twelve places that
// "Anne-Marie" and two blanks take.
TEST_F(Find, ListsTheMatchesAlignedInTheOrderOfTheIndexAndExitsAsGrepDoes) {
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
  // A search backwards from position 0 can only succeed at 0, so this asks whether the output
  // starts with the text. The UID's value is left open.
  EXPECT_EQ(out_.str().rfind("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:", 0), 0u) << out_.str();
  EXPECT_NE(out_.str().find("\r\nN:M\xC3\xBCller;J\xC3\xBCrgen;;;\r\n"), std::string::npos) << out_.str();
  // Without a match not even the CSV header is written.
  EXPECT_EQ(Run({"nobody"}, 0, FindFormat::kCsv), 1);
  EXPECT_EQ(out_.str(), "");
}

TEST_F(Find, FailsWithStatusTwoWhereTheBookCannotBeRead) {
  platform::MemFileSystem empty;
  // Called directly, as Run would search the fixture's own book. The message has to name the data
  // file that is not there.
  EXPECT_EQ(RunFind(empty, kFolder, {"a"}, 0, FindFormat::kLines, out_, err_), 2);
  EXPECT_NE(err_.str().find("ZANTP.DTA"), std::string::npos) << err_.str();
  store::NullStoreUi ui;
  // Keeps the fixture's book open during the next find, which must then report the lock and end
  // with 2, not with the 1 of a search that found nothing.
  store::Store holder(fs_, kFolder, ui);
  holder.InitStore();
  ASSERT_EQ(holder.OpenStore(), 0);
  EXPECT_EQ(Run({"a"}), 2);
  EXPECT_EQ(err_.str(), std::string(kLockedMessage) + "\n");
}

}  // namespace
}  // namespace zantp::tool
