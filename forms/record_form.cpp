#include "forms/record_form.h"

#include <cstring>

#include "console/screen_loader.h"
#include "console/typed_editors.h"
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

RecordForm::RecordForm(console::Console& console, platform::FileSystem& files, console::FieldEditor& fields,
                       FormState& state, RecordSlots record, const std::string_view& pendingAction,
                       const uint16_t& menuActive, std::string programFolder)
    : console_(console),
      files_(files),
      fields_(fields),
      state_(state),
      record_(record),
      pendingAction_(pendingAction),
      menuActive_(menuActive),
      programFolder_(std::move(programFolder)) {}

void RecordForm::ShowBackground() {
  state_.FormShown = 1;
  state_.CurrentField = 1;
  console::loadformscreen(console_, files_, state_.ScreenLoaded, programFolder_);
}

std::string RecordForm::RunEditor(int k, int edit, platform::KeyCode& ending) {
  const FieldDef& def = kRecordFormLayout[k];
  const std::string_view stored = SlotText(record_[k - 1]);
  char text[console::kFieldBufferSize] = {};
  std::memcpy(text, stored.data(), stored.size());
  console::editstring(fields_, std::span<char>(text, static_cast<size_t>(def.length) + 1), def.row, def.column,
                      def.length, FieldPictureOf(k), edit, kFieldFg, kFieldBg, ending);
  return text;
}

bool RecordForm::EditField(int k) {
  const std::string text = RunEditor(k, 1, console_.LastKey);
  // The editor gives its text back without trailing blanks; that alone is no change.
  const FieldSlot& slot = record_[k - 1];
  if (text != WithoutTrailingBlanks(SlotText(slot))) StoreSlotText(slot, text);
  return state_.FormDone != 0 || console_.LastKey == key::kQuit;
}

void RecordForm::Draw() {
  if (!state_.FormShown) ShowBackground();
  platform::KeyCode ignored = 0;
  for (int k = 1; k <= kRecordFieldCount; ++k) RunEditor(k, 0, ignored);
}

void RecordForm::Run() {
  state_.CurrentField = 1;
  state_.FieldCount = kRecordFieldCount;
  console_.MessageShown = 0;
  state_.FormDone = 0;
  console_.LastKey = 0;
  // The first pass draws every field; in menu mode that is all the form does.
  state_.EditPass = 0;
  Draw();
  if (menuActive_) {
    state_.FormDone = 1;
    return;
  }
  state_.EditPass = 1;
  console_.LastKey = key::kEnter;
  while (!EditField(state_.CurrentField)) {
    MoveByKey(state_, kRecordFormLayout, console_.LastKey, !pendingAction_.empty(), fields_.FieldCursorPos);
    if (state_.FormDone || console_.LastKey == key::kEsc) break;
  }
}

}  // namespace zantp::forms
