// What the field editor asks of the program around it about keys that are not the field's:
// the hot keys. The editor knows neither the shell's key table nor the form's state; the
// shell (HotKeyTable, MenuActive, PendingAction) and the record form (FormDone, EditPass)
// implement this, and a field editor without it treats no key as a hot key.
#pragma once

#include "platform/console_device.h"

namespace zantp::console {

class HotKeys {
 public:
  virtual ~HotKeys() = default;
  // True while hot keys act, in form mode: MenuActive is clear.
  virtual bool HotKeysLive() = 0;
  // Looks the key up in HotKeyTable. On a match it sets PendingAction to the key's action
  // and gives true; otherwise it gives false and leaves PendingAction alone. The editor
  // also offers the quit event (key::kQuit) here, so that the shell can bind it to "Quit".
  virtual bool FindHotKey(platform::KeyCode key) = 0;
  // The form's reaction to a hot key that ended a field: FormDone set, EditPass cleared.
  virtual void HotKeyEndsForm() = 0;
};

}  // namespace zantp::console
