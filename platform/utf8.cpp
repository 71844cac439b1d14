/*
 * Converts between code points and UTF-8 bytes by the lead byte's length class. The decoder checks
 * each following byte before using it, while the encoder takes the code point as given.
 */
#include "platform/utf8.h"

#include <cstdint>

namespace zantp::platform {

Utf8Char DecodeUtf8(std::string_view bytes) {
  const auto lead = static_cast<uint8_t>(bytes[0]);
  if (lead < 0x80) return {Utf8Status::kCharacter, 1, lead};
  // Leads with length 0 are the continuation bytes 80..BF, C0 and C1 (overlong forms) and F5..FF
  // (beyond U+10FFFF).
  size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (length == 0) return {Utf8Status::kInvalid, 1};
  // Keeps the lead's payload bits, then adds six per byte: E2 82 AC gives 2, 0x82, 0x20AC.
  char32_t cp = lead & (0xFF >> (length + 1));
  for (size_t k = 1; k < length; ++k) {
    // Reached only when the earlier bytes fit, so a broken start is never reported as cut short.
    if (k >= bytes.size()) return {Utf8Status::kCutShort, bytes.size()};
    const auto c = static_cast<uint8_t>(bytes[k]);
    // The second byte's range rules out overlong forms (E0, F0), surrogates (ED) and code
    // points beyond U+10FFFF (F4).
    uint8_t lo = 0x80, hi = 0xBF;
    if (k == 1 && lead == 0xE0) lo = 0xA0;
    if (k == 1 && lead == 0xED) hi = 0x9F;
    if (k == 1 && lead == 0xF0) lo = 0x90;
    if (k == 1 && lead == 0xF4) hi = 0x8F;
    if (c < lo || c > hi) return {Utf8Status::kInvalid, 1};
    cp = cp << 6 | (c & 0x3F);
  }
  return {Utf8Status::kCharacter, length, cp};
}

void AppendUtf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace zantp::platform
