// The record form: the background of ZANTP.SCR with the eight fields of a record laid
// over it. In menu mode it only draws the fields; in form mode the user edits them one
// after the other until a key ends the form, which LastKey then holds; a click on a field
// goes to it (the field left ends as on Tab), with the cursor where the click was.
//
// A field is read within its slot and shown cut to its length; it is written back only
// when the edit changed its text, so a record that nobody touched keeps every byte,
// including those after a NUL and those of a damaged field without one.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/field_editor.h"
#include "forms/form_state.h"
#include "forms/record_slots.h"
#include "platform/file.h"

namespace zantp::forms {

class RecordForm {
 public:
  // record: the fields of the record the form shows and edits (WorkRecord). pendingAction
  // and menuActive are the shell's, read at every field. The screen file is read through
  // files, from the current folder or else from programFolder.
  RecordForm(console::Console& console, platform::FileSystem& files, console::FieldEditor& fields,
             FormState& state, RecordSlots record,
             const std::string_view& pendingAction, const uint16_t& menuActive,
             std::string programFolder);

  // Runs the form once: shows the background when FormShown is clear, draws the eight
  // fields and, in form mode, edits them from field 1.
  void Run();
  // What a hot key does to the form: the field loop ends at once.
  void EndByHotKey() {
    state_.FormDone = 1;
    state_.EditPass = 0;
  }
  // Shows the background (the screen file) and sets FormShown.
  void ShowBackground();
  // Draws the background (when FormShown is clear) and the eight fields without editing
  // them and without touching LastKey or the field loop's state, whatever the mode.
  void Draw();

  FormState& state() { return state_; }

 private:
  // Edits field k; true when a hot key or the quit event ended it.
  bool EditField(int k);

  console::Console& console_;
  platform::FileSystem& files_;
  console::FieldEditor& fields_;
  FormState& state_;
  RecordSlots record_;
  const std::string_view& pendingAction_;
  const uint16_t& menuActive_;
  std::string programFolder_;
};

}  // namespace zantp::forms
