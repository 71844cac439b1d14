// UTF-8, as terminals send it and text files hold it: the one decoder and encoder of the
// program. Only well-formed sequences decode (no overlong forms, no surrogates, nothing
// beyond U+10FFFF); a sequence that the bytes end before it is complete is told apart
// from a broken one, so that a stream can wait for the rest.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zantp::platform {

enum class Utf8Status {
  kCharacter,  // `length` bytes make `code_point`
  kCutShort,   // the bytes begin a sequence but end before it is complete
  kInvalid,    // the first byte begins no sequence that the bytes after it complete
};

struct Utf8Char {
  Utf8Status status;
  size_t length = 0;  // kCharacter: the sequence; kCutShort: all the bytes; kInvalid: 1
  char32_t code_point = 0;
};

// Decodes the character at the start of bytes (not empty).
Utf8Char DecodeUtf8(std::string_view bytes);

// Appends the UTF-8 form of a code point (at most U+10FFFF) to out.
void AppendUtf8(char32_t code_point, std::string& out);

}  // namespace zantp::platform
