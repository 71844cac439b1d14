// Text in a named character set (as a vCard 2.1 property's CHARSET names it) converted to
// UTF-8 through ICU's converters, which know the usual names and aliases ("ISO-8859-1",
// "windows-1252", "Shift_JIS" ...). Bytes that are not text in that set are refused, never
// replaced.
#pragma once

#include <string>
#include <string_view>

namespace zantp::tool {

// True for the names under which UTF-8 (or its subset ASCII) goes: nothing to convert.
bool IsUtf8Charset(std::string_view charset);

// False with *why ("the character set \"X\" is not known", "byte 0x81 is not text in
// windows-1252") when the set is unknown or the bytes are not text in it.
bool CharsetToUtf8(std::string_view bytes, std::string_view charset, std::string* utf8, std::string* why);

}  // namespace zantp::tool
