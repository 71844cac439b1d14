/*
 * Runs short literal texts through the CSV parser, the separator sniffer and the row writer, and
 * compares fields, line numbers and error places with values worked out by hand. The tests share
 * no state. Rows are collected through the overload that clears its vector first, so one vector
 * can serve two parses.
 */
#include "interchange/csv_table.h"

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

  // CR LF and a lone CR each end one line: b is on 2, c on 3, the blank line is 4 and d is on 5.
  ASSERT_TRUE(ParseCsv("a\r\nb\rc\r\n\r\nd", &rows, &error));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[2].line, 3);
  EXPECT_EQ(rows[3].line, 5);
}

TEST(ParseCsv, RefusesMalformedQuotingWithItsPlaceAndCause) {
  struct Case {
    const char* text;
    long line, column;
    const char* cause;
  } cases[] = {
      {"a,b\nc,d\"e\n", 2, 4, "a quote inside a field that does not start with one"},
      {"a\n\"b\"x,c\n", 2, 4, "text after the closing quote of a field"},
      {"a\n\xC3\xA9t\xC3\xA9,\"\xC3\xA9\"x\n", 2, 8, "text after the closing quote"},  // columns in characters
      {"a\nb\n\"open\nstill open", 3, 0, "a quoted field is not closed before the end of the file"},
  };
  // Causes are compared as prefixes because some messages go on with advice. In the accented case
  // the x is the 11th byte but the 8th character.
  for (const Case& c : cases) {
    std::vector<CsvRow> rows;
    CsvError error;
    EXPECT_FALSE(ParseCsv(c.text, &rows, &error)) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    EXPECT_EQ(error.column, c.column) << c.text;
    EXPECT_EQ(error.message.rfind(c.cause, 0), 0u) << error.message;
  }
}

TEST(SniffCsvSeparator, TakesSemicolonsWhenTheFirstLineHasMoreOutsideQuotes) {
  // Only the first line counts: two semicolons against no commas, whatever the second line holds.
  // A tie, as in the empty text, gives the comma.
  EXPECT_EQ(SniffCsvSeparator("Name;Vorname;Telefon\nA,B;C,D;E\n"), ';');
  EXPECT_EQ(SniffCsvSeparator("\"a;b;c\",d\n"), ',');
  EXPECT_EQ(SniffCsvSeparator("a;b,c,d\n"), ',');
  EXPECT_EQ(SniffCsvSeparator(""), ',');
  std::vector<CsvRow> rows;
  CsvError error;
  ASSERT_TRUE(ParseCsv("a;\"b;c\";d\n", &rows, &error, ';'));
  EXPECT_EQ(rows.at(0).fields, (std::vector<std::string>{"a", "b;c", "d"}));
}

TEST(AppendCsvRow, QuotesEveryFieldAndEndsWithCrLf) {
  std::string out;
  AppendCsvRow({"plain", "with \"quote\"", "a,b", "", "two\nlines"}, &out);
  EXPECT_EQ(out, "\"plain\",\"with \"\"quote\"\"\",\"a,b\",\"\",\"two\nlines\"\r\n");
  // Reading the written row back shows that doubled quotes, the empty field and the line break
  // inside a field survive.
  std::vector<CsvRow> rows;
  CsvError error;
  ASSERT_TRUE(ParseCsv(out, &rows, &error));
  EXPECT_EQ(rows[0].fields, (Fields{"plain", "with \"quote\"", "a,b", "", "two\nlines"}));
}

}  // namespace
}  // namespace zantp::tool
