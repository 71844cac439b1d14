// The menu choice and the stack of open menus.
#include "menus/menus.h"

#include <cassert>

#include "menus/menu_definitions.h"

namespace zantp::menus {

Menus::Menus(console::Console& console, MenuShell shell, CellAllocator allocate)
    : console_(console), shell_(std::move(shell)), allocate_(std::move(allocate)) {
  NotBuilt.fill(true);
}

void Menus::menuchoice() {
  ActionName& pending = shell_.PendingAction;
  if (shell_.MenuActive == 0 && menukind(pending) == kNotAMenu) return;
  HelpLineSaved = 0;
  if (!pending.empty()) {
    // A menu reference made while the record form was edited (F10).
    buildmenu(pending);
    pending = {};
    shell_.MenuActive = 1;
  }
  console_.hidecursor();
  console_.clearmessageline();

  while (pending.empty()) {
    if (MenuTop < 0) buildmenu(shell_.RootMenuAction);
    if (MenuTop < 0) {
      assert(!"the root menu action names no menu");
      return;
    }
    showmenus();
    MenuDef& top = TopMenu();
    switch (top.menuType) {
      case kHorizontal: horizontalloop(top); break;
      case kVertical: verticalloop(top); break;
      case kBar: barloop(top); break;
      case kPullDown: pulldownloop(top); break;
      default:
        reporterror(console_, "menuchoice():unknown menu type");
        closemenu();  // a menu that cannot run must not be run again and again
    }

    if (MenuTop < 0) {
      if (shell_.FormEditing == 1) {
        shell_.MenuActive = 0;  // back to the open edit
        return;
      }
      if (LastClosedMenuName == shell_.RootMenuName) askexit();
    } else if (!pending.empty()) {
      if (menukind(pending) != kNotAMenu) {
        buildmenu(pending);
        pending = {};
      } else if (pending == "Add" || pending == "Copy" || pending == "Edit") {
        while (MenuTop >= 0) closemenu();
      } else {
        if (shell_.FormKeyUsed == 1) {
          hidemenus(HideMode::kKeepSubMenus);
          shell_.FormKeyUsed = 0;
        } else {
          hidemenus(HideMode::kCloseSubMenus);
        }
        if (MenuTop < 0 && shell_.FormEditing == 1) shell_.MenuActive = 0;
      }
    }
  }
}

// Once the quit event has come the answer is yes without asking: the way out is quick and
// never comes back to a question.
void Menus::askexit() {
  uint16_t answer = 0;
  if (!console_.QuitPending()) {
    console_.beginquestion(kExitQuestion);
    shell_.editlogical(answer, console_.wherey(), console_.wherex());
    console_.hidecursor();
    console_.endquestion(true);
  }
  if (answer != 0 || console_.QuitPending()) {
    shell_.PendingAction = kQuitAction;
    shell_.MenuActive = 0;
  }
}

void Menus::buildmenu(ActionName action) {
  ActionName name = menuname(action).substr(0, kMaxMenuName);
  std::span<const MenuDefinition> definitions = MenuDefinitions();
  assert(definitions.size() <= MenuTable.size());
  for (size_t i = 0; i < definitions.size(); ++i) {
    if (definitions[i].name != name) continue;
    if (NotBuilt[i]) {
      FillMenuDef(definitions[i], MenuTable[i]);
      NotBuilt[i] = false;
    }
    openmenu(action, MenuTable[i]);
    return;
  }
}

const MenuDef* Menus::BuiltMenu(std::string_view name) const {
  std::span<const MenuDefinition> definitions = MenuDefinitions();
  for (size_t i = 0; i < definitions.size(); ++i)
    if (definitions[i].name == name) return NotBuilt[i] ? nullptr : &MenuTable[i];
  return nullptr;
}

void Menus::openmenu(ActionName action, MenuDef& menu) {
  int16_t kind = menukind(action);
  if (kind == kNotAMenu) return;
  if (kind == kMenuRef)
    while (MenuTop >= 0) closemenu();
  if (MenuTop + 1 >= kMaxOpenMenus) return;
  MenuStack[++MenuTop] = &menu;
  menu.openedAs = kind;
  if (menu.currentItem == -1) menu.currentItem = static_cast<int16_t>(firstitem(menu));
  menu.shown = 0;
  menu.image = makebuffer(console_, menu, allocate_);
}

void Menus::closemenu() {
  if (MenuTop < 0) return;
  MenuDef& top = TopMenu();
  bool unsaved = top.shown == 1 && !top.image;
  restoreimage(console_, top);
  top.image = WindowImage{};
  top.shown = 0;
  LastClosedMenuName = top.name;
  MenuStack[MenuTop--] = nullptr;
  if (unsaved) RedrawUnderMenus();
}

// A menu under the top one shows its highlighted item too: the item that led to the menus
// above it. (The top menu's loop highlights its own.)
void Menus::showmenus() {
  for (int i = 0; i <= MenuTop; ++i) {
    MenuDef& menu = *MenuStack[i];
    if (menu.shown == 1) continue;
    showmenu(console_, menu);
    drawitem(console_, menu, menu.currentItem, ItemMode::kHighlighted);
  }
}

void Menus::hidemenus(HideMode mode) {
  if (mode == HideMode::kCloseSubMenus)
    while (MenuTop >= 0 && TopMenu().openedAs == kSubMenuRef) closemenu();
  for (int i = MenuTop; i >= 0; --i) {
    if (MenuStack[i]->shown == 1 && !MenuStack[i]->image) {
      RedrawUnderMenus();
      return;
    }
  }
  for (int i = MenuTop; i >= 0; --i) {
    MenuDef& menu = *MenuStack[i];
    if (menu.shown != 1) continue;
    restoreimage(console_, menu);
    menu.shown = 0;
  }
}

// A window without a saved image comes off by drawing the screen again without any menu;
// the menus still open are then drawn afresh (saving the new screen under them) by the
// next showmenus.
void Menus::RedrawUnderMenus() {
  for (int i = 0; i <= MenuTop; ++i) MenuStack[i]->shown = 0;
  if (shell_.RedrawScreen) shell_.RedrawScreen();
}

}  // namespace zantp::menus
