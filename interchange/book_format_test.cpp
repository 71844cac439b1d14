#include "interchange/book_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zantp::tool {
namespace {

store::DataRecord MakeRecord(const std::vector<std::string>& fields) {
  store::DataRecord r;
  for (size_t i = 0; i < fields.size() && i < store::kFieldCount; ++i) r.SetField(static_cast<int>(i) + 1, fields[i].c_str());
  return r;
}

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
                                                "+33 1 23", "Likes tea, not coffee\nCall after 6"})) +
                      RecordToVcard(MakeRecord({"", "Smith"}));
  EXPECT_EQ(cards,
            "BEGIN:VCARD\r\n"
            "VERSION:4.0\r\n"
            "N:M\xC3\xBCller;Jos\xC3\xA9;;;\r\n"
            "FN:Jos\xC3\xA9 M\xC3\xBCller\r\n"
            "ADR:;;1 Rue\\; B\xC3\x9Ft A;Paris;;75001;\r\n"
            "TEL;VALUE=text:+33 1 23\r\n"
            "NOTE:Likes tea\\, not coffee\\nCall after 6\r\n"
            "END:VCARD\r\n"
            "BEGIN:VCARD\r\n"
            "VERSION:4.0\r\n"
            "N:Smith;;;;\r\n"
            "FN:Smith\r\n"
            "END:VCARD\r\n");
}

TEST(RecordToVcard, FoldsLongLinesWithoutSplittingACharacter) {
  // 56 characters of notes, each two bytes in UTF-8: "NOTE:" + 112 bytes must fold.
  std::string notes(56, '\x82');
  std::string card = RecordToVcard(MakeRecord({"A", "B", "", "", "", "", "", notes}));
  size_t start = card.find("NOTE:");
  ASSERT_NE(start, std::string::npos);
  std::string line1 = card.substr(start, card.find("\r\n", start) - start);
  EXPECT_LE(line1.size(), 75u);
  EXPECT_EQ(line1.size() % 2, 1u);  // "NOTE:" plus whole two-byte characters
  EXPECT_EQ(card.substr(start + line1.size(), 3), "\r\n ");
  std::string unfolded = card;
  for (size_t p; (p = unfolded.find("\r\n ")) != std::string::npos;) unfolded.erase(p, 3);
  std::string expected = "NOTE:";
  for (int i = 0; i < 56; ++i) expected += "\xC3\xA9";
  EXPECT_NE(unfolded.find(expected + "\r\n"), std::string::npos);
}

TEST(RecordToCsv, WritesTheTextsUpToEachNul) {
  store::DataRecord r = MakeRecord({"Ann", "O\"Neil", "1, Road"});
  r.bytes[5] = 'x';  // a byte after the NUL of field 1 is not part of its text
  EXPECT_EQ(RecordToCsv(r), "\"Ann\",\"O\"\"Neil\",\"1, Road\",\"\",\"\",\"\",\"\",\"\"\r\n");
  EXPECT_EQ(CsvHeaderRow(), "\"First name\",\"Last name\",\"Address\",\"City\",\"State\",\"Zip code\",\"Telephone\",\"Notes\"\r\n");
}

}  // namespace
}  // namespace zantp::tool
