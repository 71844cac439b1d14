#include "interchange/book_format.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "interchange/ascii_text.h"
#include "interchange/book_text.h"
#include "interchange/csv_table.h"

namespace zantp::tool {
namespace {

// Accepted titles per column, folded.
const std::array<std::vector<const char*>, store::kFieldCount> kTitleNames = {{
    {"firstname", "first", "givenname"},
    {"lastname", "last", "surname", "familyname"},
    {"address", "street", "streetaddress"},
    {"city", "town"},
    {"state", "province", "region"},
    {"zipcode", "zip", "postcode", "postalcode"},
    {"telephone", "phone", "tel", "telephonenumber", "phonenumber"},
    {"notes", "note", "remarks"},
}};

// vCard text escaping: backslash, comma, semicolon, and a line feed as "\n". A carriage
// return has no escape in vCard; it is written as itself, which a reader that ends lines at
// line feeds (as the import does) keeps, so that every byte of a field comes back. Writing
// it as "\n" would turn a CR LF of a field into a lone LF on the way back.
std::string VcardEscaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == ',' || c == ';') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

// Folds a content line at 75 octets without splitting a UTF-8 sequence; ends it with CRLF.
void AppendFolded(std::string_view line, std::string* out) {
  size_t used = 0;
  for (size_t i = 0; i < line.size();) {
    size_t n = 1;
    auto c = static_cast<unsigned char>(line[i]);
    if (c >= 0xF0) n = 4;
    else if (c >= 0xE0) n = 3;
    else if (c >= 0xC0) n = 2;
    n = std::min(n, line.size() - i);
    if (used + n > 75) {
      *out += "\r\n ";
      used = 1;
    }
    out->append(line.substr(i, n));
    used += n;
    i += n;
  }
  *out += "\r\n";
}

}  // namespace

const std::array<const char*, store::kFieldCount> kColumnTitles = {
    "First name", "Last name", "Address", "City", "State", "Zip code", "Telephone", "Notes"};

std::string FoldedTitle(std::string_view text) {
  std::string out;
  for (char c : text)
    if (IsAsciiAlnum(c)) out += AsciiLower(c);
  return out;
}

int FieldByTitle(std::string_view text) {
  const std::string f = FoldedTitle(text);
  for (size_t i = 0; i < kTitleNames.size(); ++i)
    for (const char* name : kTitleNames[i])
      if (f == name) return static_cast<int>(i) + 1;
  return 0;
}

bool IsHeaderRow(const std::array<std::string_view, store::kFieldCount>& texts) {
  for (size_t i = 0; i < texts.size(); ++i)
    if (FieldByTitle(texts[i]) != static_cast<int>(i) + 1) return false;
  return true;
}

std::string_view FieldView(const uint8_t* record, int n) {
  const store::FieldSlot& s = store::kFieldSlots[static_cast<size_t>(n - 1)];
  const char* text = reinterpret_cast<const char*>(record + s.offset);
  return std::string_view(text, strnlen(text, static_cast<size_t>(s.width) + 1));
}

std::array<std::string, store::kFieldCount> RecordTexts(const store::DataRecord& record) {
  std::array<std::string, store::kFieldCount> out;
  for (int n = 1; n <= store::kFieldCount; ++n) out[static_cast<size_t>(n - 1)] = Cp437ToUtf8(FieldView(record, n));
  return out;
}

std::string CsvHeaderRow() {
  std::string out;
  AppendCsvRow(std::vector<std::string>(kColumnTitles.begin(), kColumnTitles.end()), &out);
  return out;
}

std::string RecordToCsv(const store::DataRecord& record) {
  auto texts = RecordTexts(record);
  std::string out;
  AppendCsvRow(std::vector<std::string>(texts.begin(), texts.end()), &out);
  return out;
}

std::string RecordToVcard(const store::DataRecord& record) {
  auto t = RecordTexts(record);
  std::array<std::string, store::kFieldCount> e;
  for (size_t i = 0; i < t.size(); ++i) e[i] = VcardEscaped(t[i]);
  std::string out = "BEGIN:VCARD\r\nVERSION:4.0\r\n";
  AppendFolded("N:" + e[1] + ";" + e[0] + ";;;", &out);
  std::string full = t[0].empty() ? t[1] : t[1].empty() ? t[0] : t[0] + " " + t[1];
  AppendFolded("FN:" + VcardEscaped(full), &out);
  if (!(t[2].empty() && t[3].empty() && t[4].empty() && t[5].empty()))
    AppendFolded("ADR:;;" + e[2] + ";" + e[3] + ";" + e[4] + ";" + e[5] + ";", &out);
  if (!t[6].empty()) AppendFolded("TEL;VALUE=text:" + e[6], &out);
  if (!t[7].empty()) AppendFolded("NOTE:" + e[7], &out);
  out += "END:VCARD\r\n";
  return out;
}

}  // namespace zantp::tool
