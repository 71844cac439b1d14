// The address book's records as the outside world sees them: the eight columns in form
// order with their titles, a record as UTF-8 texts, and a record as a vCard 3.0 card.
// Records hold CP437; everything here hands out UTF-8.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "store/record.h"

namespace zantp::tool {

// Column titles of the CSV header row, fields 1..8 at 0..7.
extern const std::array<const char*, store::kFieldCount> kColumnTitles;

// True when the texts of a row name the eight columns in form order (case, blanks and
// punctuation ignored; a few usual other names accepted, such as "Zip" or "Phone").
bool IsHeaderRow(const std::array<std::string_view, store::kFieldCount>& texts);

// The field (1..8) whose title or usual other name text is ("Zip", "phone", "First name";
// case, blanks and punctuation ignored), or 0.
int FieldByTitle(std::string_view text);

// Lower-case letters and digits only: "Zip code" and "ZIP_CODE" both give "zipcode".
std::string FoldedTitle(std::string_view text);

// The text of field n (1..8) of a record (or of its 272 bytes): its bytes up to its NUL,
// within its slot.
std::string_view FieldView(const uint8_t* record, int n);
inline std::string_view FieldView(const store::DataRecord& record, int n) { return FieldView(record.bytes.data(), n); }

// The eight field texts of a record (up to each NUL), converted to UTF-8.
std::array<std::string, store::kFieldCount> RecordTexts(const store::DataRecord& record);

// One record as a CSV row (RFC 4180, every field quoted, CRLF), and the header row.
std::string CsvHeaderRow();
std::string RecordToCsv(const store::DataRecord& record);

// Text as a vCard 3.0 or 4.0 value: backslash, comma and semicolon escaped; a line break (CR
// LF, a lone CR or a lone LF) as "\n", the one control character vCard has an escape for; a tab
// as a blank, which keeps the words apart; the other control characters left out, as vCard has
// no way to write them and a raw one stops the readers (vobject, khard). *altered is set when
// the text held a control character.
std::string VcardEscaped(std::string_view text, bool* altered);

// One record as a vCard 3.0 card, the version that abook, khard, vobject and phones read
// best: UID, N, FN, ADR, TEL, NOTE (the last three when not empty), CRLF line ends, lines
// not folded (abook reads a folded line only up to its fold). Text is escaped; a line break
// of a field (CR LF, CR or LF) is written as "\n", a tab as a blank, and the other control
// characters are left out; *altered (when given) says whether the record held any. The telephone
// is a plain TEL, which abook keeps (it drops TEL;VALUE=text and TEL;TYPE=VOICE). A record
// without control characters comes back from the import as it was, byte for byte.
std::string RecordToVcard(const store::DataRecord& record, std::string_view uid, bool* altered = nullptr);

}  // namespace zantp::tool
