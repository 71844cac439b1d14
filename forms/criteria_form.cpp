/*
 * Works in two passes over the eight criteria, first drawing and then editing them, with EditPass
 * telling which pass is on. EditSlotField yields the key that ended a field; Run deals with
 * pending actions and Alt-C itself and leaves the other keys to MoveByKey. The loop state is
 * shared with the record form, so Run sets it anew on entry.
 */
#include "forms/criteria_form.h"

#include "forms/form_layout.h"
#include "forms/move_by_key.h"
#include "forms/slot_field.h"
#include "platform/key_codes.h"

namespace zantp::forms {

namespace key = platform::key;

void EmptyCriteria(const RecordSlots& criteria) {
  // Storing the empty text fills the slot with NULs, so no old bytes stay behind.
  for (const FieldSlot& slot : criteria) StoreSlotText(slot, "");
}

CriteriaForm::CriteriaForm(console::Console& console, console::FieldEditor& fields, FormState& state,
                           RecordForm& background, RecordSlots criteria, std::string_view& pendingAction,
                           const uint16_t& menuActive, std::string_view endingAction)
    : console_(console),
      fields_(fields),
      state_(state),
      background_(background),
      criteria_(criteria),
      pendingAction_(pendingAction),
      menuActive_(menuActive),
      endingAction_(endingAction) {}

bool CriteriaForm::Run() {
  if (!state_.FormShown) background_.ShowBackground();
  state_.CurrentField = 1;
  state_.FieldCount = kRecordFieldCount;
  state_.EditPass = 0;
  console_.MessageShown = 0;
  state_.FormDone = 0;
  platform::KeyCode& lastKey = console_.LastKey;
  lastKey = 0;
  while (!state_.FormDone) {
    EditSlotField(fields_, criteria_[static_cast<size_t>(state_.CurrentField - 1)], state_.CurrentField,
                  state_.EditPass, lastKey);
    if (lastKey == key::kQuit || (!pendingAction_.empty() && pendingAction_ == endingAction_)) return false;
    if (!pendingAction_.empty()) {
      // A hot key ended the field: the form goes on as if it had not been pressed.
      pendingAction_ = {};
      // HotKeyEndsForm may have set FormDone and cleared EditPass; both are put back so the same
      // field is edited again.
      state_.FormDone = 0;
      state_.EditPass = 1;
      continue;
    }
    if (lastKey == kClearCriteriaKey) {
      EmptyCriteria(criteria_);
      // Another draw pass must come first, or the old text would stay on the screen.
      state_.EditPass = 0;
      state_.CurrentField = 1;
      lastKey = 0;
    } else if (state_.EditPass == 0) {
      if (++state_.CurrentField > state_.FieldCount) {
        if (menuActive_) {
          state_.FormDone = 1;
        } else {
          state_.EditPass = 1;
          lastKey = key::kEnter;
          state_.CurrentField = 1;
        }
      }
    } else {
      // Enter on field 8 sets FormDone here; the check below clears it, so field 8 is edited
      // again.
      MoveByKey(state_, kRecordFormLayout, lastKey, false, fields_.FieldCursorPos);
    }
    // Only Esc ends this form while it is edited.
    if (lastKey != key::kEsc && !menuActive_) state_.FormDone = 0;
  }
  return true;
}

}  // namespace zantp::forms
