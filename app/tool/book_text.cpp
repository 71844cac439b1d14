// The mapping is the screen's own table (platform/cp437), so a field exported to a file
// shows the characters the terminal shows for it. The control bytes 0x01..0x1F and 0x7F
// are the exception: a text file keeps them as themselves (a tab stays a tab), not as the
// symbols the screen draws for them. Import takes exactly the characters export writes,
// which makes every byte round-trip and refuses everything else.
#include "app/tool/book_text.h"

#include <cstdint>
#include <cstdio>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace zantp::tool {
namespace {

bool IsControl(uint8_t byte) { return (byte >= 0x01 && byte <= 0x1F) || byte == 0x7F; }

// The code point of one byte as it stands in a file.
char32_t ByteToCodePoint(uint8_t byte) { return IsControl(byte) ? byte : platform::Cp437ToUnicode(byte); }

// The byte whose file form is code point cp, if there is one (look-alikes that the screen
// accepts from the keyboard are not: they would come back out as another character).
bool CodePointToByte(char32_t cp, uint8_t* byte) {
  if (cp < 0x80) {  // ASCII is itself, in the table as in the file
    *byte = static_cast<uint8_t>(cp);
    return true;
  }
  std::optional<uint8_t> b = platform::UnicodeToCp437(cp);
  if (!b || IsControl(*b) || platform::Cp437ToUnicode(*b) != cp) return false;
  *byte = *b;
  return true;
}

}  // namespace

bool Utf8ToCp437(std::string_view utf8, std::string* out, std::string* bad) {
  out->clear();
  out->reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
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
    if (!CodePointToByte(cp, &byte)) {
      *bad = "\"" + std::string(utf8.substr(at, length)) + "\"";
      return false;
    }
    out->push_back(static_cast<char>(byte));
    at += length;
  }
  return true;
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) platform::AppendUtf8(ByteToCodePoint(static_cast<uint8_t>(c)), out);
  return out;
}

}  // namespace zantp::tool
