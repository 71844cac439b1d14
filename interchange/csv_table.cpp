// libcsv reports fields and row ends through callbacks but not where they are. The whole
// text goes to it at once (one call, far cheaper than a call per line), and the lines are
// counted from what it reports: with CSV_REPALL_NL every line end outside a field comes back
// as a row end carrying its character (a CR LF as a CR and then an LF, a blank line as a row
// end without fields), and the line ends inside a quoted field are in the field's text.
#include "interchange/csv_table.h"

#include <csv.h>

#include <cstring>
#include <utility>

namespace zantp::tool {
namespace {

struct ParseState {
  const std::function<void(CsvRow&)>* onRow;
  CsvRow current;
  size_t fields = 0;  // fields of current in use; the strings beyond keep their buffers
  long line = 1;      // the line the parser has reached
  bool afterCr = false;  // the last thing reported was a row end at a CR
};

// The line ends in a text: LF, CR LF and a lone CR count one each.
long LineEnds(const char* s, size_t len) {
  long n = 0;
  for (size_t i = 0; i < len; ++i) {
    if (s[i] == '\n') ++n;
    else if (s[i] == '\r' && (i + 1 == len || s[i + 1] != '\n')) ++n;
  }
  return n;
}

void OnField(void* s, size_t len, void* data) {
  auto* st = static_cast<ParseState*>(data);
  if (st->fields == 0) st->current.line = st->line;
  if (st->fields == st->current.fields.size()) st->current.fields.emplace_back();
  st->current.fields[st->fields++].assign(static_cast<const char*>(s), len);
  st->afterCr = false;
  // A quoted field may span lines; an unquoted one holds no line end.
  if (std::memchr(s, '\n', len) != nullptr || std::memchr(s, '\r', len) != nullptr)
    st->line += LineEnds(static_cast<const char*>(s), len);
}

void OnRowEnd(int c, void* data) {
  auto* st = static_cast<ParseState*>(data);
  // The LF of a CR LF ends the same line as its CR.
  if (c == '\r' || (c == '\n' && !st->afterCr)) ++st->line;
  st->afterCr = c == '\r';
  if (st->fields == 0) return;  // a blank line, or the LF of a CR LF
  st->current.fields.resize(st->fields);
  (*st->onRow)(st->current);
  st->fields = 0;
}

int NoSpaces(unsigned char) { return 0; }

// The 1-based column of byte `at` of a UTF-8 line, counted in characters.
long CharacterColumn(std::string_view line, size_t at) {
  long column = 1;
  for (size_t i = 0; i < at && i < line.size(); ++i)
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
  return column;
}

// What strict parsing refused at byte `at`: libcsv stops on the offending character.
std::string StrictCause(std::string_view text, size_t at) {
  if (at < text.size() && text[at] == '"')
    return "a quote inside a field that does not start with one (put the whole field in quotes and write the "
           "quote twice: \"a \"\"quoted\"\" word\")";
  return "text after the closing quote of a field (a quoted field ends at a comma or at the end of the line)";
}

// The line and column of byte `at` of the text.
CsvError PlaceOf(std::string_view text, size_t at, std::string message) {
  const long line = 1 + LineEnds(text.data(), at);
  size_t start = text.find_last_of("\r\n", at == 0 ? 0 : at - 1);
  start = start == std::string_view::npos || at == 0 ? 0 : start + 1;
  return CsvError{line, CharacterColumn(text.substr(start), at - start), std::move(message)};
}

}  // namespace

bool ParseCsv(std::string_view text, std::vector<CsvRow>* rows, CsvError* error, char separator) {
  rows->clear();
  return ParseCsv(text, [rows](CsvRow& row) { rows->push_back(std::move(row)); }, error, separator);
}

char SniffCsvSeparator(std::string_view text) {
  size_t commas = 0, semicolons = 0;
  bool quoted = false;
  for (char c : text.substr(0, text.find('\n'))) {
    if (c == '"') quoted = !quoted;
    else if (!quoted && c == ',') ++commas;
    else if (!quoted && c == ';') ++semicolons;
  }
  return semicolons > commas ? ';' : ',';
}

bool ParseCsv(std::string_view text, const std::function<void(CsvRow&)>& onRow, CsvError* error, char separator) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  csv_parser parser;
  if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL) != 0) {
    *error = CsvError{0, 0, "out of memory"};
    return false;
  }
  csv_set_space_func(&parser, NoSpaces);
  csv_set_delim(&parser, static_cast<unsigned char>(separator));
  ParseState st{&onRow, {}, 0, 1, false};
  bool ok = true;
  const size_t done = csv_parse(&parser, text.data(), text.size(), OnField, OnRowEnd, &st);
  if (done != text.size()) {
    *error = csv_error(&parser) == CSV_EPARSE ? PlaceOf(text, done, StrictCause(text, done))
                                              : CsvError{PlaceOf(text, done, "").line, 0, csv_strerror(csv_error(&parser))};
    ok = false;
  }
  if (ok && csv_fini(&parser, OnField, OnRowEnd, &st) != 0) {
    *error = CsvError{st.fields > 0 ? st.current.line : st.line, 0, "a quoted field is not closed before the end of the file"};
    ok = false;
  }
  csv_free(&parser);
  return ok;
}

std::string DescribeCsvError(const CsvError& error) {
  return "line " + std::to_string(error.line) +
         (error.column > 0 ? ", column " + std::to_string(error.column) : std::string()) +
         ": not valid CSV: " + error.message;
}

void AppendCsvRow(const std::vector<std::string>& fields, std::string* out) {
  std::string buffer;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) *out += ',';
    buffer.resize(fields[i].size() * 2 + 2);
    size_t n = csv_write(buffer.data(), buffer.size(), fields[i].data(), fields[i].size());
    out->append(buffer.data(), n);
  }
  *out += "\r\n";
}

}  // namespace zantp::tool
