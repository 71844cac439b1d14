// Action names: the short texts that name a command ("Add", "Run DIR") or refer to a menu
// ("Menu MAIN", "SubMenu SEARCH", "PullDown MAIN00001"). An ActionName is a view of text
// owned by a menu item or a binding table (static storage, never a temporary); the empty
// view means no action, and comparisons are exact and case-sensitive.
#pragma once

#include <cstdint>
#include <string_view>

namespace zantp::menus {

using ActionName = std::string_view;

inline constexpr ActionName kNoAction = "No_Action";  // an item that is shown but never chosen
inline constexpr ActionName kQuitAction = "Quit";

// How a menu reference stacks its menu: "Menu " closes every open menu first, "SubMenu "
// and "PullDown " open on top (a sub-menu is closed again before a chosen command runs).
enum MenuRefKind : int16_t {
  kNotAMenu = 0,
  kMenuRef = 1,
  kSubMenuRef = 2,
  kPullDownRef = 3,
};

// The MenuRefKind of a name, decided by its prefix (the blank belongs to the prefix).
int16_t menukind(ActionName name);

// The text after the first blank of the name; empty when it has none.
ActionName menuname(ActionName name);

}  // namespace zantp::menus
