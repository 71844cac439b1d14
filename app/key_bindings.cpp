/*
 * Holds the start-up bindings as constant data, which BindKeys copies into the two live tables. A
 * lookup scans its table from the front and reports a match through the shared ShellState, where
 * PendingAction takes the action's name. Until a table has been filled, its lookups return 0.
 */
#include "app/key_bindings.h"

#include "platform/key_codes.h"

namespace zantp::app {

namespace key = platform::key;

// The low byte of a code is the key's character, if it has one: Ctrl-S is 0x1F13 with control
// character 0x13, while Alt-A, 0x1E00, has none.
const std::array<KeyBinding, 20> kHotKeys = {{
    {0x1E00, "Add"},          // Alt-A
    {0x1200, "Edit"},         // Alt-E
    {0x1500, "Copy"},         // Alt-Y
    {0x2000, "Delete"},       // Alt-D
    {key::kAltX, commands::kQuitAction},
    {0x3100, "Next"},         // Alt-N
    {0x1900, "Prev"},         // Alt-P
    {0x2500, "Skip"},         // Alt-K
    {0x1400, "Top"},          // Alt-T
    {0x3000, "Bottom"},       // Alt-B
    {0x1700, "SetIndex"},     // Alt-I
    {0x2100, "FastFind"},     // Alt-F
    {0x1F13, "SearchScr"},    // Ctrl-S
    {key::kF10, "Menu SEARCH"},
    {0x1414, "TopSrch"},      // Ctrl-T
    {0x310E, "NextSrch"},     // Ctrl-N
    {0x1910, "PrevSrch"},     // Ctrl-P
    {key::kAltO, "DosShell"},
    {0x4300, "Totals"},       // F9
    {0x4200, "Report"},       // F8
}};

const std::array<KeyBinding, 4> kFormKeys = {{
    {key::kPgUp, "PrevPage"},
    {key::kPgDn, "NextPage"},
    {key::kCtrlPgDn, "Next"},
    {key::kCtrlPgUp, "Prev"},
}};

void BindingTable::Add(KeyCode key, ActionName action) {
  // A binding beyond the capacity is dropped without a sign to the caller.
  if (count >= kCapacity) return;
  bindings[count++] = {key, action};
}

const KeyBinding* BindingTable::Find(KeyCode key) const {
  for (int16_t i = 0; i < count; ++i)
    if (bindings[i].key == key) return &bindings[i];
  return nullptr;
}

uint16_t KeyBindings::FindHotKey(KeyCode key) {
  const KeyBinding* b = HotKeyTable.Find(key);
  if (b == nullptr) return 0;
  shell_.PendingAction = b->action;
  return 1;
}

uint16_t KeyBindings::FindFormKey(KeyCode key) {
  const KeyBinding* b = FormKeyTable.Find(key);
  if (b == nullptr) return 0;
  shell_.PendingAction = b->action;
  shell_.FormKeyUsed = 1;
  return 1;
}

// The tables are not emptied first: a second call would append the same keys again until the
// tables are full.
void KeyBindings::BindKeys() {
  shell_.RootMenuAction = kRootMenuAction;
  shell_.RootMenuName = kRootMenuName;
  for (const KeyBinding& b : kHotKeys) AddHotKey(b.key, b.action);
  for (const KeyBinding& b : kFormKeys) AddFormKey(b.key, b.action);
  shell_.MenuActive = 1;
  shell_.FormKeyUsed = 0;
}

}  // namespace zantp::app
