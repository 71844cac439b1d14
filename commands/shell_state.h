// The application shell's state: which mode the program is in, what the record form is
// used for, and the action the main loop runs next. One ShellState exists for the run,
// owned by the shell (app/); commands and the record editing loop change it, the menus
// and the field editor see the parts they need through references.
//
// Invariants: PendingAction is empty (no action) or refers to text that lives as long as
// the program (a binding table's or a menu item's ActionName), never to a temporary;
// MenuActive and FormEditing hold 0 or 1; EditMode is 0 (none), 1 add, 2 edit or 3 copy.
#pragma once

#include <cstdint>
#include <string>

#include "menus/action_name.h"

namespace zantp::commands {

using menus::ActionName;
using menus::kQuitAction;

inline constexpr int16_t kModeNone = 0;
inline constexpr int16_t kModeAdd = 1;
inline constexpr int16_t kModeEdit = 2;
inline constexpr int16_t kModeCopy = 3;

struct ShellState {
  ActionName PendingAction;
  uint16_t MenuActive = 1;
  uint16_t FormEditing = 0;
  int16_t EditMode = kModeNone;
  uint16_t FormKeyUsed = 0;
  ActionName RootMenuAction;
  ActionName RootMenuName;
  // Set by the "Continue editing" answer: the next pass keeps what was typed, in Add mode
  // too, instead of starting from a blank form.
  bool KeepTyped = false;
  // Why the book is open for reading only (it could not be opened for writing), or empty:
  // every command that would change it is refused with this cause.
  std::string ReadOnlyWhy;
};

}  // namespace zantp::commands
