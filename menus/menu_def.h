// A menu as the program keeps it: the MenuDef filled in once from its fixed definition,
// with the run-time fields (highlighted item, how it was opened, whether it is on the
// screen, the saved screen under it). Texts are views of the definitions' static storage,
// so an item's action can become the pending action without a copy.
//
// Invariants: itemCount <= kMaxItems and only the first itemCount entries of the item
// lists are used; currentItem is -1 or an item index; `image` holds cells only from
// opening to closing, and `shown` is 1 only while the window is drawn on the screen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "menus/action_name.h"
#include "platform/text_screen.h"

namespace zantp::menus {

inline constexpr int kMaxItems = 80;
inline constexpr int kMaxMenuName = 9;

enum MenuType : int16_t { kHorizontal = 0, kVertical = 1, kBar = 2, kPullDown = 3 };

// ShadowType codes, in the order of their names "N", "B", "BR", "R", "TR", "T", "TL", "L",
// "BL"; shadowcode gives -1 for any other name.
enum ShadowType : int16_t {
  kShadowNone = 0, kShadowB, kShadowBR, kShadowR, kShadowTR,
  kShadowT, kShadowTL, kShadowL, kShadowBL,
};
inline constexpr int kShadowTypes = 9;

int16_t shadowcode(std::string_view name);

// The screen under an open window: cells row by row from the top left corner of the saved
// rectangle. Sized for the rectangle before clipping to the screen; empty (no cells) when
// the memory for it could not be had.
struct WindowImage {
  std::unique_ptr<platform::Cell[]> cells;
  size_t size = 0;
  explicit operator bool() const { return cells != nullptr; }
};

struct MenuDef {
  std::string_view name;        // at most 9 characters
  std::string_view hotLetters;  // one per item that has an action, in item order
  std::string_view corners;     // "TT,LL,BB,RR"
  int16_t top = 0, left = 0, bottom = 0, right = 0;
  int16_t currentItem = -1;
  int16_t normalAttr = 0;
  int16_t openedAs = kNotAMenu;  // the MenuRefKind it was last opened with
  int16_t shown = 0;
  int16_t highlightAttr = 0;
  int16_t escAllowed = 1;
  int16_t boxStyle = 0;  // 0..6
  int16_t itemCount = 0;
  int16_t shadowType = kShadowNone;  // 0..8, or -1 for an unknown shadow name
  int16_t menuType = kHorizontal;
  int16_t helpRow = 25;
  int16_t helpAttr = 7;
  int16_t hotAttr = 0;
  std::array<std::string_view, kMaxItems> itemText{};
  std::array<ActionName, kMaxItems> itemAction{};
  std::array<std::string_view, kMaxItems> itemHelp{};
  std::string_view itemColumns;  // two decimal digits per item: column offset from left
  std::string_view hotOffsets;   // two digits per item that has an action: hot letter index
  uint8_t boxAttr = 0;
  WindowImage image;
};

// An item that is shown but can never be highlighted or chosen.
inline bool isnoaction(ActionName action) { return action == kNoAction; }

// Entry n of a text of two-digit decimal numbers ("0114253347"), or -1 when the text has
// no such entry.
int digitpair(std::string_view digits, int n);

// The number of items before item i that have an action: the rank that picks the item's
// hot letter and hot offset.
int actionrank(const MenuDef& menu, int item);

// ---- Definitions -----------------------------------------------------------------------

struct MenuItemDefinition {
  std::string_view text;  // exactly as drawn, blanks included
  ActionName action;
  std::string_view help;  // at most 80 characters
};

struct MenuDefinition {
  std::string_view name, hotLetters, corners;
  int16_t menuType, boxStyle;
  std::string_view shadow;  // a shadow name ("BR")
  std::string_view itemColumns, hotOffsets;
  std::span<const MenuItemDefinition> items;
};

// Fills in a MenuDef from its definition with the colours and flags that every menu of
// the program shares; the run-time fields start afresh (no item highlighted, not shown).
void FillMenuDef(const MenuDefinition& definition, MenuDef& menu);

}  // namespace zantp::menus
