// Turns the readable picture of a screen (25 rows of characters in UTF-8 and 25 rows of
// attribute letters with their legend) into a screen file: the BSAVE layout of a 7-byte
// header (0xFD, segment 0xB800, offset 0, length 4000) and 4000 bytes of character and
// attribute cells, characters in code page 437 through the screen's own table. Errors
// name the line of the picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zantp::tools {

inline constexpr size_t kScreenImageSize = 4000;
inline constexpr size_t kScreenFileSize = 7 + kScreenImageSize;

// Parses the picture. On success returns true and fills image (4000 bytes); otherwise
// returns false with error set.
bool ParseScreenPicture(const std::string& text, std::vector<uint8_t>& image, std::string& error);

// The file's bytes: header, then the image.
std::vector<uint8_t> ScreenFileBytes(const std::vector<uint8_t>& image);

}  // namespace zantp::tools
