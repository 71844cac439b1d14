#include "forms/criteria_form.h"

#include <cstring>

#include "console/typed_editors.h"
#include "forms/form_layout.h"
#include "forms/move_by_key.h"
#include "platform/key_codes.h"

namespace zantp::forms {

namespace key = platform::key;

namespace {

constexpr int kFieldFg = 0, kFieldBg = 7;

std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

void EmptyCriteria(const RecordSlots& criteria) {
  for (const FieldSlot& slot : criteria) StoreSlotText(slot, "");
}

CriteriaForm::CriteriaForm(console::Console& console, console::FieldEditor& fields, FormState& state, RecordForm& background,
                           RecordSlots criteria, std::string_view& pendingAction, const uint16_t& menuActive,
                           std::string_view endingAction)
    : console_(console),
      fields_(fields),
      state_(state),
      background_(background),
      criteria_(criteria),
      pendingAction_(pendingAction),
      menuActive_(menuActive),
      endingAction_(endingAction) {}

void CriteriaForm::EditField(int k, uint16_t edit) {
  const FieldDef& def = kRecordFormLayout[k];
  const FieldSlot& slot = criteria_[static_cast<size_t>(k - 1)];
  const std::string_view before = SlotText(slot);
  char text[console::kFieldBufferSize] = {};
  std::memcpy(text, before.data(), before.size());
  console::editstring(fields_, std::span<char>(text, static_cast<size_t>(def.length) + 1), def.row, def.column,
                      def.length, FieldPictureOf(k), edit, kFieldFg, kFieldBg, console_.LastKey);
  if (edit && std::string_view(text) != WithoutTrailingBlanks(before)) StoreSlotText(slot, text);
}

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
    EditField(state_.CurrentField, state_.EditPass);
    if (lastKey == key::kQuit || (!pendingAction_.empty() && pendingAction_ == endingAction_)) return false;
    if (!pendingAction_.empty()) {
      // A hot key ended the field: the form goes on as if it had not been pressed.
      pendingAction_ = {};
      state_.FormDone = 0;
      state_.EditPass = 1;
      continue;
    }
    if (lastKey == kClearCriteriaKey) {
      EmptyCriteria(criteria_);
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
      MoveByKey(state_, kRecordFormLayout, lastKey, false, fields_.FieldCursorPos);
    }
    // Only Esc ends this form while it is edited.
    if (lastKey != key::kEsc && !menuActive_) state_.FormDone = 0;
  }
  return true;
}

}  // namespace zantp::forms
