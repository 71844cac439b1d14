// The movement between the fields of a form after each edited field: the key that ended
// the field moves CurrentField or ends the form. Shared by the record form and the
// search-criteria form.
#pragma once

#include "console/field_movement.h"
#include "forms/form_state.h"
#include "platform/console_device.h"

namespace zantp::forms {

// actionPending: a hot key has set the pending action, which ends the form at once.
// FieldCursorPos is the field editor's, for the moves up and down. Leaving the last field
// forwards ends the form as Enter on it does (LastKey becomes Enter); the quit event ends
// it as Esc does.
void MoveByKey(FormState& form, console::FormLayout layout, platform::KeyCode& LastKey, bool actionPending,
               int16_t FieldCursorPos);

}  // namespace zantp::forms
