/*
 * Feeds short texts to ParseCsv and compares the fields, the starting lines and the error lines,
 * then reads AppendCsvRow's output back through ParseCsv.
 */
#include "app/tool/csv_table.h"

#include <gtest/gtest.h>

namespace zantp::tool {
namespace {

using Fields = std::vector<std::string>;

TEST(ParseCsv, ReadsQuotedFieldsWithCommasQuotesAndNewlines) {
  std::vector<CsvRow> rows;
  CsvError error;
  ASSERT_TRUE(ParseCsv("a,\"b, c\",\"say \"\"hi\"\"\"\r\n\"two\nlines\", x ,\r\n", &rows, &error)) << error.message;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].fields, (Fields{"a", "b, c", "say \"hi\""}));
  // Blanks around x are kept, and the comma before the row end gives an empty last field.
  EXPECT_EQ(rows[1].fields, (Fields{"two\nlines", " x ", ""}));
}

TEST(ParseCsv, NumbersRowsByTheLineTheyStartOn) {
  std::vector<CsvRow> rows;
  CsvError error;
  ASSERT_TRUE(ParseCsv("\xEF\xBB\xBFh1,h2\n\"multi\nline\nfield\",b\n\n\nlast,row", &rows, &error));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].line, 1);
  EXPECT_EQ(rows[0].fields, (Fields{"h1", "h2"}));
  EXPECT_EQ(rows[1].line, 2);
  EXPECT_EQ(rows[2].line, 7);
  EXPECT_EQ(rows[2].fields, (Fields{"last", "row"}));

  ASSERT_TRUE(ParseCsv("a\r\nb\rc\r\n\r\nd", &rows, &error));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[2].line, 3);
  EXPECT_EQ(rows[3].line, 5);
}

TEST(ParseCsv, RefusesMalformedQuotingWithItsLine) {
  struct Case {
    const char* text;
    long line;
  } cases[] = {
      {"a,b\nc,d\"e\n", 2},        // quote inside an unquoted field
      {"a\n\"b\"x,c\n", 2},        // text after a closing quote
      {"a\nb\n\"open\nstill open", 3},  // never closed
  };
  for (const Case& c : cases) {
    std::vector<CsvRow> rows;
    CsvError error;
    EXPECT_FALSE(ParseCsv(c.text, &rows, &error)) << c.text;
    // An unclosed quote is reported at the line where its row starts, 3, not at the last line
    // read.
    EXPECT_EQ(error.line, c.line) << c.text;
  }
}

TEST(AppendCsvRow, QuotesEveryFieldAndEndsWithCrLf) {
  std::string out;
  AppendCsvRow({"plain", "with \"quote\"", "a,b", "", "two\nlines"}, &out);
  EXPECT_EQ(out, "\"plain\",\"with \"\"quote\"\"\",\"a,b\",\"\",\"two\nlines\"\r\n");
  std::vector<CsvRow> rows;
  CsvError error;
  ASSERT_TRUE(ParseCsv(out, &rows, &error));
  EXPECT_EQ(rows[0].fields, (Fields{"plain", "with \"quote\"", "a,b", "", "two\nlines"}));
}

}  // namespace
}  // namespace zantp::tool
