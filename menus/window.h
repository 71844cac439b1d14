// Windows: a menu drawn as a rectangle of the 80x25 screen in its colour, with a border
// from the code page's box characters, a shadow beside it and its items inside. Before a
// window is drawn the cells that it and its shadow cover are saved in the menu's
// WindowImage, and they are put back when it is taken down, so that windows stack over
// the form and over each other and come off in any order from the top.
//
// Contract: nothing here reads or writes a missing image. A menu whose image could not be
// had is drawn without a save, and restoreimage leaves it alone (the menu choice takes it
// down by redrawing the screen). A ShadowType outside 0..8 makes makebuffer, saveimage,
// restoreimage and makeshadow report "<operation>():unknown shadowtype" and do nothing.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

#include "console/console.h"
#include "menus/menu_def.h"

namespace zantp::menus {

// Gives a buffer of the given number of cells, or nullptr when memory is exhausted.
using CellAllocator = std::function<std::unique_ptr<platform::Cell[]>(size_t cells)>;
CellAllocator HeapCellAllocator();

enum class ItemMode { kNormal, kHighlighted };

struct ScreenPosition {
  int column, row;
};

// The cells that the menu's WindowImage holds: its saved rectangle before clipping to the
// screen (0 for an unknown ShadowType).
size_t imagecells(const MenuDef& menu);

// A WindowImage of imagecells for the menu. On an unknown ShadowType it reports the error
// and gives none; when memory is exhausted it shows "makebuffer() : no more memory"
// without waiting and gives none.
WindowImage makebuffer(console::Console& console, const MenuDef& menu, const CellAllocator& allocate);
// Copies the saved rectangle (clipped to the screen) from the screen into the image.
void saveimage(console::Console& console, MenuDef& menu);
// Puts the saved rectangle back when the menu is shown and has an image; `shown` stays.
void restoreimage(console::Console& console, MenuDef& menu);
// Repaints the shadow cells that lie on the screen in attribute 8.
void makeshadow(console::Console& console, const MenuDef& menu);
// Saves the screen under the window, draws shadow, window, border and items, sets `shown`;
// does nothing when the window is already shown.
void showmenu(console::Console& console, MenuDef& menu);
void drawbox(console::Console& console, const MenuDef& menu);
// Draws one item (index -1 draws nothing); a normal item gets its hot letter in hotAttr.
void drawitem(console::Console& console, const MenuDef& menu, int item, ItemMode mode);
ScreenPosition itemposition(const MenuDef& menu, int item);
void drawhotletter(console::Console& console, const MenuDef& menu, int item);
// Repaints the cell under the cursor with its own character in attribute 8.
void shadecell(console::Console& console);
// Shows the message, waits for any key, then clears the message.
void reporterror(console::Console& console, const char* message);

// writetext for a view: at most one row of it.
void writeview(console::Console& console, std::string_view text);

}  // namespace zantp::menus
