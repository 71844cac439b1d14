// Conversion between UTF-8 (the tool's files and terminal) and code page 437 (the bytes
// kept in the address book's records). Every CP437 byte has a UTF-8 form, so export never
// fails; a character that CP437 lacks is refused on import, never replaced.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zantp::tool {

// Converts UTF-8 text to CP437 in *out. False when the text is not valid UTF-8 or holds a
// character that CP437 lacks; *bad then names that character: in quotes with its code point
// ("\"€\" (U+20AC)"), by its code point alone when it shows nothing on a terminal ("U+200B"),
// or by its first byte when it is not UTF-8.
bool Utf8ToCp437(std::string_view utf8, std::string* out, std::string* bad);

// Converts CP437 bytes to UTF-8.
std::string Cp437ToUtf8(std::string_view cp437);

// Converts CP437 bytes to the UTF-8 of the characters the screen shows for them: as
// Cp437ToUtf8, but a control byte as its symbol (a line feed as "◙"), for text that shows a
// field on one line.
std::string ScreenText(std::string_view cp437);
void AppendScreenText(std::string_view cp437, std::string* out);

// The UTF-8 of the character the screen shows for a CP437 byte, as ScreenText gives it: the
// first `length` of four bytes, so that a writer may copy all four and move on by length.
struct ScreenChar {
  char bytes[4] = {};
  uint8_t length = 0;
  std::string_view view() const { return {bytes, length}; }
};
const ScreenChar& ScreenCharOf(uint8_t byte);

// The CP437 byte whose file form is code point cp; false when code page 437 has none (a
// look-alike that the screen takes from the keyboard is none: it would come back as another
// character).
bool CodePointToCp437(char32_t cp, uint8_t* byte);

// How messages name a character: in quotes with its code point ("\"€\" (U+20AC)"), or by its
// code point alone when it shows nothing on a terminal ("U+200B"); utf8 is its UTF-8 form.
std::string CharacterName(char32_t cp, std::string_view utf8);

}  // namespace zantp::tool
