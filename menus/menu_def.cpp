/*
 * Turns a menu's fixed definition into the MenuDef that the key loops work on. FillMenuDef parses
 * the corners text into numbers, maps the shadow name to its code and adds the shared colours,
 * while the texts stay views of the definition. The column and hot offset texts are kept
 * undecoded: digitpair reads them on demand, by item number for columns and by the rank from
 * actionrank for hot offsets.
 */
#include "menus/menu_def.h"

#include <algorithm>

namespace zantp::menus {

namespace {

// The index is the code, so the order must match ShadowType: "BR" at index 2 is kShadowBR.
constexpr std::string_view kShadowNames[kShadowTypes] = {"N", "B", "BR", "R", "TR",
                                                         "T", "TL", "L", "BL"};

// Colours and flags shared by every menu: white on blue, the highlighted item black on
// light grey, hot letters yellow on blue, the help line light grey on black on row 25.
constexpr int16_t kNormalAttr = 0x1F;
constexpr int16_t kHighlightAttr = 0x70;
constexpr int16_t kHotAttr = 0x1E;
constexpr uint8_t kBoxAttr = 0x1F;
constexpr int16_t kHelpRow = 25;
constexpr int16_t kHelpAttr = 0x07;

// Field k (from 1) of a corners text starts at character 3(k-1) and runs to the next comma.
int16_t CornerField(std::string_view corners, int k) {
  // Relies on two-digit fields: field 4 of "02,15,09,52" starts at character 9 and gives 52. A
  // field past the end gives 0.
  size_t at = static_cast<size_t>(3 * (k - 1));
  int value = 0;
  for (; at < corners.size() && corners[at] >= '0' && corners[at] <= '9'; ++at)
    value = value * 10 + (corners[at] - '0');
  return static_cast<int16_t>(value);
}

}  // namespace

int16_t shadowcode(std::string_view name) {
  for (int16_t code = 0; code < kShadowTypes; ++code)
    if (kShadowNames[code] == name) return code;
  return -1;
}

int digitpair(std::string_view digits, int n) {
  // Both digits must exist: a text of ten characters ends with entry 4, as entry 5 would need
  // index 11.
  if (n < 0 || static_cast<size_t>(2 * n + 1) >= digits.size()) return -1;
  char tens = digits[2 * n], ones = digits[2 * n + 1];
  if (tens < '0' || tens > '9' || ones < '0' || ones > '9') return -1;
  return (tens - '0') * 10 + (ones - '0');
}

int actionrank(const MenuDef& menu, int item) {
  int rank = 0;
  for (int i = 0; i < item; ++i)
    if (!isnoaction(menu.itemAction[i])) ++rank;
  return rank;
}

void FillMenuDef(const MenuDefinition& definition, MenuDef& menu) {
  menu.name = definition.name.substr(0, kMaxMenuName);
  menu.hotLetters = definition.hotLetters;
  menu.corners = definition.corners;
  menu.top = CornerField(definition.corners, 1);
  menu.left = CornerField(definition.corners, 2);
  menu.bottom = CornerField(definition.corners, 3);
  menu.right = CornerField(definition.corners, 4);
  menu.currentItem = -1;
  menu.normalAttr = kNormalAttr;
  menu.openedAs = kNotAMenu;
  menu.shown = 0;
  menu.highlightAttr = kHighlightAttr;
  menu.escAllowed = 1;
  menu.boxStyle = definition.boxStyle;
  // Items past kMaxItems are dropped, which keeps the loop below inside the arrays.
  menu.itemCount = static_cast<int16_t>(std::min<size_t>(definition.items.size(), kMaxItems));
  menu.shadowType = shadowcode(definition.shadow);
  menu.menuType = definition.menuType;
  menu.helpRow = kHelpRow;
  menu.helpAttr = kHelpAttr;
  menu.hotAttr = kHotAttr;
  for (int i = 0; i < menu.itemCount; ++i) {
    menu.itemText[i] = definition.items[i].text;
    menu.itemAction[i] = definition.items[i].action;
    menu.itemHelp[i] = definition.items[i].help;
  }
  menu.itemColumns = definition.itemColumns;
  menu.hotOffsets = definition.hotOffsets;
  menu.boxAttr = kBoxAttr;
  // Frees any saved cells still held, so refilling an open menu would lose the screen under it.
  menu.image = WindowImage{};
}

}  // namespace zantp::menus
