// Conversion between UTF-8 (the tool's files and terminal) and code page 437 (the bytes
// kept in the address book's records). Every CP437 byte has a UTF-8 form, so export never
// fails; a character that CP437 lacks is refused on import, never replaced.
#pragma once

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

}  // namespace zantp::tool
