// For the menus' tests: a screen painted with a pattern in which every cell differs from
// its neighbours, so that any cell a window leaves changed shows, and the text of a row.
#pragma once

#include <string>

#include "platform/text_screen.h"

namespace zantp::menus::testing {

// Attributes that no window uses (windows are 0x1F, 0x1E and 0x70, shadows 0x08).
inline platform::Cell PatternCell(int column, int row) {
  static constexpr uint8_t kAttrs[] = {0x07, 0x4F, 0x0E, 0x32};
  return platform::Cell{static_cast<uint8_t>('A' + (column * 7 + row * 3) % 26),
                        kAttrs[(column + row) % 4]};
}

// The pattern on rows 1 to last_row; the rows below it blank in light grey on black.
inline void PaintPattern(platform::TextScreen& screen, int last_row = platform::kRows) {
  for (int r = 1; r <= platform::kRows; ++r)
    for (int c = 1; c <= platform::kColumns; ++c)
      screen.At(c, r) = r <= last_row ? PatternCell(c, r) : platform::Cell{' ', 0x07};
}

// The number of cells that differ from what PaintPattern(last_row) put there.
inline int CellsOffPattern(const platform::TextScreen& screen, int last_row = platform::kRows) {
  int off = 0;
  for (int r = 1; r <= platform::kRows; ++r)
    for (int c = 1; c <= platform::kColumns; ++c) {
      platform::Cell want = r <= last_row ? PatternCell(c, r) : platform::Cell{' ', 0x07};
      if (!(screen.At(c, r) == want)) ++off;
    }
  return off;
}

// The number of cells of rows from..to that differ from the pattern.
inline int CellsOffPatternInRows(const platform::TextScreen& screen, int from, int to) {
  int off = 0;
  for (int r = from; r <= to; ++r)
    for (int c = 1; c <= platform::kColumns; ++c)
      if (!(screen.At(c, r) == PatternCell(c, r))) ++off;
  return off;
}

inline std::string RowText(const platform::TextScreen& screen, int row, int from = 1,
                           int count = platform::kColumns) {
  std::string text;
  for (int c = from; c < from + count && c <= platform::kColumns; ++c)
    text += static_cast<char>(screen.At(c, row).ch);
  return text;
}

}  // namespace zantp::menus::testing
