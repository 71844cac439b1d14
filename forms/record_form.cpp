#include "forms/record_form.h"

#include "console/screen_loader.h"
#include "forms/move_by_key.h"
#include "forms/slot_field.h"
#include "platform/key_codes.h"

namespace zantp::forms {

namespace key = platform::key;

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
  // Set before loading, so a missing screen file is reported once and not looked for again at
  // every run.
  state_.FormShown = 1;
  state_.CurrentField = 1;
  console::loadformscreen(console_, files_, state_.ScreenLoaded, programFolder_);
}

bool RecordForm::EditField(int k) {
  EditSlotField(fields_, record_[k - 1], k, 1, console_.LastKey);
  // FormDone is 0 when an edit starts, so a set flag here comes from a hot key. Run then skips
  // MoveByKey, and the key and field stay as they were.
  return state_.FormDone != 0 || console_.LastKey == key::kQuit;
}

void RecordForm::Draw() {
  if (!state_.FormShown) ShowBackground();
  for (int k = 1; k <= kRecordFieldCount; ++k) {
    // Takes the key in place of LastKey, which drawing must not change.
    platform::KeyCode ignored = 0;
    EditSlotField(fields_, record_[k - 1], k, 0, ignored);
  }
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
  // While the fields are edited a click on one of them goes there.
  struct ClickScope {
    console::FieldEditor& fields;
    explicit ClickScope(console::FieldEditor& f) : fields(f) { fields.ClickFields = kRecordFormLayout; }
    ~ClickScope() { fields.ClickFields = {}; }
  } clicks(fields_);
  while (!EditField(state_.CurrentField)) {
    if (console_.LastKey == key::kMouse) {
      // The field left was ended as Tab ends it; the cursor goes where the click was.
      const platform::MouseEvent& click = fields_.LastClick;
      if (int16_t k = console::fieldat(kRecordFormLayout, click.column, click.row)) state_.CurrentField = k;
      fields_.StartColumn = click.column;
      continue;
    }
    MoveByKey(state_, kRecordFormLayout, console_.LastKey, !pendingAction_.empty(), fields_.FieldCursorPos);
    if (state_.FormDone || console_.LastKey == key::kEsc) break;
  }
}

}  // namespace zantp::forms
