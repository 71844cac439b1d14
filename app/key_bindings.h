// The two tables that bind keys to action names. HotKeyTable is live in form mode: the
// field editor looks every key up in it first. FormKeyTable is what the menus offer a key
// to before their item letters, so that PgUp, PgDn, Ctrl-PgUp and Ctrl-PgDn act while a
// menu has the keyboard. Both are filled once at start-up and only read afterwards.
//
// Invariants: a table holds at most 24 bindings in the order they were added; the first
// binding of a key wins; every ActionName refers to text that lives as long as the
// program, so PendingAction may refer to it.
#pragma once

#include <array>
#include <cstdint>

#include "commands/shell_state.h"
#include "platform/console_device.h"

namespace zantp::app {

using commands::ActionName;
using platform::KeyCode;

struct KeyBinding {
  KeyCode key = 0;
  ActionName action;
};

struct BindingTable {
  static constexpr int16_t kCapacity = 24;
  int16_t count = 0;
  std::array<KeyBinding, kCapacity> bindings{};

  // Appends a binding; a full table stays as it is.
  void Add(KeyCode key, ActionName action);
  // The first binding of key, or nullptr.
  const KeyBinding* Find(KeyCode key) const;
};

// The bindings the program starts with, in binding order.
extern const std::array<KeyBinding, 20> kHotKeys;
extern const std::array<KeyBinding, 4> kFormKeys;
inline constexpr ActionName kRootMenuAction = "Menu MAIN";
inline constexpr ActionName kRootMenuName = "MAIN";

class KeyBindings {
 public:
  explicit KeyBindings(commands::ShellState& shell) : shell_(shell) {}

  BindingTable HotKeyTable;
  BindingTable FormKeyTable;

  void AddHotKey(KeyCode key, ActionName name) { HotKeyTable.Add(key, name); }
  void AddFormKey(KeyCode key, ActionName name) { FormKeyTable.Add(key, name); }
  // On a match PendingAction takes the binding's ActionName and the result is 1; otherwise
  // 0 and PendingAction stays. FindFormKey also sets FormKeyUsed on a match.
  uint16_t FindHotKey(KeyCode key);
  uint16_t FindFormKey(KeyCode key);

  // The binding step of start-up: the root menu's names, both tables in order, menu mode,
  // FormKeyUsed cleared.
  void BindKeys();

 private:
  commands::ShellState& shell_;
};

}  // namespace zantp::app
