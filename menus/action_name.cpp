/*
 * Tells menu references from commands by their prefix.
 */
#include "menus/action_name.h"

namespace zantp::menus {

int16_t menukind(ActionName name) {
  if (name.starts_with("Menu ")) return kMenuRef;
  if (name.starts_with("SubMenu ")) return kSubMenuRef;
  if (name.starts_with("PullDown ")) return kPullDownRef;
  return kNotAMenu;
}

// "Run DIR" gives "DIR" here too, so only menukind can tell whether the result names a menu.
ActionName menuname(ActionName name) {
  size_t blank = name.find(' ');
  return blank == ActionName::npos ? ActionName{} : name.substr(blank + 1);
}

}  // namespace zantp::menus
