// Code page 437, the character set of the PC text screen, and Unicode. Every one of the 256
// bytes has its own code point (0x00 is U+0000, shown as a blank; 0x01..0x1F are the
// symbols the screen shows for them), so the table round-trips all 256 bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zantp::platform {

// The code point the screen shows for a byte.
char32_t Cp437ToUnicode(uint8_t byte);

// The byte for a code point, if code page 437 has it (a few look-alikes are accepted too:
// Greek beta for the sharp s at 0xE1, micro sign and Greek mu at 0xE6, the ohm sign at 0xEA).
std::optional<uint8_t> UnicodeToCp437(char32_t code_point);

}  // namespace zantp::platform
