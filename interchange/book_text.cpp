// The mapping is the screen's own table (platform/cp437), so a field exported to a file
// shows the characters the terminal shows for it. The control bytes 0x01..0x1F and 0x7F
// are the exception: a text file keeps them as themselves (a tab stays a tab), not as the
// symbols the screen draws for them. Import takes exactly the characters export writes,
// which makes every byte round-trip and refuses everything else.
#include "interchange/book_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace zantp::tool {
namespace {

bool IsControl(uint8_t byte) { return (byte >= 0x01 && byte <= 0x1F) || byte == 0x7F; }

// The code point of one byte as it stands in a file.
char32_t ByteToCodePoint(uint8_t byte) { return IsControl(byte) ? byte : platform::Cp437ToUnicode(byte); }

}  // namespace

bool CodePointToCp437(char32_t cp, uint8_t* byte) {
  if (cp < 0x80) {  // ASCII is itself, in the table as in the file
    *byte = static_cast<uint8_t>(cp);
    return true;
  }
  std::optional<uint8_t> b = platform::UnicodeToCp437(cp);
  if (!b || IsControl(*b) || platform::Cp437ToUnicode(*b) != cp) return false;
  *byte = *b;
  return true;
}

namespace {

// Characters that show nothing, or nothing of their own, on a terminal: controls, format
// characters (zero-width spaces, direction marks, the byte order mark), separators and
// spaces other than the blank, combining marks, variation selectors, private use. A message
// names them by their code point alone, so that what it says can be seen.
bool Invisible(char32_t cp) {
  static constexpr char32_t kRanges[][2] = {
      {0x0000, 0x001F}, {0x007F, 0x009F}, {0x00AD, 0x00AD}, {0x0300, 0x036F}, {0x0483, 0x0489},
      {0x0591, 0x05BD}, {0x0600, 0x0605}, {0x061C, 0x061C}, {0x06DD, 0x06DD}, {0x070F, 0x070F},
      {0x1680, 0x1680}, {0x180B, 0x180E}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x2000, 0x200F},
      {0x2028, 0x202F}, {0x205F, 0x206F}, {0x20D0, 0x20FF}, {0x3000, 0x3000}, {0xE000, 0xF8FF},
      {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}, {0xFFF0, 0xFFFB}, {0xE0000, 0xE0FFF},
      {0xF0000, 0x10FFFF},
  };
  for (const auto& r : kRanges)
    if (cp >= r[0] && cp <= r[1]) return true;
  return false;
}

}  // namespace

std::string CharacterName(char32_t cp, std::string_view utf8) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
  if (Invisible(cp)) return code;
  return "\"" + std::string(utf8) + "\" (" + code + ")";
}

bool Utf8ToCp437(std::string_view utf8, std::string* out, std::string* bad) {
  out->clear();
  // ASCII is itself: a text of it alone (most of a file) is copied at once.
  size_t ascii = 0;
  while (ascii < utf8.size() && static_cast<uint8_t>(utf8[ascii]) < 0x80) ++ascii;
  out->assign(utf8.data(), ascii);
  if (ascii == utf8.size()) return true;
  out->reserve(utf8.size());
  for (size_t at = ascii; at < utf8.size();) {
    if (static_cast<uint8_t>(utf8[at]) < 0x80) {
      out->push_back(utf8[at++]);
      continue;
    }
    platform::Utf8Char c = platform::DecodeUtf8(utf8.substr(at));
    const char32_t cp = c.code_point;
    const size_t length = c.length;
    if (c.status != platform::Utf8Status::kCharacter) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", static_cast<uint8_t>(utf8[at]));
      *bad = "byte " + std::string(hex) + " (not UTF-8)";
      return false;
    }
    uint8_t byte = 0;
    if (!CodePointToCp437(cp, &byte)) {
      *bad = CharacterName(cp, utf8.substr(at, length));
      return false;
    }
    out->push_back(static_cast<char>(byte));
    at += length;
  }
  return true;
}

const ScreenChar& ScreenCharOf(uint8_t byte) {
  // The UTF-8 of each byte's character, made once: a table look-up a byte.
  static const std::array<ScreenChar, 256> table = [] {
    std::array<ScreenChar, 256> t;
    for (size_t b = 0; b < t.size(); ++b) {
      std::string utf8;
      platform::AppendUtf8(platform::Cp437ToUnicode(static_cast<uint8_t>(b)), utf8);
      t[b].length = static_cast<uint8_t>(std::min(utf8.size(), sizeof t[b].bytes));
      std::copy_n(utf8.data(), t[b].length, t[b].bytes);
    }
    return t;
  }();
  return table[byte];
}

void AppendScreenText(std::string_view cp437, std::string* out) {
  for (size_t i = 0; i < cp437.size();) {
    // A run of printable ASCII is itself.
    size_t end = i;
    while (end < cp437.size() && cp437[end] >= 0x20 && cp437[end] < 0x7F) ++end;
    out->append(cp437.data() + i, end - i);
    if (end == cp437.size()) break;
    out->append(ScreenCharOf(static_cast<uint8_t>(cp437[end])).view());
    i = end + 1;
  }
}

std::string ScreenText(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  AppendScreenText(cp437, &out);
  return out;
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) platform::AppendUtf8(ByteToCodePoint(static_cast<uint8_t>(c)), out);
  return out;
}

}  // namespace zantp::tool
