// RFC 4180 CSV, read and written through libcsv: rows with the line on which each starts
// (a quoted field may span lines), and rows written with every field quoted and CRLF
// line ends. Blank lines between rows are skipped; a leading UTF-8 byte order mark is
// ignored; spaces belong to the fields (nothing is trimmed).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zantp::tool {

struct CsvRow {
  long line = 0;  // 1-based line of the row's first character
  std::vector<std::string> fields;
};

struct CsvError {
  long line = 0;
  long column = 0;      // 1-based, in characters of that line; 0 when it names no place
  std::string message;  // the cause, in words
};

// Parses the whole text. False on malformed quoting, with the line and column where it was
// found and what is wrong there.
// separator: the byte between fields (',', or ';' as a spreadsheet writes CSV in many
// countries).
bool ParseCsv(std::string_view text, std::vector<CsvRow>* rows, CsvError* error, char separator = ',');

// The same, handing each row to onRow as soon as it ends (onRow may move from it),
// so that a large file need not be held as a table. Rows before a malformed one have
// been handed over when it returns false.
bool ParseCsv(std::string_view text, const std::function<void(CsvRow&)>& onRow, CsvError* error,
              char separator = ',');

// The separator of a CSV text as its first line shows it: ';' when that line holds more
// semicolons than commas outside double quotes, else ','.
char SniffCsvSeparator(std::string_view text);

// The refusal of a malformed CSV text: "line 4, column 7: not valid CSV: ...".
std::string DescribeCsvError(const CsvError& error);

// Appends one row: every field in double quotes (quotes doubled), then CRLF.
void AppendCsvRow(const std::vector<std::string>& fields, std::string* out);

}  // namespace zantp::tool
