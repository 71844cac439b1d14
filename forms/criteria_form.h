// The search-criteria form: the record form's twin over the same screen file and the same
// eight field positions, editing the search criteria instead of a record. It stays open
// until Esc; Alt-C empties every criterion and starts again at field 1.
//
// Hot keys are ignored here: a key of the hot-key table that ends a field leaves the form
// exactly as it was (the pending action emptied again, the field edited again), except the
// ending action (Alt-X's "Quit"), which ends the form as Esc does; so does the quit event.
#pragma once

#include <string_view>

#include "console/console.h"
#include "console/field_editor.h"
#include "forms/form_state.h"
#include "forms/record_form.h"
#include "forms/record_slots.h"

namespace zantp::forms {

inline constexpr platform::KeyCode kClearCriteriaKey = 0x2E00;  // Alt-C

// Sets all eight criteria to the empty text.
void EmptyCriteria(const RecordSlots& criteria);

class CriteriaForm {
 public:
  // criteria: the eight fields of the criteria buffer. background shows the screen file as
  // the record form does. pendingAction and menuActive are the shell's; endingAction is the
  // one action that ends the form.
  CriteriaForm(console::Console& console, console::FieldEditor& fields, FormState& state, RecordForm& background,
               RecordSlots criteria, std::string_view& pendingAction, const uint16_t& menuActive,
               std::string_view endingAction);

  // Runs the form once. True when it ended by Esc, false by the ending action or the quit
  // event (the criteria typed so far are kept either way).
  bool Run();

 private:
  console::Console& console_;
  console::FieldEditor& fields_;
  FormState& state_;
  RecordForm& background_;
  RecordSlots criteria_;
  std::string_view& pendingAction_;
  const uint16_t& menuActive_;
  std::string_view endingAction_;
};

}  // namespace zantp::forms
