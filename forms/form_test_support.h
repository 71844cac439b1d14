// Helpers for the tests of the forms and what is built on them: a record buffer with
// named fields, keys from text, and the text of a row of the screen. Test code only.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>

#include "console/console.h"
#include "platform/key_codes.h"

namespace zantp::forms::testing {

// The KeyCode of a printable character as a US keyboard gives it.
inline platform::KeyCode CharKey(char c) {
  return static_cast<platform::KeyCode>((platform::key::ScanCodeOf(c) << 8) | static_cast<uint8_t>(c));
}

// Appends the keys of text to a script of keys.
inline void TypeText(std::deque<platform::KeyCode>& keys, std::string_view text) {
  for (char c : text) keys.push_back(CharKey(c));
}

// The characters of a row from column `from` for `count` cells.
inline std::string RowText(const console::Console& console, int row, int from = 1, int count = 80) {
  std::string text;
  for (int c = from; c < from + count; ++c) text += static_cast<char>(console.screen().At(c, row).ch);
  return text;
}

// The characters of a row with the trailing blanks cut.
inline std::string RowTrimmed(const console::Console& console, int row) {
  std::string text = RowText(console, row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace zantp::forms::testing
