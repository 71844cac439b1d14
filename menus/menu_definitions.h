// The seven menus of the program as fixed data: the bar "MAIN" on row 1, its five
// pull-downs "MAIN00001" to "MAIN00005", and the vertical menu "SEARCH". Each reads like
// the menu on the screen: item texts with their blanks, actions and help lines.
#pragma once

#include <span>

#include "menus/menu_def.h"

namespace zantp::menus {

std::span<const MenuDefinition> MenuDefinitions();

}  // namespace zantp::menus
