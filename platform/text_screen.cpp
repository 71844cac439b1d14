/*
 * Keeps a text screen as an array of cells, drawn at a cursor or by rectangles. Drawing bumps the
 * generation even when the cells end up the same, but a refused cursor position does not. ScrollUp
 * leaves that bump to Teletype, its caller.
 */
#include "platform/text_screen.h"

#include <algorithm>
#include <cstring>

namespace zantp::platform {

TextScreen::TextScreen() { cells_.fill(Cell{' ', 7}); }

void TextScreen::WriteCharAttr(uint8_t ch, uint8_t attr) {
  At(cursor_column_, cursor_row_) = Cell{ch, attr};
  ++generation_;
}

void TextScreen::SetCursor(int column, int row) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  cursor_column_ = column;
  cursor_row_ = row;
  ++generation_;
}

void TextScreen::ClearRect(int left, int top, int right, int bottom, uint8_t attr) {
  left = std::max(left, 1);
  top = std::max(top, 1);
  right = std::min(right, kColumns);
  bottom = std::min(bottom, kRows);
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) At(c, r) = Cell{' ', attr};
  ++generation_;
}

// Nothing is clipped here: the rectangle must lie on the screen, and dest must hold width times
// height cells.
void TextScreen::CopyOut(int left, int top, int right, int bottom, Cell* dest) const {
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) *dest++ = At(c, r);
}

void TextScreen::CopyIn(int left, int top, int right, int bottom, const Cell* src) {
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) At(c, r) = *src++;
  ++generation_;
}

void TextScreen::ScrollUp(uint8_t attr, int bottom) {
  // The source and target rows overlap, hence memmove. With bottom 25, 24 rows (3840 bytes) move;
  // with bottom 1, none.
  std::memmove(&cells_[0], &cells_[kColumns], sizeof(Cell) * kColumns * static_cast<size_t>(bottom - 1));
  for (int c = 1; c <= kColumns; ++c) At(c, bottom) = Cell{' ', attr};
}

void TextScreen::Teletype(uint8_t ch, uint8_t attr, int bottom) {
  bottom = std::clamp(bottom, 1, kRows);
  switch (ch) {
    case '\r':
      cursor_column_ = 1;
      break;
    case '\n':
      if (cursor_row_ >= bottom) ScrollUp(attr, bottom);
      else ++cursor_row_;
      break;
    case '\b':
      if (cursor_column_ > 1) --cursor_column_;
      break;
    case 7:
      break;
    default:
      At(cursor_column_, cursor_row_) = Cell{ch, attr};
      // Wraps as soon as column 80 is written: at column 80 of row 25, with bottom 25, the rows
      // scroll and the cursor lands on column 1 of row 25.
      if (++cursor_column_ > kColumns) {
        cursor_column_ = 1;
        if (cursor_row_ >= bottom) ScrollUp(attr, bottom);
        else ++cursor_row_;
      }
  }
  ++generation_;
}

}  // namespace zantp::platform
