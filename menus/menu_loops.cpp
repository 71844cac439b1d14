// The key loops of the four menu types, the items they move between, the keys that choose
// without a loop of their own (FormKeyTable keys and hot letters), and the help line.
#include "menus/menus.h"

#include <algorithm>

#include "platform/key_codes.h"

namespace zantp::menus {

namespace key = platform::key;

namespace {

enum class Act { kOther, kPrev, kNext, kFirst, kLast, kChoose, kClose, kHandBack, kHelp };

// What the keys that differ between the menu types do. The others are the same for all:
// Home first item, End last item, Enter choose, Esc close, F1 help on or off, any other key
// to menukey. The quit event closes as Esc does, whether Esc may close the menu or not.
struct LoopStyle {
  Act left, right, up, down;
  bool bar;       // hides the help line after every key, takes the key handed back by a
                  // pull-down, and ends after any other key whether it chose or not
  bool pullDown;  // Esc also hands Esc back to the bar below
};
constexpr LoopStyle kStyles[] = {
    //                Left            Right           Up           Down          bar    pull-down
    /* horizontal */ {Act::kPrev,     Act::kNext,     Act::kOther, Act::kOther,  false, false},
    /* vertical   */ {Act::kOther,    Act::kOther,    Act::kPrev,  Act::kNext,   false, false},
    /* bar        */ {Act::kPrev,     Act::kNext,     Act::kOther, Act::kChoose, true,  false},
    /* pull-down  */ {Act::kHandBack, Act::kHandBack, Act::kPrev,  Act::kNext,   false, true},
};

Act ActFor(KeyCode k, const LoopStyle& style) {
  switch (k) {
    case key::kLeft: return style.left;
    case key::kRight: return style.right;
    case key::kUp: return style.up;
    case key::kDown: return style.down;
    case key::kHome: return Act::kFirst;
    case key::kEnd: return Act::kLast;
    case key::kEnter: return Act::kChoose;
    case key::kEsc:
    case key::kQuit: return Act::kClose;
    case key::kF1: return Act::kHelp;
    default: return Act::kOther;
  }
}

bool Inside(const MenuDef& menu, const platform::MouseEvent& e) {
  return e.column >= menu.left && e.column <= menu.right && e.row >= menu.top && e.row <= menu.bottom;
}

// The item with an action whose text is under the click, or -1.
int ItemAt(const MenuDef& menu, const platform::MouseEvent& e) {
  if (!Inside(menu, e)) return -1;
  for (int item = 0; item < menu.itemCount; ++item) {
    if (isnoaction(menu.itemAction[item])) continue;
    ScreenPosition at = itemposition(menu, item);
    if (e.row == at.row && e.column >= at.column &&
        e.column < at.column + static_cast<int>(menu.itemText[item].size()))
      return item;
  }
  return -1;
}

char FoldCase(uint8_t ch) {
  return static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
}

}  // namespace

void Menus::horizontalloop(MenuDef& menu) { runloop(menu, kHorizontal); }
void Menus::verticalloop(MenuDef& menu) { runloop(menu, kVertical); }
void Menus::barloop(MenuDef& menu) { runloop(menu, kBar); }
void Menus::pulldownloop(MenuDef& menu) { runloop(menu, kPullDown); }

void Menus::runloop(MenuDef& menu, int type) {
  const LoopStyle& style = kStyles[type];
  ActionName& pending = shell_.PendingAction;
  if (style.pullDown) HandBackKey = 0;
  if (style.bar) {
    KeyCode handed = HandBackKey;
    HandBackKey = 0;
    if (handed == key::kEsc) {
      closemenu();
      return;
    }
    if (handed == key::kLeft || handed == key::kRight) {
      // Left or Right in a pull-down: the neighbouring pull-down opens at once.
      move(menu, handed == key::kLeft ? previtem(menu) : nextitem(menu));
      if (menukind(currentaction(menu)) != kNotAMenu) pending = currentaction(menu);
      return;
    }
  }

  selectitem(menu, menu.currentItem);
  showhelp(menu);
  for (;;) {
    KeyCode k = console_.ReadKeyOrClick();
    if (k == key::kMouse) {
      if (menumouse(console_.TakeMouse())) return;
      continue;
    }
    if (style.bar) hidehelp();
    switch (ActFor(k, style)) {
      case Act::kPrev: move(menu, previtem(menu)); break;
      case Act::kNext: move(menu, nextitem(menu)); break;
      case Act::kFirst: move(menu, firstitem(menu)); break;
      case Act::kLast: move(menu, lastitem(menu)); break;
      case Act::kHelp: togglehelp(); break;
      case Act::kChoose:
        hidehelp();
        pending = currentaction(menu);
        return;
      case Act::kClose:
        if (menu.escAllowed != 1 && k != key::kQuit) break;
        hidehelp();
        closemenu();
        pending = {};
        if (style.pullDown) HandBackKey = key::kEsc;
        return;
      case Act::kHandBack:
        hidehelp();
        closemenu();
        HandBackKey = k;
        return;
      case Act::kOther:
        if (k == key::kPaste) {
          console_.TakePaste();  // a paste chooses nothing in a menu
        } else if (menukey(k)) {
          hidehelp();
          return;
        }
        if (style.bar) return;
        break;
    }
  }
}

void Menus::move(MenuDef& menu, int item) {
  selectitem(menu, item);
  showhelp(menu);
}

// ---- Items ---------------------------------------------------------------------------------

void Menus::selectitem(MenuDef& menu, int item) {
  drawitem(console_, menu, menu.currentItem, ItemMode::kNormal);
  hidehelp();
  drawitem(console_, menu, item, ItemMode::kHighlighted);
  menu.currentItem = static_cast<int16_t>(item);
}

int Menus::firstitem(const MenuDef& menu) const {
  for (int i = 0; i < menu.itemCount; ++i)
    if (!isnoaction(menu.itemAction[i])) return i;
  return -1;
}

int Menus::lastitem(const MenuDef& menu) const {
  for (int i = menu.itemCount - 1; i >= 0; --i)
    if (!isnoaction(menu.itemAction[i])) return i;
  return -1;
}

// One item at a time in the direction of step, wrapping at both ends, to the next item
// that has an action; back at the current item when no other has one.
int Menus::stepitem(const MenuDef& menu, int step) const {
  if (menu.currentItem < 0 || menu.itemCount <= 0) return -1;
  int item = menu.currentItem;
  for (int n = 0; n < menu.itemCount; ++n) {
    item = (item + step + menu.itemCount) % menu.itemCount;
    if (!isnoaction(menu.itemAction[item])) return item;
  }
  return menu.currentItem;
}

int Menus::previtem(const MenuDef& menu) const { return stepitem(menu, -1); }
int Menus::nextitem(const MenuDef& menu) const { return stepitem(menu, +1); }

ActionName Menus::currentaction(const MenuDef& menu) const {
  if (menu.currentItem < 0 || menu.currentItem >= menu.itemCount) return kNoAction;
  return menu.itemAction[menu.currentItem];
}

bool Menus::menukey(KeyCode k) {
  if (shell_.FindFormKey && shell_.FindFormKey(k)) return true;
  return hotlettermatch(k);
}

bool Menus::menumouse(const platform::MouseEvent& e) {
  using platform::MouseEvent;
  if (!e.pressed) return false;
  if (e.button == MouseEvent::kWheelUp || e.button == MouseEvent::kWheelDown) {
    for (int i = 0; i <= MenuTop; ++i)
      if (Inside(*MenuStack[i], e)) return false;
    if (!shell_.FindFormWheel || !shell_.FindFormWheel(e)) return false;
    hidehelp();
    return true;
  }
  if (e.button != MouseEvent::kLeft) return false;
  bool closed = false;
  while (MenuTop >= 0 && TopMenu().menuType != kBar && TopMenu().escAllowed == 1 && !Inside(TopMenu(), e)) {
    hidehelp();
    closemenu();
    closed = true;
  }
  // A menu opened alone (F10 in the form) is gone: the menu choice goes back to the form.
  if (MenuTop < 0) return true;
  MenuDef& top = TopMenu();
  int item = ItemAt(top, e);
  if (item < 0 || (closed && top.menuType == kBar && item == top.currentItem)) return closed;
  hidehelp();
  selectitem(top, item);
  shell_.PendingAction = top.itemAction[item];
  return true;
}

// The key's character against the top menu's hot letters, without regard to case: the
// k-th hot letter belongs to the k-th item that has an action.
bool Menus::hotlettermatch(KeyCode k) {
  uint8_t ch = static_cast<uint8_t>(k & 0xFF);
  if (ch == 0 || MenuTop < 0) return false;
  MenuDef& menu = TopMenu();
  size_t rank = 0;
  for (; rank < menu.hotLetters.size(); ++rank)
    if (FoldCase(static_cast<uint8_t>(menu.hotLetters[rank])) == FoldCase(ch)) break;
  if (rank == menu.hotLetters.size()) return false;
  for (int item = 0; item < menu.itemCount; ++item) {
    if (isnoaction(menu.itemAction[item])) continue;
    if (rank-- == 0) {
      selectitem(menu, item);
      shell_.PendingAction = menu.itemAction[item];
      return true;
    }
  }
  return false;
}

// ---- The help line -------------------------------------------------------------------------

void Menus::showhelp(const MenuDef& menu) {
  if (HelpLineOn != 1 || menu.currentItem < 0 || menu.currentItem >= menu.itemCount) return;
  if (menu.helpRow < 1 || menu.helpRow > platform::kRows) return;
  int column = console_.wherex(), row = console_.wherey();
  std::string_view help = menu.itemHelp[menu.currentItem];
  int length = static_cast<int>(std::min<size_t>(help.size(), platform::kColumns));
  HelpLineSave.row = menu.helpRow;
  HelpLineSave.length = static_cast<int16_t>(length);
  if (length > 0)
    console_.screen().CopyOut(1, menu.helpRow, length, menu.helpRow, HelpLineSave.cells.data());
  HelpLineSaved = 1;
  console_.gotoxy(1, menu.helpRow);
  console_.setcolors(menu.helpAttr & 15, (menu.helpAttr >> 4) & 7);
  writeview(console_, help);
  console_.gotoxy(column, row);
}

void Menus::hidehelp() {
  if (HelpLineOn != 1 || HelpLineSaved != 1) return;
  if (HelpLineSave.length > 0)
    console_.screen().CopyIn(1, HelpLineSave.row, HelpLineSave.length, HelpLineSave.row,
                             HelpLineSave.cells.data());
  HelpLineSaved = 0;
}

void Menus::togglehelp() {
  if (HelpLineOn == 1) {
    hidehelp();
    HelpLineOn = 0;
  } else {
    HelpLineOn = 1;
    if (MenuTop >= 0) showhelp(TopMenu());
  }
}

}  // namespace zantp::menus
