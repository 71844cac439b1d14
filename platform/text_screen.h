// The 80x25 text screen in memory, as text-mode video memory holds it: 2000 cells of a
// character byte (code page 437) and an attribute byte (background * 16 + foreground),
// row after row from the top-left corner, plus the cursor (position, shape, visibility)
// and the border colour. Everything the program shows is drawn here; a back end presents
// it. Positions are 1-based: column 1..80, row 1..25.
#pragma once

#include <array>
#include <cstdint>

namespace zantp::platform {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 7;
  bool operator==(const Cell&) const = default;
};
static_assert(sizeof(Cell) == 2, "a cell is two bytes of screen memory");

class TextScreen {
 public:
  TextScreen();

  // The screen memory: 4000 bytes, cell (c, r) at (r - 1) * 160 + (c - 1) * 2.
  uint8_t* Memory() { return reinterpret_cast<uint8_t*>(cells_.data()); }
  const uint8_t* Memory() const { return reinterpret_cast<const uint8_t*>(cells_.data()); }
  Cell& At(int column, int row) { return cells_[(row - 1) * kColumns + (column - 1)]; }
  const Cell& At(int column, int row) const { return cells_[(row - 1) * kColumns + (column - 1)]; }

  // Writes one character with the attribute at the cursor; the cursor does not move.
  void WriteCharAttr(uint8_t ch, uint8_t attr);
  Cell ReadCell() const { return At(cursor_column_, cursor_row_); }
  // Places the cursor; a position outside the screen is ignored.
  void SetCursor(int column, int row);
  int CursorColumn() const { return cursor_column_; }
  int CursorRow() const { return cursor_row_; }
  // Fills the rectangle (inclusive, clipped to the screen) with blanks in attr.
  void ClearRect(int left, int top, int right, int bottom, uint8_t attr);
  // Copies the rectangle's cells, row after row, to dest / from src.
  void CopyOut(int left, int top, int right, int bottom, Cell* dest) const;
  void CopyIn(int left, int top, int right, int bottom, const Cell* src);

  // Cursor shape as the video BIOS keeps it: start line (bit 5 set = invisible) and end line.
  void SetCursorShape(uint8_t start, uint8_t end) {
    cursor_start_ = start;
    cursor_end_ = end;
    ++generation_;
  }
  uint8_t CursorStart() const { return cursor_start_; }
  uint8_t CursorEnd() const { return cursor_end_; }
  bool CursorVisible() const { return (cursor_start_ & 0x20) == 0; }

  void SetBorder(uint8_t colour) {
    border_ = colour;
    ++generation_;
  }
  uint8_t Border() const { return border_; }

  // Teletype output at the cursor in attr: CR returns to column 1, LF moves down a row,
  // BS moves left, BEL is ignored here; past column 80 the text wraps, and past row
  // `bottom` (25 unless given) rows 1 to `bottom` scroll up one row (the new row blank in
  // attr); the rows below it stay as they are.
  void Teletype(uint8_t ch, uint8_t attr, int bottom = kRows);

  // Bumped by every change of cells, cursor or border, so a back end can skip presenting
  // a screen that has not changed.
  uint64_t Generation() const { return generation_; }

 private:
  void ScrollUp(uint8_t attr, int bottom);
  std::array<Cell, kColumns * kRows> cells_;
  int cursor_column_ = 1, cursor_row_ = 1;
  uint8_t cursor_start_ = 6, cursor_end_ = 7;
  uint8_t border_ = 0;
  uint64_t generation_ = 0;
};

}  // namespace zantp::platform
