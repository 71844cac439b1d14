// One field of the record form's layout over a slot of a record buffer: shown, or edited,
// in black on light grey with the field's all-X picture. Both forms (the record and the
// search criteria) edit their fields this way.
//
// The slot is written back only when an edit changed its text: the editor gives its text
// back without trailing blanks, and that alone is no change, so a field that nobody
// touched keeps every byte, those after its NUL and those of a damaged field without one.
#pragma once

#include "console/field_editor.h"
#include "forms/record_slots.h"

namespace zantp::forms {

// Shows (edit 0) or edits field k (1..8) over slot; lastKey receives the ending key.
void EditSlotField(console::FieldEditor& fields, const FieldSlot& slot, int k, int edit, platform::KeyCode& lastKey);

}  // namespace zantp::forms
