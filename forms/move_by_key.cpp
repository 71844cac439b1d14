/*
 * Turns the key that ended a field into either a new CurrentField or a set FormDone, then brings a
 * field number outside 1..FieldCount back into range. The caller reads both results from the
 * shared FormState.
 */
#include "forms/move_by_key.h"

#include "platform/key_codes.h"

namespace zantp::forms {

namespace key = platform::key;

void MoveByKey(FormState& form, console::FormLayout layout, platform::KeyCode& LastKey, bool actionPending,
               int16_t FieldCursorPos) {
  form.FormDone = 0;
  if (actionPending) {
    form.FormDone = 1;
    return;
  }
  switch (LastKey) {
    // No key and F1 leave both the field and the form as they are.
    case 0:
    case key::kF1:
      break;
    case key::kEsc:
    case key::kPgUp:
    case key::kPgDn:
    case key::kCtrlEnd:
    case key::kCtrlPgDn:
    case key::kCtrlPgUp:
    case key::kQuit:
      form.FormDone = 1;
      break;
    case key::kEnter:
      // Enter on the last field ends the form without moving, so CurrentField stays 8.
      if (form.CurrentField == form.FieldCount)
        form.FormDone = 1;
      else
        ++form.CurrentField;
      break;
    case key::kShiftTab:
    case key::kLeft:
    case key::kCtrlLeft:
      console::fieldprev(layout, form.CurrentField);
      break;
    case key::kTab:
    case key::kRight:
    case key::kCtrlRight:
      console::fieldnext(layout, form.CurrentField);
      break;
    case key::kUp:
      console::fieldup(layout, FieldCursorPos, form.CurrentField);
      break;
    case key::kDown:
      console::fielddown(layout, FieldCursorPos, form.CurrentField);
      break;
    case key::kCtrlHome:
      form.CurrentField = 1;
      break;
    default:  // a full field left by typing, F2, Alt-C
      ++form.CurrentField;
  }
  // Reached from the default case: a full field 8 gives 9, which becomes field 1 with the form
  // ended and Enter reported.
  if (form.CurrentField > form.FieldCount) {
    form.CurrentField = 1;
    LastKey = key::kEnter;
    form.FormDone = 1;
  } else if (form.CurrentField < 1) {
    form.CurrentField = form.FieldCount;
  }
}

}  // namespace zantp::forms
