// The movement between the fields of a form after each edited field: the key that ended
// the field moves CurrentField or ends the form. Shared by the record form and the
// search-criteria form.
#pragma once

#include "forms/field_input.h"
#include "forms/form_layout.h"
#include "forms/form_state.h"

namespace zantp::forms {

// actionPending: a hot key has set the pending action, which ends the form at once.
// Leaving the last field forwards ends the form as Enter on it does (LastKey becomes
// Enter); the quit event ends it as Esc does.
void MoveByKey(FormState& form, const FormLayout& layout, KeyCode& LastKey, bool actionPending,
               FieldInput& input);

}  // namespace zantp::forms
