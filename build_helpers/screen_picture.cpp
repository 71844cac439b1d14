// The picture's format, line by line:
//   # ...                 a comment (anywhere), and blank lines between sections
//   legend                then lines "<letter> <two hex digits> <description>"
//   screen                then 25 lines "|<80 characters>|"
//   attributes            then 25 lines "|<80 legend letters>|"
#include "build_helpers/screen_picture.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>
#include <string_view>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace zantp::tools {

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;

// Decodes UTF-8; false on a malformed sequence.
bool DecodeText(std::string_view s, std::u32string& out) {
  out.clear();
  for (size_t i = 0; i < s.size();) {
    platform::Utf8Char c = platform::DecodeUtf8(s.substr(i));
    if (c.status != platform::Utf8Status::kCharacter) return false;
    out.push_back(c.code_point);
    i += c.length;
  }
  return true;
}

// The text between the bars of a row line, or false when the line is not one.
bool RowBetweenBars(const std::u32string& line, std::u32string& row) {
  // The length counts code points, not bytes: 80 characters and two bars make 82, however many
  // bytes the box characters took in UTF-8. It is tested first, so front() and back() never see an
  // empty line.
  if (line.size() != kColumns + 2 || line.front() != U'|' || line.back() != U'|') return false;
  row = line.substr(1, kColumns);
  return true;
}

}  // namespace

// Works in two passes: the loop sorts the lines into the legend and the two sets of rows, then the
// cells are built from them. Attribute letters are looked up only in the second pass, so the
// legend may stand anywhere in the text, even after the rows that use it.
bool ParseScreenPicture(const std::string& text, std::vector<uint8_t>& image, std::string& error) {
  enum class Section { kNone, kLegend, kScreen, kAttributes } section = Section::kNone;
  std::map<char32_t, int> legend;
  std::vector<std::u32string> screenRows, attributeRows;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(lineNo) + ": " + what;
    return false;
  };
  while (std::getline(in, raw)) {
    ++lineNo;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    if (raw.empty() || raw[0] == '#') continue;
    if (raw == "legend") { section = Section::kLegend; continue; }
    if (raw == "screen") { section = Section::kScreen; continue; }
    if (raw == "attributes") { section = Section::kAttributes; continue; }
    std::u32string line;
    if (!DecodeText(raw, line)) return fail("not UTF-8");
    std::u32string row;
    switch (section) {
      case Section::kNone:
        return fail("text before the first section");
      case Section::kLegend: {
        unsigned value = 0;
        // The letter must be ASCII, hence one byte, so that raw + 2 is where line[2] begins and
        // the hex digits are read from the right place. The description is not looked at: ". 07
        // normal" stores 7 under '.'.
        if (line.size() < 4 || line[0] >= 0x80 || line[1] != U' ' ||
            std::sscanf(raw.c_str() + 2, "%2x", &value) != 1 || legend.count(line[0]) != 0)
          return fail("a legend line is \"<letter> <hex> <description>\", each letter once");
        legend[line[0]] = static_cast<int>(value);
        break;
      }
      case Section::kScreen:
      case Section::kAttributes: {
        if (!RowBetweenBars(line, row)) return fail("a row is 80 characters between two bars");
        auto& rows = section == Section::kScreen ? screenRows : attributeRows;
        // Tested before the row is added, so a 26th row is reported at its own line.
        if (rows.size() == kRows) return fail("more than 25 rows");
        rows.push_back(row);
        break;
      }
    }
  }
  // From here lineNo is the last line read, so missing rows are reported at the end of the
  // picture.
  if (screenRows.size() != kRows) return fail("the screen needs 25 rows");
  if (attributeRows.size() != kRows) return fail("the attributes need 25 rows");
  // image is first touched here: the errors above leave the caller's bytes alone, while a bad cell
  // below leaves it partly filled.
  image.assign(kScreenImageSize, 0);
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      // Two bytes a cell, row by row, character before attribute: row 1, column 2, counted from 0,
      // is at 1 * 160 + 4 = 164.
      size_t at = static_cast<size_t>(r * kColumns * 2 + c * 2);
      char32_t shown = screenRows[static_cast<size_t>(r)][static_cast<size_t>(c)];
      // The screen's own table, but no control character: a tab in a row is a mistake.
      std::optional<uint8_t> ch = shown >= 0x20 ? platform::UnicodeToCp437(shown) : std::nullopt;
      auto attr = legend.find(attributeRows[static_cast<size_t>(r)][static_cast<size_t>(c)]);
      std::string where = "row " + std::to_string(r + 1) + ", column " + std::to_string(c + 1);
      if (!ch) {
        error = where + ": a character without a code page 437 byte";
        return false;
      }
      if (attr == legend.end()) {
        error = where + ": an attribute letter missing from the legend";
        return false;
      }
      image[at] = *ch;
      image[at + 1] = static_cast<uint8_t>(attr->second);
    }
  }
  return true;
}

std::vector<uint8_t> ScreenFileBytes(const std::vector<uint8_t>& image) {
  // The length goes in low byte first: 4000 is 0x0FA0, giving A0 0F. The field is 16 bits wide, so
  // an image over 65535 bytes would not fit it.
  const uint8_t header[7] = {0xFD, 0x00, 0xB8, 0x00, 0x00,
                             static_cast<uint8_t>(image.size() & 0xFF),
                             static_cast<uint8_t>(image.size() >> 8)};
  std::vector<uint8_t> bytes(sizeof header + image.size());
  std::memcpy(bytes.data(), header, sizeof header);
  if (!image.empty()) std::memcpy(bytes.data() + sizeof header, image.data(), image.size());
  return bytes;
}

}  // namespace zantp::tools
