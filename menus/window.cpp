/*
 * Draws menus as windows on the text screen and puts back what they covered. makebuffer allocates
 * the image when a menu is opened, showmenu fills it through saveimage before painting anything,
 * and restoreimage copies it back while the menu still counts as shown. Saving and restoring each
 * derive the rectangle afresh from the menu's edges and shadow type, so neither may change while
 * the window is up. Drawing goes through the console's cursor and current colours, so each helper
 * sets the position and attribute it needs.
 */
#include "menus/window.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

#include "platform/key_codes.h"

namespace zantp::menus {

namespace {

using platform::kColumns;
using platform::kRows;

constexpr uint8_t kShadowAttr = 0x08;  // dark grey on black

// Where the shadow of each ShadowType lies, as offsets from the window's edges T, L, B, R:
// a strip on the row below (+1) or above (-1) the window from column L + stripFrom to
// R + stripTo, and two columns to the right (+1: R+1, R+2) or left (-1: L-2, L-1) of it
// from row T + sideFrom to B + sideTo. The saved rectangle is the window grown to take in
// its shadow.
struct ShadowGeometry {
  // A stripRow or side of 0 means that this shadow has no such part, and its from and to offsets
  // are then not used.
  int stripRow, stripFrom, stripTo;
  int side, sideFrom, sideTo;
};
// The row is picked by shadowType, so the order matters. For BR, a window with L 10, T 5, R 20, B
// 8 gets its strip on row 9, columns 12 to 22, and its side in columns 21 and 22, rows 6 to 8; the
// strip supplies the corner.
constexpr ShadowGeometry kShadows[kShadowTypes] = {
    /* N  */ {0, 0, 0, 0, 0, 0},
    /* B  */ {+1, +2, -2, 0, 0, 0},
    /* BR */ {+1, +2, +2, +1, +1, 0},
    /* R  */ {0, 0, 0, +1, +1, -1},
    /* TR */ {-1, +2, +2, +1, 0, -1},
    /* T  */ {-1, +2, -2, 0, 0, 0},
    /* TL */ {-1, -2, -2, -1, 0, -1},
    /* L  */ {0, 0, 0, -1, +1, -1},
    /* BL */ {+1, -2, -2, -1, +1, 0},
};

// Border characters of code page 437 in the order: top-left, top, top-right, left,
// bottom-right, bottom, bottom-left, right. Style 0 draws nothing.
constexpr uint8_t kBoxStyles[7][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {218, 196, 191, 179, 217, 196, 192, 179},  // single line
    {201, 205, 187, 186, 188, 205, 200, 186},  // double line
    {214, 196, 183, 186, 189, 196, 211, 186},  // double sides, single top and bottom
    {213, 205, 184, 179, 190, 205, 212, 179},  // single sides, double top and bottom
    {219, 223, 219, 219, 219, 220, 219, 219},  // solid block
    {32, 32, 32, 32, 32, 32, 32, 32},          // blank
};
// Indexes a row of kBoxStyles, so the names must stay in the order of its columns.
enum BoxChar { kTopLeft, kTop, kTopRight, kLeft, kBottomRight, kBottom, kBottomLeft, kRight };

// Guards the index into kShadows; SavedRectangle does no check of its own, so its callers test
// this first.
bool KnownShadow(const MenuDef& menu) {
  return menu.shadowType >= 0 && menu.shadowType < kShadowTypes;
}

// The edges are inclusive and count from 1. Clipping can leave right below left, and the size is
// then 0 instead of a negative number.
struct Rectangle {
  int left, top, right, bottom;
  int width() const { return std::max(0, right - left + 1); }
  int height() const { return std::max(0, bottom - top + 1); }
};

Rectangle SavedRectangle(const MenuDef& menu) {
  const ShadowGeometry& g = kShadows[menu.shadowType];
  return Rectangle{menu.left - (g.side < 0 ? 2 : 0), menu.top - (g.stripRow < 0 ? 1 : 0),
                   menu.right + (g.side > 0 ? 2 : 0), menu.bottom + (g.stripRow > 0 ? 1 : 0)};
}

// A window with right edge 79 and a shadow on its right reaches column 81, which is cut to 80.
Rectangle OnScreen(Rectangle r) {
  return Rectangle{std::max(r.left, 1), std::max(r.top, 1), std::min(r.right, kColumns),
                   std::min(r.bottom, kRows)};
}

bool OnScreen(int column, int row) {
  return column >= 1 && column <= kColumns && row >= 1 && row <= kRows;
}

// The low four bits are the foreground and the next three the background, so 0x1F gives 15 on 1;
// the top bit is dropped.
void SetAttr(console::Console& console, int attr) { console.setcolors(attr & 15, (attr >> 4) & 7); }

void ShadeAt(console::Console& console, int column, int row) {
  if (!OnScreen(column, row)) return;
  console.gotoxy(column, row);
  shadecell(console);
}

void WriteCharAt(console::Console& console, int column, int row, uint8_t ch) {
  console.gotoxy(column, row);
  console.writechar(ch);
}

}  // namespace

CellAllocator HeapCellAllocator() {
  return [](size_t cells) { return std::unique_ptr<platform::Cell[]>(new (std::nothrow) platform::Cell[cells]); };
}

// Sized without clipping, so the clipped copy made by saveimage fits wherever the window lies.
size_t imagecells(const MenuDef& menu) {
  if (!KnownShadow(menu)) return 0;
  Rectangle r = SavedRectangle(menu);
  return static_cast<size_t>(r.width()) * static_cast<size_t>(r.height());
}

WindowImage makebuffer(console::Console& console, const MenuDef& menu, const CellAllocator& allocate) {
  if (!KnownShadow(menu)) {
    reporterror(console, "makebuffer():unknown shadowtype");
    return {};
  }
  size_t size = imagecells(menu);
  std::unique_ptr<platform::Cell[]> cells = allocate(size);
  if (!cells) {
    console.showmessage("makebuffer() : no more memory");
    return {};
  }
  return WindowImage{std::move(cells), size};
}

void saveimage(console::Console& console, MenuDef& menu) {
  if (!KnownShadow(menu)) {
    reporterror(console, "saveimage():unknown shadowtype");
    return;
  }
  if (!menu.image) return;
  Rectangle r = OnScreen(SavedRectangle(menu));
  if (r.width() == 0 || r.height() == 0) return;
  assert(static_cast<size_t>(r.width()) * r.height() <= menu.image.size);
  console.screen().CopyOut(r.left, r.top, r.right, r.bottom, menu.image.cells.get());
}

void restoreimage(console::Console& console, MenuDef& menu) {
  if (!KnownShadow(menu)) {
    reporterror(console, "restoreimage():unknown shadowtype");
    return;
  }
  // Until showmenu has run, the image holds no saved screen, so an unshown menu is skipped.
  // Callers therefore clear shown only after this call.
  if (menu.shown != 1 || !menu.image) return;
  Rectangle r = OnScreen(SavedRectangle(menu));
  if (r.width() == 0 || r.height() == 0) return;
  console.screen().CopyIn(r.left, r.top, r.right, r.bottom, menu.image.cells.get());
}

void makeshadow(console::Console& console, const MenuDef& menu) {
  if (!KnownShadow(menu)) {
    reporterror(console, "makeshadow():unknown shadowtype");
    return;
  }
  const ShadowGeometry& g = kShadows[menu.shadowType];
  if (g.stripRow != 0) {
    int row = g.stripRow > 0 ? menu.bottom + 1 : menu.top - 1;
    for (int column = menu.left + g.stripFrom; column <= menu.right + g.stripTo; ++column)
      ShadeAt(console, column, row);
  }
  if (g.side != 0) {
    int first = g.side > 0 ? menu.right + 1 : menu.left - 2;
    for (int row = menu.top + g.sideFrom; row <= menu.bottom + g.sideTo; ++row) {
      ShadeAt(console, first, row);
      ShadeAt(console, first + 1, row);
    }
  }
}

void showmenu(console::Console& console, MenuDef& menu) {
  if (menu.shown == 1) return;
  // The save must come first: makeshadow recolours cells outside the window, and an image taken
  // later would bring the shadow back on restore.
  saveimage(console, menu);
  makeshadow(console, menu);
  console.setclearwindow(menu.left, menu.top, menu.right, menu.bottom);
  SetAttr(console, menu.normalAttr);
  console.clearwindow();
  console.fullclearwindow();
  if (menu.menuType == kVertical || menu.menuType == kPullDown) drawbox(console, menu);
  for (int item = 0; item < menu.itemCount; ++item) drawitem(console, menu, item, ItemMode::kNormal);
  // Set even when there was no image to save into; closemenu and hidemenus recognise a shown menu
  // without an image and redraw the screen.
  menu.shown = 1;
}

void drawbox(console::Console& console, const MenuDef& menu) {
  if (menu.boxStyle < 1 || menu.boxStyle > 6) return;
  const uint8_t* set = kBoxStyles[menu.boxStyle];
  SetAttr(console, menu.boxAttr);
  const int t = menu.top, l = menu.left, b = menu.bottom, r = menu.right;
  WriteCharAt(console, l, t, set[kTopLeft]);
  WriteCharAt(console, r, t, set[kTopRight]);
  WriteCharAt(console, r, b, set[kBottomRight]);
  WriteCharAt(console, l, b, set[kBottomLeft]);
  for (int column = l + 1; column <= r - 1; ++column) {
    WriteCharAt(console, column, t, set[kTop]);
    WriteCharAt(console, column, b, set[kBottom]);
  }
  for (int row = t + 1; row <= b - 1; ++row) {
    WriteCharAt(console, l, row, set[kLeft]);
    WriteCharAt(console, r, row, set[kRight]);
  }
}

// Vertical and pull-down menus keep their top row for the border, so with top 5 item 2 lies on row
// 8; in other menus every item is on row 5. A negative column offset counts as 0.
ScreenPosition itemposition(const MenuDef& menu, int item) {
  int column = menu.left + std::max(0, digitpair(menu.itemColumns, item));
  bool vertical = menu.menuType == kVertical || menu.menuType == kPullDown;
  return ScreenPosition{column, vertical ? menu.top + 1 + item : menu.top};
}

void drawitem(console::Console& console, const MenuDef& menu, int item, ItemMode mode) {
  if (item < 0 || item >= menu.itemCount) return;
  ScreenPosition at = itemposition(menu, item);
  console.gotoxy(at.column, at.row);
  SetAttr(console, mode == ItemMode::kNormal ? menu.normalAttr : menu.highlightAttr);
  writeview(console, menu.itemText[item]);
  // A highlighted item keeps one colour throughout; drawing it again as normal brings the hot
  // letter back.
  if (mode == ItemMode::kNormal) drawhotletter(console, menu, item);
}

void drawhotletter(console::Console& console, const MenuDef& menu, int item) {
  if (item < 0 || item >= menu.itemCount || isnoaction(menu.itemAction[item])) return;
  // The offset is looked up by the item's actionrank, not its index. It counts from the start of
  // the text: offset 3 in an item at column 12 recolours column 15. An offset that is negative or
  // past the text draws nothing.
  int offset = digitpair(menu.hotOffsets, actionrank(menu, item));
  std::string_view text = menu.itemText[item];
  if (offset < 0 || static_cast<size_t>(offset) >= text.size()) return;
  ScreenPosition at = itemposition(menu, item);
  SetAttr(console, menu.hotAttr);
  WriteCharAt(console, at.column + offset, at.row, static_cast<uint8_t>(text[offset]));
}

void shadecell(console::Console& console) {
  platform::Cell cell = console.screen().ReadCell();
  console.screen().WriteCharAttr(cell.ch, kShadowAttr);
}

void reporterror(console::Console& console, const char* message) {
  console.showmessage(message);
  console.flushkeys();
  // A paste can be the key that ends the wait; its text is taken and dropped here so that it does
  // not stay waiting.
  if (console.readkey() == platform::key::kPaste) console.TakePaste();
  console.clearmessage();
}

// A view need not end in a zero byte, so the text is copied and terminated; the buffer has room
// for 80 characters and the terminator.
void writeview(console::Console& console, std::string_view text) {
  char line[kColumns + 1];
  size_t n = std::min<size_t>(text.size(), kColumns);
  std::memcpy(line, text.data(), n);
  line[n] = '\0';
  console.writetext(line);
}

}  // namespace zantp::menus
