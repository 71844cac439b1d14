#include "tool/book_duplicates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include <unicode/uchar.h>

#include "interchange/book_text.h"
#include "interchange/text_folding.h"
#include "platform/utf8.h"
#include "tool/tool_commands.h"
#include "platform/test_file_systems.h"
#include "store/index_format.h"
#include "store/test_support.h"

namespace zantp::tool {
namespace {

store::DataRecord Person(const std::string& first, const std::string& last, const std::string& telephone = "") {
  std::string f, l, bad;
  EXPECT_TRUE(Utf8ToCp437(first, &f, &bad));
  EXPECT_TRUE(Utf8ToCp437(last, &l, &bad));
  return store::testing::MakeRecord({f, l, "", "", "", "", telephone});
}

// The groups as the record numbers (here: the records' places in the list) of their members.
std::vector<std::vector<store::RecNo>> Groups(const std::vector<store::DataRecord>& records) {
  std::vector<RecordKey> keys;
  for (size_t i = 0; i < records.size(); ++i) keys.push_back(KeyOf(static_cast<store::RecNo>(i), records[i]));
  std::vector<std::vector<store::RecNo>> out;
  for (const DuplicateGroup& g : FindDuplicates(keys)) {
    out.emplace_back();
    for (size_t m : g.members) out.back().push_back(keys[m].recNo);
  }
  return out;
}

// Names are compared by a table written out from FoldText: it holds for every byte what the
// fold makes of it, its letters and digits only.
TEST(NameFoldOf, IsTheFoldOfEachByteLettersAndDigitsOnly) {
  const std::array<std::string, 256>& folded = FoldedCp437();
  for (int b = 1; b < 256; ++b) {
    std::string expected;
    const std::string& f = folded[static_cast<size_t>(b)];
    for (size_t at = 0; at < f.size();) {
      const platform::Utf8Char c = platform::DecodeUtf8(std::string_view(f).substr(at));
      ASSERT_EQ(c.status, platform::Utf8Status::kCharacter);
      if (u_isalnum(static_cast<UChar32>(c.code_point))) expected.append(f, at, c.length);
      at += c.length;
    }
    EXPECT_EQ(NameFoldOf(static_cast<uint8_t>(b)), expected) << "byte " << b;
  }
  EXPECT_EQ(NameFoldOf(0), "");
}

TEST(FindDuplicates, GroupsTheSameNameAndTheSameNumberAndNothingElse) {
  const std::vector<store::DataRecord> book = {
      Person("John", "Smith", "555 0100"),            // 0
      Person("JOHN", "SMITH"),                        // 1: the name, case ignored
      Person("J\xC3\xBCrgen", "M\xC3\xBCller"),       // 2
      Person("Jurgen", "Muller", "030 999"),          // 3: accents ignored
      Person("Anne-Marie", "O'Neil"),                 // 4
      Person("Anne Marie", "ONeil"),                  // 5: blanks and punctuation ignored
      Person("", "Anne Marie O'Neil"),                // 6: first and last read as one
      Person("Jo", "Bloggs", "+1 (202) 555-0147"),    // 7
      Person("Joe", "Bloggs", "202.555.0147"),        // 8: the end of 7's number
      Person("Someone", "Else", "555-0147"),          // 9: seven digits, the end of both
      Person("Short", "Number", "0147"),              // 10: too few digits to compare
      Person("Other", "Person", "1 202 555 0148"),    // 11: another number
      Person("", ""),                                 // 12: no name is no likeness
      Person("", "", "  "),                           // 13
      Person("Jane", "Smith", "999 555 0100"),        // 14: ends with 0's number
  };
  EXPECT_EQ(Groups(book), (std::vector<std::vector<store::RecNo>>{{0, 1, 14}, {2, 3}, {4, 5, 6}, {7, 8, 9}}));
}

// Up to 19 digits are compared, from the end; a number whose every digit was taken loses its
// leading zeros.
TEST(FindDuplicates, ComparesLongNumbersByTheirLastNineteenDigits) {
  const std::vector<store::DataRecord> book = {
      Person("A", "", "12 3456 7890 1234 5678"),       // 0: 18 digits
      Person("B", "", "0 12 3456 7890 1234 5678"),     // 1: 0's once its zero is left out
      Person("C", "", "9 12 3456 7890 1234 5678"),     // 2: 19 digits, ends with 0's
      Person("D", "", "12 3456 7890 1234 5679"),       // 3: another last digit
      Person("E", "", "6 3456 7890 1234 5678"),        // 4: unlike 0 in the 17th digit from the end
      Person("F", "", "72 3456 7890 1234 5678"),       // 5: and in the 18th
      Person("G", "", "5 6 11 2222 3333 4444 5555"),   // 6: 20 digits
      Person("H", "", "4 6 11 2222 3333 4444 5555"),   // 7: unlike 6 only in the 20th
      Person("I", "", "0044 5678 9012"),               // 8
      Person("J", "", "+1 44 5678 9012"),              // 9: ends with 8's, its zeros left out
      Person("K", "", "456 7890 1234 5679"),           // 10: 15 digits, the end of 3's 18
      Person("L", "", "0 31 3456 7890 1234 5678"),     // 11: 19 digits, its zero left out...
      Person("M", "", "5 31 3456 7890 1234 5678"),     // 12: ...the end of these
  };
  EXPECT_EQ(Groups(book), (std::vector<std::vector<store::RecNo>>{{0, 1, 2}, {3, 10}, {6, 7}, {8, 9}, {11, 12}}));
}

TEST(FindDuplicates, ALongBookOfOneNumberStaysOneGroupQuickly) {
  std::vector<store::DataRecord> book;
  for (int i = 0; i < 20000; ++i) book.push_back(Person("P" + std::to_string(i), "Q", i % 2 ? "555 0100" : "+1 555 0100"));
  const auto groups = Groups(book);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].size(), book.size());
}

// Equal names are found by sorting their hashes, whether the names are few (long runs of one
// hash) or many (runs of equal top bits that hold several hashes).
TEST(FindDuplicates, FindsEqualNamesWhetherTheyAreFewOrMany) {
  struct Case {
    const char* what;
    uint32_t keys;
    uint32_t (*name)(uint32_t i);  // 0: no name
  };
  const Case cases[] = {
      {"few names", 50000, [](uint32_t i) { return i % 7 == 0 ? 0 : 1 + i % 1000; }},
      {"many names, a few repeated first", 400000, [](uint32_t i) { return i < 1000 ? 1 + i % 100 : 1 + (i * 7919u) % 150000; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<RecordKey> keys(c.keys);
    std::map<uint32_t, std::vector<uint32_t>> byName;
    for (uint32_t i = 0; i < c.keys; ++i) {
      keys[i].recNo = static_cast<store::RecNo>(i);
      const uint32_t name = c.name(i);
      keys[i].nameHash = name == 0 ? 0 : (name * 0x9E3779B97F4A7C15ULL) ^ (uint64_t{name} << 40);
      if (name != 0) byName[name].push_back(i);
    }
    std::vector<std::vector<uint32_t>> expected;
    for (const auto& [name, members] : byName)
      if (members.size() > 1) expected.push_back(members);
    std::sort(expected.begin(), expected.end());
    std::vector<std::vector<uint32_t>> found;
    for (const DuplicateGroup& g : FindDuplicates(keys)) {
      EXPECT_TRUE(g.sameName && !g.sameTelephone);
      found.push_back(g.members);
    }
    EXPECT_EQ(found, expected);
  }
}

class Duplicates : public ::testing::Test {
 protected:
  void Make(const std::vector<store::DataRecord>& records) {
    store::NullStoreUi ui;
    store::Store s(fs_, "/book", ui);
    s.InitStore();
    s.OpenStore();
    for (const store::DataRecord& r : records) {
      s.WorkRecord = r;
      ASSERT_EQ(s.AppendRecord(), 0);
    }
    s.CloseStore();
  }
  platform::MemFileSystem fs_;
};

TEST_F(Duplicates, ShowsEachGroupWithTheRecordsNumbersAndFields) {
  Make({Person("Ann", "Smith", "0113 496 0000"), Person("Bob", "Jones"), Person("ANN", "SMITH"),
        Person("Robert", "Jones", "+44 113 496 0000"), Person("Carl", "Adams")});
  std::ostringstream out, err;
  EXPECT_EQ(RunDuplicates(fs_, "/book", out, err), 0) << err.str();
  // Ann Smith shares her number with Robert Jones and her name with ANN SMITH: one group.
  EXPECT_EQ(out.str(),
            "Group 1: 3 records with the same name or telephone number:\n"
            "  record 3  Robert  Jones  +44 113 496 0000\n"
            "  record 2  ANN     SMITH\n"
            "  record 0  Ann     Smith  0113 496 0000\n"
            "\n"
            "1 group, 3 records.\n");
}

TEST_F(Duplicates, AndFindRefuseABookWhoseIndexesCannotBeTrusted) {
  Make({Person("Ann", "Smith"), Person("Ann", "Smith")});
  store::PutI16(&fs_.Bytes("/book/I1ZANTP.INX")[store::kHeaderValidOffset], 0);  // an abnormal end
  std::ostringstream out, err;
  EXPECT_EQ(RunDuplicates(fs_, "/book", out, err), 1);
  EXPECT_NE(err.str().find("zantp-tool reindex"), std::string::npos) << err.str();
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(RunFind(fs_, "/book", {"ann"}, 0, FindFormat::kLines, out, err), 2);
  EXPECT_EQ(out.str(), "");
}

// A group too large to hold while it is measured is measured in a pass of its own: its lines
// come out as aligned as a small group's.
TEST_F(Duplicates, ALargeGroupIsWrittenAlignedAndWhole) {
  std::vector<store::DataRecord> records;
  for (int i = 0; i < 300; ++i) records.push_back(Person(std::string(1 + i % 7, 'a'), "N" + std::to_string(i), "555 0100"));
  records.push_back(Person("Alone", "Here"));
  Make(records);
  std::ostringstream out, err;
  ASSERT_EQ(RunDuplicates(fs_, "/book", out, err), 0) << err.str();
  std::istringstream lines(out.str());
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "Group 1: 300 records with the same telephone number:");
  size_t members = 0, phoneAt = std::string::npos;
  while (std::getline(lines, line) && !line.empty()) {
    ++members;
    const size_t at = line.find("555 0100");
    if (phoneAt == std::string::npos) phoneAt = at;
    EXPECT_EQ(at, phoneAt) << line;
  }
  EXPECT_EQ(members, 300u);
  std::getline(lines, line);
  EXPECT_EQ(line, "1 group, 300 records.");
}

TEST_F(Duplicates, SaysSoWhenThereAreNone) {
  Make({Person("Ann", "Smith"), Person("Bob", "Jones")});
  std::ostringstream out, err;
  EXPECT_EQ(RunDuplicates(fs_, "/book", out, err), 0) << err.str();
  EXPECT_EQ(out.str(), "No records look like the same person: no two share a name or a telephone number.\n");
}

}  // namespace
}  // namespace zantp::tool
