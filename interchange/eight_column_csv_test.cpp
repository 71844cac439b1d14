/*
 * Feeds CSV text to PrepareImport with a fitter that refuses instead of fitting, and checks the
 * refusal texts, the line numbers and the stored bytes. One refusal makes the whole call return
 * false.
 */
#include "interchange/eight_column_csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zantp::tool {
namespace {

using namespace std::string_literals;

TEST(PrepareImport, NamesTheCountOfColumnsAndThePlaceAndCauseOfBadQuoting) {
  struct Case {
    const char* csv;
    const char* refusal;
  } cases[] = {
      {"Solo\n", "line 1: 1 column; every row needs 8"},
      {"a,b,c,d,e,f,g,h,i\n", "line 1: 9 columns; every row needs 8"},
      {"a,b,,,,,,\nc,d\"e,,,,,,\n", "line 2, column 4: not valid CSV: a quote inside a field that does not start"},
  };
  for (const Case& c : cases) {
    std::vector<ImportRow> rows;
    std::vector<std::string> refusals;
    EXPECT_FALSE(PrepareImport(c.csv, &rows, &refusals));
    ASSERT_EQ(refusals.size(), 1u) << c.csv;
    EXPECT_EQ(refusals[0].rfind(c.refusal, 0), 0u) << refusals[0];
  }
}

TEST(PrepareImport, TakesFieldsThatJustFitAndKnowsAHeaderRow) {
  // The notes are 57 bytes of UTF-8 but 56 in code page 437, where the accented letter is the
  // single byte 0x82; length is measured after conversion.
  std::string csv = std::string(13, 'f') + "," + std::string(26, 'l') + "," + std::string(49, 'a') + "," +
                    std::string(38, 'c') + "," + std::string(18, 's') + "," + std::string(14, 'z') + "," +
                    std::string(48, 't') + ",\"" + std::string(55, 'n') + "\xC3\xA9\"\r\n";
  std::vector<ImportRow> rows;
  std::vector<std::string> refusals;
  ASSERT_TRUE(PrepareImport(csv, &rows, &refusals)) << refusals[0];
  ASSERT_EQ(rows.size(), 1u);  // no header: the first row is data
  EXPECT_EQ(rows[0].line, 1);
  EXPECT_EQ(std::string(rows[0].record.Field(8)), std::string(55, 'n') + "\x82");
  EXPECT_EQ(rows[0].record.DeletedFlag(), 0);

  ASSERT_TRUE(PrepareImport("first,last,address,city,state,zip,phone,notes\nA,B,,,,,,\n", &rows, &refusals));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].line, 2);
  // The s suffix keeps the NUL in the string; as a plain C string the text would end inside an
  // open quote and fail for that instead.
  EXPECT_FALSE(PrepareImport("A,B,,,,,,x\n\"C\",\"D\"\"\",,,,,,\"\0\"\n"s, &rows, &refusals));
}

}  // namespace
}  // namespace zantp::tool
