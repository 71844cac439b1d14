/*
 * Turns the fixed slots of a record into CSV rows and vCard cards, and matches column titles to
 * field numbers. Both writers start from RecordTexts, which cuts each slot at its NUL with
 * FieldView and converts the bytes to UTF-8; quoting or escaping comes after that. Title matching
 * runs from IsHeaderRow through FieldByTitle to FoldedTitle and the table of names. Fields are
 * numbered from 1, while the arrays here start at 0.
 */
#include "interchange/book_format.h"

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

// Appends a content line and its CRLF. Lines are not folded: abook reads a folded line only
// up to its fold, and every other reader takes a long line (a card's longest is some 400
// octets); folding at 75 octets is a recommendation of the vCard standards, not a rule.
void AppendLine(std::string_view line, std::string* out) {
  out->append(line);
  *out += "\r\n";
}

}  // namespace

// *altered is only ever set to true, not cleared, so one flag can gather the result of several
// calls; the caller sets it to false first.
std::string VcardEscaped(std::string_view text, bool* altered) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' || c == ',' || c == ';') {
      out += '\\';
      out += c;
      continue;
    }
    // Bytes of 0x80 and up pass here unchanged, which keeps multi-byte UTF-8 characters whole.
    if (!IsControlByte(static_cast<unsigned char>(c))) {
      out += c;
      continue;
    }
    *altered = true;
    // CR LF counts as one break because the LF is skipped: "\r\r\n" gives two, one for the first
    // CR and one for the pair.
    if (c == '\r' || c == '\n') {
      out += "\\n";
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\t') {
      out += ' ';
    }
  }
  return out;
}

const std::array<const char*, store::kFieldCount> kColumnTitles = {
    "First name", "Last name", "Address", "City", "State", "Zip code", "Telephone", "Notes"};

std::string FoldedTitle(std::string_view text) {
  std::string out;
  for (char c : text)
    if (IsAsciiAlnum(c)) out += AsciiLower(c);
  return out;
}

// The comparison is exact, so names in the table must be stored already folded.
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

// n is not checked. The view points into the record and is valid only as long as its bytes are.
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

std::string RecordToVcard(const store::DataRecord& record, std::string_view uid, bool* altered) {
  bool changed = false;
  const auto texts = RecordTexts(record);
  std::array<std::string, store::kFieldCount> e;
  // Escaping comes before the pieces are joined, so the bare semicolons below can only be
  // separators, and a field left empty by it counts as empty.
  for (size_t i = 0; i < texts.size(); ++i) e[i] = VcardEscaped(texts[i], &changed);
  std::string out = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
  AppendLine("UID:" + std::string(uid), &out);
  AppendLine("N:" + e[1] + ";" + e[0] + ";;;", &out);
  std::string full = e[0].empty() ? e[1] : e[1].empty() ? e[0] : e[0] + " " + e[1];
  AppendLine("FN:" + full, &out);
  // One filled part is enough, and empty ones keep their place: a city "Paris" alone gives
  // "ADR:;;;Paris;;;".
  if (!(e[2].empty() && e[3].empty() && e[4].empty() && e[5].empty()))
    AppendLine("ADR:;;" + e[2] + ";" + e[3] + ";" + e[4] + ";" + e[5] + ";", &out);
  if (!e[6].empty()) AppendLine("TEL:" + e[6], &out);
  if (!e[7].empty()) AppendLine("NOTE:" + e[7], &out);
  out += "END:VCARD\r\n";
  if (altered != nullptr) *altered = changed;
  return out;
}

}  // namespace zantp::tool
