#include "forms/record_form.h"

#include <cstring>

#include "console/screen_loader.h"
#include "forms/move_by_key.h"
#include "platform/key_codes.h"

namespace zantp::forms {

namespace key = platform::key;

namespace {

constexpr int kFieldFg = 0, kFieldBg = 7;

// The text with its trailing blanks cut, as the text editor gives its result back.
std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

RecordForm::RecordForm(console::Console& console, FieldInput& input, FormState& state,
                       RecordSlots record, const std::string_view& pendingAction,
                       const uint16_t& menuActive, std::string programFolder)
    : console_(console),
      input_(input),
      state_(state),
      record_(record),
      pendingAction_(pendingAction),
      menuActive_(menuActive),
      programFolder_(std::move(programFolder)) {}

void RecordForm::ShowBackground() {
  state_.FormShown = 1;
  state_.CurrentField = 1;
  console::loadformscreen(console_, state_.ScreenLoaded, programFolder_);
}

bool RecordForm::EditField(int k) {
  const FieldDef& def = kRecordFormLayout[k];
  const FieldSlot& slot = record_[k - 1];
  const std::string_view before = SlotText(slot);
  char text[82] = {};
  std::memcpy(text, before.data(), before.size());
  const uint16_t editing = state_.EditPass;
  input_.editstring(text, def.row, def.column, def.length, FieldPictureOf(k), editing, kFieldFg,
                    kFieldBg, console_.LastKey);
  // Showing cuts a text to its length and drops its trailing blanks; neither is a change.
  if (editing && std::string_view(text) != WithoutTrailingBlanks(before)) StoreSlotText(slot, text);
  return state_.FormDone != 0 || console_.LastKey == key::kQuit;
}

void RecordForm::Run() {
  if (!state_.FormShown) ShowBackground();
  state_.CurrentField = 1;
  state_.FieldCount = kRecordFieldCount;
  state_.EditPass = 0;
  console_.MessageShown = 0;
  state_.FormDone = 0;
  console_.LastKey = 0;
  while (!state_.FormDone) {
    if (EditField(state_.CurrentField)) break;
    if (!state_.EditPass) {
      if (++state_.CurrentField > state_.FieldCount) {
        if (menuActive_) {
          state_.FormDone = 1;
        } else {
          state_.EditPass = 1;
          console_.LastKey = key::kEnter;
          state_.CurrentField = 1;
        }
      }
      continue;
    }
    MoveByKey(state_, kRecordFormLayout, console_.LastKey, !pendingAction_.empty(), input_);
    if (state_.FormDone || console_.LastKey == key::kEsc) break;
  }
}

}  // namespace zantp::forms
