/*
 * Checks the menu tables against the rules that the drawing and key code rely on, together with
 * the small functions that decode them. Most tests fill a MenuDef through FillMenuDef, either by
 * name with Built or for each definition in turn, and then compare its texts, offsets and corners
 * with one another. An edit to an item that is not carried over to the layout texts therefore
 * fails here, with the menu's name in the message.
 */
#include "menus/menu_definitions.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "menus/action_name.h"
#include "menus/menu_def.h"

namespace zantp::menus {
namespace {

// An unknown name records a failure but still returns the first menu, because the function must
// return a valid reference and a fatal assertion cannot be used in a function that returns a
// value.
const MenuDefinition& Definition(std::string_view name) {
  for (const MenuDefinition& d : MenuDefinitions())
    if (d.name == name) return d;
  ADD_FAILURE() << "no menu " << name;
  return MenuDefinitions()[0];
}

MenuDef Built(std::string_view name) {
  MenuDef menu;
  FillMenuDef(Definition(name), menu);
  return menu;
}

TEST(MenuReference, KindIsDecidedByTheExactPrefixWithItsBlank) {
  struct Case {
    ActionName name;
    int16_t kind;
    ActionName menu;
  };
  // menuname gives whatever follows the blank even when the word before it is no menu prefix, as
  // "Run DIR" gives "DIR". Only menukind tells whether that is a menu, so it has to be asked as
  // well.
  const Case cases[] = {
      {"Menu MAIN", kMenuRef, "MAIN"},
      {"SubMenu SEARCH", kSubMenuRef, "SEARCH"},
      {"PullDown MAIN00001", kPullDownRef, "MAIN00001"},
      {"MenuMAIN", kNotAMenu, ""},
      {"menu MAIN", kNotAMenu, "MAIN"},
      {"PullDownMAIN00001", kNotAMenu, ""},
      {"Run DIR", kNotAMenu, "DIR"},
      {"Add", kNotAMenu, ""},
      {"", kNotAMenu, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(menukind(c.name), c.kind) << c.name;
    EXPECT_EQ(menuname(c.name), c.menu) << c.name;
  }
}

TEST(ShadowCode, NamesTheNineShadowsAndNothingElse) {
  const char* names[] = {"N", "B", "BR", "R", "TR", "T", "TL", "L", "BL"};
  for (int16_t code = 0; code < 9; ++code) EXPECT_EQ(shadowcode(names[code]), code) << names[code];
  // "br" shows that case counts, "BRR" and "RB" that the whole name must match.
  for (const char* other : {"", "br", "RB", "BRR", "X"}) EXPECT_EQ(shadowcode(other), -1) << other;
}

TEST(MenuTable, HoldsTheSevenMenusOfTheTree) {
  // Joining the names checks their number, spelling and order in one comparison.
  std::string names;
  for (const MenuDefinition& d : MenuDefinitions()) names += std::string(d.name) + " ";
  EXPECT_EQ(names, "MAIN MAIN00001 MAIN00002 MAIN00003 MAIN00004 MAIN00005 SEARCH ");
}

TEST(MenuTable, FillsInCornersColoursAndCodesFromTheDefinition) {
  MenuDef m = Built("MAIN00002");
  EXPECT_EQ(m.name, "MAIN00002");
  EXPECT_EQ(m.corners, "02,15,09,52");
  EXPECT_EQ((std::array{m.top, m.left, m.bottom, m.right}), (std::array<int16_t, 4>{2, 15, 9, 52}));
  EXPECT_EQ(m.currentItem, -1);
  EXPECT_EQ(m.normalAttr, 0x1F);
  EXPECT_EQ(m.highlightAttr, 0x70);
  EXPECT_EQ(m.hotAttr, 0x1E);
  EXPECT_EQ(m.boxAttr, 0x1F);
  EXPECT_EQ(m.helpRow, 25);
  EXPECT_EQ(m.helpAttr, 7);
  EXPECT_EQ(m.escAllowed, 1);
  EXPECT_EQ(m.menuType, kPullDown);
  EXPECT_EQ(m.boxStyle, 1);
  EXPECT_EQ(m.shadowType, kShadowBR);
  EXPECT_EQ(m.itemCount, 6);
  EXPECT_EQ(m.itemAction[4], "Skip");
  EXPECT_EQ(m.shown, 0);
  EXPECT_FALSE(m.image);

  MenuDef bar = Built("MAIN");
  // The bar has no border: its top and bottom are both row 1.
  EXPECT_EQ((std::array{bar.top, bar.left, bar.bottom, bar.right}), (std::array<int16_t, 4>{1, 1, 1, 80}));
  EXPECT_EQ(bar.menuType, kBar);
  EXPECT_EQ(bar.shadowType, kShadowNone);
  EXPECT_EQ(Built("SEARCH").menuType, kVertical);
}

TEST(MenuTable, EachHotLetterIsTheCharacterAtItsOffsetInItsItem) {
  for (const MenuDefinition& d : MenuDefinitions()) {
    MenuDef m;
    FillMenuDef(d, m);
    // Fatal, because the loop below indexes hotLetters by item. One letter per item is right only
    // while every item has an action, which also makes each rank equal to its item number.
    ASSERT_EQ(m.hotLetters.size(), static_cast<size_t>(m.itemCount)) << m.name;
    for (int i = 0; i < m.itemCount; ++i) {
      int offset = digitpair(m.hotOffsets, actionrank(m, i));
      ASSERT_GE(offset, 0) << m.name << " item " << i;
      ASSERT_LT(static_cast<size_t>(offset), m.itemText[i].size()) << m.name << " item " << i;
      // Hot letters are stored in capitals while the item may show a small one. The cast is needed
      // because toupper is undefined for negative char values.
      EXPECT_EQ(std::toupper(static_cast<unsigned char>(m.itemText[i][offset])), m.hotLetters[i])
          << m.name << " item " << i;
    }
  }
  MenuDef navigate = Built("MAIN00002");
  // Entry 4 of "010101010208" is characters 8 and 9, "02", which picks the "k" of " Skip".
  EXPECT_EQ(digitpair(navigate.hotOffsets, 4), 2);
  EXPECT_EQ(navigate.itemText[4][2], 'k');
  EXPECT_EQ(digitpair(navigate.hotOffsets, 5), 8);
  EXPECT_EQ(navigate.itemText[5][8], 'i');
}

TEST(MenuTable, BarItemsStartWhereTheirPullDownsHaveTheirLeftBorder) {
  MenuDef bar = Built("MAIN");
  const int columns[] = {2, 15, 26, 34, 48};
  for (int i = 0; i < bar.itemCount; ++i) {
    // Offsets are added to the menu's left column: 1 + 14 = 15 for " Navigate ", the left border
    // of MAIN00002.
    EXPECT_EQ(bar.left + digitpair(bar.itemColumns, i), columns[i]) << i;
    MenuDef pulldown = Built(menuname(bar.itemAction[i]));
    EXPECT_EQ(menukind(bar.itemAction[i]), kPullDownRef);
    EXPECT_EQ(pulldown.left, columns[i]) << pulldown.name;
    EXPECT_EQ(pulldown.top, 2) << pulldown.name;
  }
}

TEST(MenuTable, VerticalItemsFillTheInsideOfTheirBorderExactly) {
  for (const MenuDefinition& d : MenuDefinitions()) {
    MenuDef m;
    FillMenuDef(d, m);
    // The bar is passed over, since with top and bottom on the same row the formula below would
    // give -1 rows.
    if (m.menuType != kVertical && m.menuType != kPullDown) continue;
    EXPECT_EQ(m.itemCount, m.bottom - m.top - 1) << m.name;
    for (int i = 0; i < m.itemCount; ++i) {
      EXPECT_EQ(digitpair(m.itemColumns, i), 1) << m.name << " item " << i;
      // A shorter text would leave a gap before the right border and a longer one would run over
      // it: MAIN00004 needs 60 - 34 - 1 = 25 characters.
      EXPECT_EQ(static_cast<int>(m.itemText[i].size()), m.right - m.left - 1) << m.name << " item " << i;
    }
  }
}

TEST(MenuTable, KeepsEveryLimitOfTheScreenAndTheFields) {
  for (const MenuDefinition& d : MenuDefinitions()) {
    MenuDef m;
    FillMenuDef(d, m);
    EXPECT_LE(m.name.size(), 9u);
    EXPECT_GE(m.top, 1);
    EXPECT_GE(m.left, 1);
    EXPECT_LE(m.bottom, 25);
    EXPECT_LE(m.right, 80);
    // A misspelled shadow name becomes -1 in FillMenuDef without any other sign, so it is caught
    // here.
    EXPECT_GE(m.shadowType, 0) << m.name;
    for (int i = 0; i < m.itemCount; ++i) EXPECT_LE(m.itemHelp[i].size(), 80u) << m.name << " " << i;
  }
}

}  // namespace
}  // namespace zantp::menus
