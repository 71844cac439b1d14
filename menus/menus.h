// The menu choice: the stack of open menus (the bar, a pull-down, a sub-menu), the key
// loop of the top menu, the help line of the highlighted item, and the exit question. One
// Menus object exists for the run; it owns the MenuDef table and the menus' own state.
// What it reads and writes of the shell's state, and what it needs from outside, it is
// given as a MenuShell.
//
// How the shell uses it, once per pass of its main loop: call menuchoice(). On return
// PendingAction holds the chosen ActionName ("Quit" included), or is empty with MenuActive
// 0 when the menus were left for an open edit. A chosen command finds the menus taken off
// the screen but still open; the next menuchoice draws them again over whatever the
// command left, with the same items highlighted.
//
// The mouse, in every loop: a left click on an item of the top menu chooses it as its
// letter does (on the bar: opens its pull-down); a click outside the menus above the bar
// closes them down to the menu it lands on, and then acts on that menu's item if it hits
// one (a click on the bar item whose pull-down was open only closes it); a click on a
// border or a blank leaves everything as it was. The wheel outside every open menu is
// offered to the shell (FindFormWheel) as a FormKeyTable key is.
//
// Invariants: MenuStack holds at most kMaxOpenMenus entries, each a slot of MenuTable
// that owns its WindowImage from openmenu to closemenu; HelpLineSaved is 1 only while
// HelpLineSave holds the cells under a help line that is on the screen.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "console/console.h"
#include "menus/action_name.h"
#include "menus/menu_def.h"
#include "menus/window.h"

namespace zantp::menus {

using platform::KeyCode;

// The answer field of a yes/no question: edits value (0 no, 1 yes) in one position at
// (row, column) with editing on, black on light grey, and leaves its ending key in the
// console's LastKey. The shell passes the console's editlogical; it must end on the quit
// event as on Esc.
using YesNoField = std::function<void(uint16_t& value, int row, int column)>;

// The shell's state and services that the menu choice uses. The references must outlive
// the Menus object.
struct MenuShell {
  ActionName& PendingAction;
  uint16_t& MenuActive;   // 1: the menus have the keyboard; 0: the record form is edited
  uint16_t& FormEditing;  // an Add, Copy or Edit is open
  uint16_t& FormKeyUsed;  // set by FindFormKey; read and cleared by the menu choice
  const ActionName& RootMenuAction;  // "Menu MAIN": opened whenever no menu is open
  const ActionName& RootMenuName;    // "MAIN"
  // Looks the key up in FormKeyTable: on a match sets PendingAction to the binding's
  // ActionName and FormKeyUsed to 1, and returns true.
  std::function<bool(KeyCode)> FindFormKey;
  // Asks the exit question's answer.
  YesNoField editlogical;
  // Draws the whole screen as it stands without menus (the record form and its record).
  // Used to take a window down when its screen could not be saved.
  std::function<void()> RedrawScreen;
  // The wheel turned over the screen outside the menus: as FindFormKey, with the key that
  // the wheel stands for; may be empty (the wheel does nothing).
  std::function<bool(const platform::MouseEvent&)> FindFormWheel = {};
};

inline constexpr int kMaxOpenMenus = 20;
inline constexpr int kMenuSlots = 20;
inline constexpr char kExitQuestion[] = "Exit program? (Y/N): ";

class Menus {
 public:
  // allocate gives the memory of each open menu's WindowImage; tests pass one that fails.
  Menus(console::Console& console, MenuShell shell, CellAllocator allocate = HeapCellAllocator());
  Menus(const Menus&) = delete;
  Menus& operator=(const Menus&) = delete;

  void menuchoice();

  // ---- Opening and closing -------------------------------------------------------------
  // Opens the menu that the reference names (at most 9 characters of it), filling its
  // MenuDef in on first use; a name that is no menu's opens nothing.
  void buildmenu(ActionName action);
  // Stacks the menu as its reference says ("Menu " closes every open menu first) and gives
  // it its image; a name that is no menu reference, or a full stack, opens nothing.
  void openmenu(ActionName action, MenuDef& menu);
  // Takes the top menu off the screen, frees its image and pops it.
  void closemenu();
  // Draws every open menu that is not on the screen, from the bottom up.
  void showmenus();
  enum class HideMode { kKeepSubMenus, kCloseSubMenus };
  // Takes every open menu off the screen; they stay open. kCloseSubMenus first closes the
  // menus on top that were opened as "SubMenu ".
  void hidemenus(HideMode mode);

  // ---- Key loops of the four MenuTypes, each on the top menu ---------------------------
  void horizontalloop(MenuDef& menu);
  void verticalloop(MenuDef& menu);
  void barloop(MenuDef& menu);
  void pulldownloop(MenuDef& menu);

  // ---- Items ---------------------------------------------------------------------------
  void selectitem(MenuDef& menu, int item);
  int firstitem(const MenuDef& menu) const;
  int lastitem(const MenuDef& menu) const;
  int previtem(const MenuDef& menu) const;
  int nextitem(const MenuDef& menu) const;
  ActionName currentaction(const MenuDef& menu) const;
  // A key that no loop handles: a FormKeyTable key, or a hot letter of the top menu.
  // True when it chose something (PendingAction is then set).
  bool menukey(KeyCode key);
  // A mouse report in the loop of the top menu (see above); true when it ends the loop
  // (something chosen or a menu closed).
  bool menumouse(const platform::MouseEvent& event);

  // ---- The help line -------------------------------------------------------------------
  void showhelp(const MenuDef& menu);
  void hidehelp();
  void togglehelp();

  // ---- Queries -------------------------------------------------------------------------
  int OpenMenuCount() const { return MenuTop + 1; }
  // Entry i of the stack (0 is the bottom); nullptr beyond the top.
  const MenuDef* OpenMenu(int i) const { return i >= 0 && i <= MenuTop ? MenuStack[i] : nullptr; }
  // The built MenuDef of that name, or nullptr when it has not been built yet.
  const MenuDef* BuiltMenu(std::string_view name) const;

  // ---- State ---------------------------------------------------------------------------
  std::array<MenuDef, kMenuSlots> MenuTable;  // slot i holds definition i
  std::array<bool, kMenuSlots> NotBuilt;      // a definition's MenuDef is still to be filled
  std::array<MenuDef*, kMaxOpenMenus> MenuStack{};
  int MenuTop = -1;  // index of the top of MenuStack; -1 when no menu is open
  ActionName LastClosedMenuName;
  KeyCode HandBackKey = 0;  // Left, Right or Esc handed from a pull-down to the bar below
  uint16_t HelpLineOn = 1;
  uint16_t HelpLineSaved = 0;
  struct HelpLineCells {
    int16_t row = 0, length = 0;
    std::array<platform::Cell, platform::kColumns> cells{};
  } HelpLineSave;

 private:
  void runloop(MenuDef& menu, int type);
  void move(MenuDef& menu, int item);
  bool hotlettermatch(KeyCode key);
  int stepitem(const MenuDef& menu, int step) const;
  MenuDef& TopMenu() { return *MenuStack[MenuTop]; }
  void askexit();
  void RedrawUnderMenus();

  console::Console& console_;
  MenuShell shell_;
  CellAllocator allocate_;
};

}  // namespace zantp::menus
