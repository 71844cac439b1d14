/*
 * Checks window drawing, saving and restoring against a screen held in memory. A test paints a
 * pattern whose attributes no window uses, draws menus over it through a console on a test device,
 * and then compares cells, so a cell wrongly changed or wrongly left shows up. Windows come either
 * from bare corners and a shadow name or from the program's own menu definitions. Keys are
 * scripted in the device's `later` list, and reading beyond its end throws, which is how waiting
 * for a key is detected.
 */
#include "menus/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/test_console_device.h"
#include "menus/menu_definitions.h"
#include "menus/test_screen.h"
#include "platform/key_codes.h"

namespace zantp::menus {
namespace {

using testing::CellsOffPattern;
using testing::PaintPattern;
using testing::PatternCell;
using testing::RowText;

// `screen` refers to the console's own screen, so the members must stay in this order: device,
// console, screen.
struct WindowFixture : ::testing::Test {
  platform::TestConsoleDevice device;
  console::Console console{device};
  platform::TextScreen& screen = console.screen();

  WindowFixture() { PaintPattern(screen); }

  // An empty bordered window at the corners with the shadow, its image made.
  MenuDef Window(std::string_view corners, std::string_view shadow, int16_t boxStyle = 1) {
    // Corners read top, left, bottom, right: "03,04,05,09" is rows 3 to 5, columns 4 to 9. There
    // are no items, so only border, blank inside and shadow appear.
    MenuDef menu;
    FillMenuDef(MenuDefinition{"W", "", corners, kVertical, boxStyle, shadow, "", "", {}}, menu);
    // With an unknown shadow makebuffer would report an error and wait for a key, so such a menu
    // is returned without an image.
    if (menu.shadowType >= 0) menu.image = makebuffer(console, menu, HeapCellAllocator());
    return menu;
  }

  // Builds a fresh MenuDef from the program's definition, independent of any Menus object. An
  // unknown name fails the test but still returns an empty menu, so the test runs on.
  MenuDef Named(std::string_view name) {
    for (const MenuDefinition& d : MenuDefinitions()) {
      if (d.name != name) continue;
      MenuDef menu;
      FillMenuDef(d, menu);
      menu.image = makebuffer(console, menu, HeapCellAllocator());
      return menu;
    }
    ADD_FAILURE() << name;
    return {};
  }

  // The region as a picture: '#' window, 's' shadow (keeping its character), '.' a cell as
  // the pattern left it, '?' anything else.
  std::vector<std::string> Picture(int left, int top, int right, int bottom) const {
    std::vector<std::string> rows;
    for (int r = top; r <= bottom; ++r) {
      std::string row;
      for (int c = left; c <= right; ++c) {
        const platform::Cell& cell = screen.At(c, r);
        // The order of the tests is free of clashes because the pattern uses neither 0x1F nor
        // 0x08. A shadow cell whose character changed falls through to '?', so the pictures also
        // prove that shading keeps the text beneath.
        if (cell.attr == 0x1F) row += '#';
        else if (cell.attr == 0x08 && cell.ch == PatternCell(c, r).ch) row += 's';
        else if (cell == PatternCell(c, r)) row += '.';
        else row += '?';
      }
      rows.push_back(row);
    }
    return rows;
  }
};

// One window with the screen region expected after drawing it. The region's corners are columns
// and rows of the screen, while `corners` is in the definition's own order.
struct ShadowCase {
  const char* what;
  const char* shadow;
  const char* corners;
  int left, top, right, bottom;  // the region pictured
  std::vector<std::string> picture;
  // The size before clipping, so a window at the screen's edge has the same count as one in the
  // middle.
  size_t imageCells;
};

// The first nine cases put each ShadowType on the same 6 x 3 window, 18 cells. A strip adds a row
// (6 x 4 = 24), a side adds two columns (8 x 3 = 24), and both together give 8 x 4 = 32. The
// remaining cases move the window to an edge, where the picture loses shadow cells but the count
// stays.
const ShadowCase kShadowCases[] = {
    {"N", "N", "03,04,05,09", 1, 1, 12, 7,
     {"............", "............", "...######...", "...######...", "...######...",
      "............", "............"}, 18},
    {"B", "B", "03,04,05,09", 1, 1, 12, 7,
     {"............", "............", "...######...", "...######...", "...######...",
      ".....ss.....", "............"}, 24},
    {"BR", "BR", "03,04,05,09", 1, 1, 12, 7,
     {"............", "............", "...######...", "...######ss.", "...######ss.",
      ".....ssssss.", "............"}, 32},
    {"R", "R", "03,04,05,09", 1, 1, 12, 7,
     {"............", "............", "...######...", "...######ss.", "...######...",
      "............", "............"}, 24},
    {"TR", "TR", "03,04,05,09", 1, 1, 12, 7,
     {"............", ".....ssssss.", "...######ss.", "...######ss.", "...######...",
      "............", "............"}, 32},
    {"T", "T", "03,04,05,09", 1, 1, 12, 7,
     {"............", ".....ss.....", "...######...", "...######...", "...######...",
      "............", "............"}, 24},
    {"TL", "TL", "03,04,05,09", 1, 1, 12, 7,
     {"............", ".ssssss.....", ".ss######...", ".ss######...", "...######...",
      "............", "............"}, 32},
    {"L", "L", "03,04,05,09", 1, 1, 12, 7,
     {"............", "............", "...######...", ".ss######...", "...######...",
      "............", "............"}, 24},
    {"BL", "BL", "03,04,05,09", 1, 1, 12, 7,
     {"............", "............", "...######...", ".ss######...", ".ss######...",
      ".ssssss.....", "............"}, 32},
    {"BR with right 79 keeps only column 80", "BR", "03,74,05,79", 70, 2, 80, 7,
     {"...........", "....######.", "....######s", "....######s", "......sssss", "..........."}, 32},
    {"BR with bottom 25 has no shadow row", "BR", "23,04,25,09", 1, 21, 12, 25,
     {"............", "............", "...######...", "...######ss.", "...######ss."}, 32},
    {"T with top 1 has no shadow row", "T", "01,04,03,09", 1, 1, 12, 4,
     {"...######...", "...######...", "...######...", "............"}, 24},
    {"TL with top 1 keeps only its side", "TL", "01,04,03,09", 1, 1, 12, 4,
     {".ss######...", ".ss######...", "...######...", "............"}, 32},
    {"TL with left 2 keeps column 1", "TL", "03,02,05,07", 1, 1, 10, 6,
     {"..........", "sssss.....", "s######...", "s######...", ".######...", ".........."}, 32},
    {"L with left 1 has no shadow", "L", "03,01,05,06", 1, 2, 9, 6,
     {".........", "######...", "######...", "######...", "........."}, 24},
    {"BL with left 2 keeps column 1", "BL", "03,02,05,07", 1, 2, 10, 7,
     {"..........", ".######...", "s######...", "s######...", "sssss.....", ".........."}, 32},
    {"BL with left 1 keeps the row on the screen", "BL", "03,01,05,06", 1, 2, 9, 7,
     {".........", "######...", "######...", "######...", "ssss.....", "........."}, 32},
};

TEST_F(WindowFixture, ShadowLiesWhereItsTypeSaysAndStopsAtTheScreensEdges) {
  for (const ShadowCase& c : kShadowCases) {
    // The window of the previous case is still on the screen, so the pattern is painted anew for
    // each case.
    PaintPattern(screen);
    MenuDef menu = Window(c.corners, c.shadow);
    EXPECT_EQ(menu.image.size, c.imageCells) << c.what;
    showmenu(console, menu);
    EXPECT_EQ(Picture(c.left, c.top, c.right, c.bottom), c.picture) << c.what;
  }
}

TEST_F(WindowFixture, RestoringPutsBackEveryCellUnderTheWindowAndItsShadow) {
  for (const ShadowCase& c : kShadowCases) {
    PaintPattern(screen);
    MenuDef menu = Window(c.corners, c.shadow);
    showmenu(console, menu);
    // Makes sure the window did change the screen; otherwise the zero expected after the restore
    // would prove nothing.
    ASSERT_GT(CellsOffPattern(screen), 0) << c.what;
    restoreimage(console, menu);
    EXPECT_EQ(CellsOffPattern(screen), 0) << c.what;
    EXPECT_EQ(menu.shown, 1) << "the caller clears shown";
  }
}

// The upper window's image holds the screen with the lower window on it, so restoring it must give
// exactly the snapshot taken before it was drawn. Only then is the lower one's image, which holds
// the bare pattern, put back. The buffers hold the whole screen, 80 x 25 = 2000 cells.
TEST_F(WindowFixture, StackedWindowsComeOffFromTheTopLeavingTheScreenAsItWas) {
  MenuDef lower = Named("MAIN00003");
  showmenu(console, lower);
  std::vector<platform::Cell> withLower(2000);
  screen.CopyOut(1, 1, 80, 25, withLower.data());
  MenuDef upper = Named("SEARCH");
  showmenu(console, upper);
  restoreimage(console, upper);
  std::vector<platform::Cell> now(2000);
  screen.CopyOut(1, 1, 80, 25, now.data());
  EXPECT_EQ(now, withLower);
  restoreimage(console, lower);
  EXPECT_EQ(CellsOffPattern(screen), 0);
}

TEST_F(WindowFixture, BarFillsRowOneWithItsItemsAndHotLettersAndNoBorder) {
  MenuDef bar = Named("MAIN");
  // One row of 80 columns and nothing more, so this menu has no shadow to save.
  EXPECT_EQ(bar.image.size, 80u);
  showmenu(console, bar);
  EXPECT_EQ(RowText(screen, 1), "  Data entry   Navigate   Query   Maintenance   Exit " + std::string(27, ' '));
  std::string attrs;
  // Turns the row's colours into a string: 'h' for a hot letter, '-' for the normal attribute, '?'
  // for anything else. One comparison then covers the whole row.
  for (int c = 1; c <= 80; ++c) attrs += screen.At(c, 1).attr == 0x1E ? 'h' : screen.At(c, 1).attr == 0x1F ? '-' : '?';
  std::string want(80, '-');
  // Screen columns are 1-based and the string is 0-based, hence c - 1. Column 16, for example, is
  // the N of Navigate.
  for (int c : {3, 16, 27, 35, 49}) want[c - 1] = 'h';
  EXPECT_EQ(attrs, want);
  // All 80 cells count as changed even where a character happens to match, because the pattern
  // never uses the bar's attributes.
  EXPECT_EQ(CellsOffPattern(screen), 80) << "only row 1 changes";
  restoreimage(console, bar);
  EXPECT_EQ(CellsOffPattern(screen), 0);
}

TEST_F(WindowFixture, PullDownHasASingleLineBorderItemsInsideAndHotLettersOverTheirCharacters) {
  MenuDef menu = Named("MAIN00001");  // rows 2..7, columns 2..35
  showmenu(console, menu);
  // Takes column first, then row, like At.
  auto ch = [&](int c, int r) { return screen.At(c, r).ch; };
  EXPECT_EQ(ch(2, 2), 218);
  EXPECT_EQ(ch(35, 2), 191);
  EXPECT_EQ(ch(35, 7), 217);
  EXPECT_EQ(ch(2, 7), 192);
  for (int c = 3; c <= 34; ++c) {
    EXPECT_EQ(ch(c, 2), 196) << c;
    EXPECT_EQ(ch(c, 7), 196) << c;
  }
  // Item i stands on row i + 3, below the border on row 2. The texts are 32 characters wide, so
  // they fill columns 3 to 34 exactly between the two sides.
  for (int r = 3; r <= 6; ++r) {
    EXPECT_EQ(ch(2, r), 179) << r;
    EXPECT_EQ(ch(35, r), 179) << r;
    EXPECT_EQ(RowText(screen, r, 3, 32), std::string(menu.itemText[r - 3])) << r;
  }
  struct Hot {
    int column, row;
    char letter;
  };
  // Items start in column 3, so the 'y' in column 7 has offset 4. The cell to the right of each
  // letter must be back in the normal colour, showing that just one character was recoloured.
  for (Hot h : {Hot{4, 3, 'A'}, Hot{7, 4, 'y'}, Hot{4, 5, 'E'}, Hot{4, 6, 'D'}}) {
    EXPECT_EQ(ch(h.column, h.row), h.letter);
    EXPECT_EQ(screen.At(h.column, h.row).attr, 0x1E) << h.letter;
    EXPECT_EQ(screen.At(h.column + 1, h.row).attr, 0x1F) << h.letter;
  }

  // Highlighting and then drawing as normal is what happens when the highlight leaves an item, so
  // the hot letter must vanish and return.
  drawitem(console, menu, 1, ItemMode::kHighlighted);
  for (int c = 3; c <= 34; ++c) EXPECT_EQ(screen.At(c, 4).attr, 0x70) << "no hot colour when highlighted, column " << c;
  drawitem(console, menu, 1, ItemMode::kNormal);
  EXPECT_EQ(screen.At(7, 4).attr, 0x1E);
  EXPECT_EQ(itemposition(menu, 3).row, 6);
  EXPECT_EQ(itemposition(menu, 3).column, 3);
}

TEST_F(WindowFixture, EachBoxStyleDrawsItsEightCharacters) {
  struct Case {
    int16_t style;
    std::array<uint8_t, 8> chars;  // top-left, top, top-right, left, bottom-right, bottom, bottom-left, right
  };
  const Case cases[] = {
      {0, {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}},
      {1, {218, 196, 191, 179, 217, 196, 192, 179}},
      {2, {201, 205, 187, 186, 188, 205, 200, 186}},
      {3, {214, 196, 183, 186, 189, 196, 211, 186}},
      {4, {213, 205, 184, 179, 190, 205, 212, 179}},
      {5, {219, 223, 219, 219, 219, 220, 219, 219}},
      {6, {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}},
  };
  // The window is four rows high, which leaves two side rows: the left side is sampled on row 4
  // and the right side on row 5. Style 0 expects blanks because the cleared window shows where no
  // border is drawn.
  for (const Case& c : cases) {
    PaintPattern(screen);
    MenuDef menu = Window("03,04,06,09", "N", c.style);
    showmenu(console, menu);
    auto ch = [&](int col, int row) { return screen.At(col, row).ch; };
    // Sampled in the order of `chars`: the four corners are (4,3), (9,3), (9,6) and (4,6), the
    // rest are points on the edges.
    std::array<uint8_t, 8> got = {ch(4, 3), ch(5, 3), ch(9, 3), ch(4, 4), ch(9, 6), ch(8, 6), ch(4, 6), ch(9, 5)};
    EXPECT_EQ(got, c.chars) << "style " << c.style;
  }
}

TEST_F(WindowFixture, ShowingAShownWindowOrRestoringAHiddenOneChangesNothing) {
  MenuDef menu = Named("MAIN00002");
  // The menu has an image but was never shown, so nothing has been saved in it; copying it would
  // damage the pattern.
  restoreimage(console, menu);
  EXPECT_EQ(CellsOffPattern(screen), 0);
  showmenu(console, menu);
  // A marker inside the open window. A second showmenu that drew again would wipe it, and would
  // also save the window's own cells over the screen saved beneath it.
  screen.At(20, 4) = platform::Cell{'x', 0x47};  // something drawn over the open window
  showmenu(console, menu);
  EXPECT_EQ(screen.At(20, 4), (platform::Cell{'x', 0x47}));
}

// Each operation runs twice. With no key available the exception proves that it waits, and leaves
// the message on the screen to be read. With Enter available it must finish, clear the message and
// leave rows 1 to 24 as they were.
TEST_F(WindowFixture, UnknownShadowTypeMakesEachOperationReportItsOwnErrorAndWait) {
  struct Case {
    const char* message;
    void (*operation)(console::Console&, MenuDef&);
  };
  const Case cases[] = {
      {"makebuffer():unknown shadowtype",
       [](console::Console& c, MenuDef& m) { m.image = makebuffer(c, m, HeapCellAllocator()); }},
      {"saveimage():unknown shadowtype", [](console::Console& c, MenuDef& m) { saveimage(c, m); }},
      {"restoreimage():unknown shadowtype", [](console::Console& c, MenuDef& m) { restoreimage(c, m); }},
      {"makeshadow():unknown shadowtype", [](console::Console& c, MenuDef& m) { makeshadow(c, m); }},
  };
  for (const Case& c : cases) {
    PaintPattern(screen);
    MenuDef menu = Window("03,04,05,09", "XY");
    ASSERT_EQ(menu.shadowType, -1);
    // Marked as shown so that restoreimage cannot pass merely because the menu is hidden.
    menu.shown = 1;
    device.later.clear();
    EXPECT_THROW(c.operation(console, menu), platform::KeysExhausted) << c.message << " waits for a key";
    std::string message = c.message;
    // Messages are centred on row 25: 31 characters start at column (80 - 31) / 2 = 24, with
    // integer division.
    EXPECT_EQ(RowText(screen, 25, (80 - static_cast<int>(message.size())) / 2, static_cast<int>(message.size())), message);

    PaintPattern(screen);
    device.later = {platform::key::kEnter};
    c.operation(console, menu);
    EXPECT_FALSE(menu.image);
    EXPECT_EQ(RowText(screen, 25), std::string(80, ' ')) << "the message goes with the key";
    EXPECT_EQ(CellsOffPattern(screen, 24), 0) << c.message;
  }
}

TEST_F(WindowFixture, NoMemoryForAnImageSaysSoWithoutWaitingAndTheWindowIsDrawnWithoutASave) {
  MenuDef menu;
  FillMenuDef(MenuDefinitions()[1], menu);
  // Stands for exhausted memory by always returning an empty pointer.
  CellAllocator none = [](size_t) { return std::unique_ptr<platform::Cell[]>(); };
  menu.image = makebuffer(console, menu, none);
  EXPECT_FALSE(menu.image);
  // No key was read, unlike the unknown-shadow error, which waits; the user hears a beep instead.
  EXPECT_EQ(device.reads, 0);
  EXPECT_EQ(device.beeps, 1);
  EXPECT_EQ(RowText(screen, 25, 25, 29), "makebuffer() : no more memory");

  showmenu(console, menu);
  EXPECT_EQ(menu.shown, 1);
  EXPECT_EQ(screen.At(2, 2).ch, 218);
  // Taken after drawing, so it includes the window and the message on row 25. The restore must
  // leave all of it alone, since without an image there is nothing to copy; the window is still on
  // the screen afterwards.
  std::vector<platform::Cell> drawn(2000);
  screen.CopyOut(1, 1, 80, 25, drawn.data());
  restoreimage(console, menu);
  std::vector<platform::Cell> after(2000);
  screen.CopyOut(1, 1, 80, 25, after.data());
  EXPECT_EQ(after, drawn) << "nothing to put back";
}

}  // namespace
}  // namespace zantp::menus
