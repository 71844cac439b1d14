// libcsv reports fields and row ends through callbacks but not where they are, so the
// text is fed one line at a time: a row starts on the first non-blank line fed while no
// row is open.
#include "app/tool/csv_table.h"

#include <csv.h>

#include <utility>

namespace zantp::tool {
namespace {

struct ParseState {
  const std::function<void(CsvRow&)>* onRow;
  CsvRow current;
  size_t fields = 0;  // fields of current in use; the strings beyond keep their buffers
  bool inRow = false;
};

void OnField(void* s, size_t len, void* data) {
  auto* st = static_cast<ParseState*>(data);
  if (st->fields == st->current.fields.size()) st->current.fields.emplace_back();
  st->current.fields[st->fields++].assign(static_cast<const char*>(s), len);
}

void OnRowEnd(int, void* data) {
  auto* st = static_cast<ParseState*>(data);
  st->current.fields.resize(st->fields);
  (*st->onRow)(st->current);
  st->fields = 0;
  st->inRow = false;
}

int NoSpaces(unsigned char) { return 0; }

bool Blank(std::string_view line) { return line.find_first_not_of("\r\n") == std::string_view::npos; }

// The 1-based column of byte `at` of a UTF-8 line, counted in characters.
long CharacterColumn(std::string_view line, size_t at) {
  long column = 1;
  for (size_t i = 0; i < at && i < line.size(); ++i)
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
  return column;
}

// What strict parsing refused at byte `at`: libcsv stops on the offending character.
std::string StrictCause(std::string_view line, size_t at) {
  if (at < line.size() && line[at] == '"')
    return "a quote inside a field that does not start with one (put the whole field in quotes and write the "
           "quote twice: \"a \"\"quoted\"\" word\")";
  return "text after the closing quote of a field (a quoted field ends at a comma or at the end of the line)";
}

}  // namespace

bool ParseCsv(std::string_view text, std::vector<CsvRow>* rows, CsvError* error) {
  rows->clear();
  return ParseCsv(text, [rows](CsvRow& row) { rows->push_back(std::move(row)); }, error);
}

bool ParseCsv(std::string_view text, const std::function<void(CsvRow&)>& onRow, CsvError* error) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  csv_parser parser;
  if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0) {
    *error = CsvError{0, 0, "out of memory"};
    return false;
  }
  csv_set_space_func(&parser, NoSpaces);
  ParseState st{&onRow, {}, 0, false};
  long lineNo = 0;
  bool ok = true;
  size_t pos = 0;
  while (ok && pos < text.size()) {
    // A line ends at LF, CR LF or a lone CR (old Mac files).
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) {
      end = text.size();
    } else {
      end += text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1;
    }
    std::string_view line = text.substr(pos, end - pos);
    pos = end;
    ++lineNo;
    if (!st.inRow && !Blank(line)) {
      st.inRow = true;
      st.current.line = lineNo;
    }
    const size_t done = csv_parse(&parser, line.data(), line.size(), OnField, OnRowEnd, &st);
    if (done != line.size()) {
      if (csv_error(&parser) == CSV_EPARSE) {
        *error = CsvError{lineNo, CharacterColumn(line, done), StrictCause(line, done)};
      } else {
        *error = CsvError{lineNo, 0, csv_strerror(csv_error(&parser))};
      }
      ok = false;
    }
  }
  if (ok && csv_fini(&parser, OnField, OnRowEnd, &st) != 0) {
    *error = CsvError{st.current.line, 0, "a quoted field is not closed before the end of the file"};
    ok = false;
  }
  csv_free(&parser);
  return ok;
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
