#include "interchange/book_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interchange/test_records.h"

namespace zantp::tool {
namespace {

using testing::MakeRecord;

TEST(IsHeaderRow, RecognisesTheColumnTitles) {
  struct Case {
    std::array<std::string_view, 8> texts;
    bool header;
  } cases[] = {
      {{"First name", "Last name", "Address", "City", "State", "Zip code", "Telephone", "Notes"}, true},
      {{"FIRST_NAME", "last-name", " address ", "Town", "Province", "ZIP", "Phone", "note"}, true},
      {{"Ann", "Smith", "1 Road", "Leeds", "", "LS1", "0113", ""}, false},
      {{"Last name", "First name", "Address", "City", "State", "Zip code", "Telephone", "Notes"}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsHeaderRow(c.texts), c.header) << c.texts[0];
}

TEST(RecordToVcard, WritesASmallBook) {
  std::string cards = RecordToVcard(MakeRecord({"Jos\x82", "M\x81ller", "1 Rue; B\xE1t A", "Paris", "", "75001",
                                                "+33 1 23", "Likes tea, not coffee\\ Call after 6"}),
                                    "uid-1") +
                      RecordToVcard(MakeRecord({"", "Smith"}), "uid-2");
  EXPECT_EQ(cards,
            "BEGIN:VCARD\r\n"
            "VERSION:3.0\r\n"
            "UID:uid-1\r\n"
            "N:M\xC3\xBCller;Jos\xC3\xA9;;;\r\n"
            "FN:Jos\xC3\xA9 M\xC3\xBCller\r\n"
            "ADR:;;1 Rue\\; B\xC3\x9Ft A;Paris;;75001;\r\n"
            "TEL:+33 1 23\r\n"
            "NOTE:Likes tea\\, not coffee\\\\ Call after 6\r\n"
            "END:VCARD\r\n"
            "BEGIN:VCARD\r\n"
            "VERSION:3.0\r\n"
            "UID:uid-2\r\n"
            "N:Smith;;;;\r\n"
            "FN:Smith\r\n"
            "END:VCARD\r\n");
}

// No control character is written as itself: a line break of any kind is "\n", a tab a
// blank, the others nothing, and a field left empty by that writes no property.
TEST(RecordToVcard, WritesNoControlCharacter) {
  struct Case {
    std::vector<std::string> fields;
    std::string lines;  // the card between FN and END
    bool altered;
  } cases[] = {
      {{"A", "B", "", "", "", "", "", "one\r\ntwo\rthree\nfour\r\r\nfive"}, "NOTE:one\\ntwo\\nthree\\nfour\\n\\nfive\r\n", true},
      {{"Tab\tbed", "C\x01\x1F\x7F" "D"}, "", true},
      {{"A", "B", "\r\n", "", "", "", "\x07", "\x1B"}, "ADR:;;\\n;;;;\r\n", true},
      {{"A", "B", "", "", "", "", "", "~ is not a control"}, "NOTE:~ is not a control\r\n", false},
  };
  for (const Case& c : cases) {
    bool altered = !c.altered;
    const std::string card = RecordToVcard(MakeRecord(c.fields), "u", &altered);
    EXPECT_EQ(altered, c.altered) << card;
    const size_t from = card.find("\r\n", card.find("FN:")) + 2;
    EXPECT_EQ(card.substr(from, card.size() - from - 11), c.lines) << card;
    for (char ch : card)
      EXPECT_TRUE(ch == '\r' || ch == '\n' || static_cast<unsigned char>(ch) >= 0x20) << static_cast<int>(ch);
  }
  EXPECT_NE(RecordToVcard(MakeRecord({"Tab\tbed", "C\x01\x1F\x7F" "D"}), "u").find("N:CD;Tab bed;;;\r\nFN:Tab bed CD\r\n"),
            std::string::npos);
}

// abook reads a folded line only up to its fold: the longest field is written on one line.
TEST(RecordToVcard, WritesLongLinesWhole) {
  std::string notes(56, '\x82');
  std::string card = RecordToVcard(MakeRecord({"A", "B", "", "", "", "", "", notes}), "u");
  std::string expected = "\r\nNOTE:";
  for (int i = 0; i < 56; ++i) expected += "\xC3\xA9";
  EXPECT_NE(card.find(expected + "\r\nEND:VCARD\r\n"), std::string::npos) << card;
}

TEST(RecordToCsv, WritesTheTextsUpToEachNul) {
  store::DataRecord r = MakeRecord({"Ann", "O\"Neil", "1, Road"});
  r.bytes[5] = 'x';  // a byte after the NUL of field 1 is not part of its text
  EXPECT_EQ(RecordToCsv(r), "\"Ann\",\"O\"\"Neil\",\"1, Road\",\"\",\"\",\"\",\"\",\"\"\r\n");
  EXPECT_EQ(CsvHeaderRow(), "\"First name\",\"Last name\",\"Address\",\"City\",\"State\",\"Zip code\",\"Telephone\",\"Notes\"\r\n");
}

}  // namespace
}  // namespace zantp::tool
