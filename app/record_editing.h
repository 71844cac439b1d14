// The cycle around the record form in each pass of the main loop: PrepareEdit shows the
// mode's title (and checks the free space) before the form runs, RunForm runs it page by
// page, FinishForm saves, abandons or continues the edit by the key that ended the form.
//
// A save that fails is never taken for a success: the message names the cause, the edit
// stays open with the record as typed, and nothing that would follow the save in that
// pass runs (the pending action is emptied), unless the terminal has gone away, when
// nobody can free space any more and the program ends.
#pragma once

#include "commands/command_context.h"

namespace zantp::app {

inline constexpr const char* kModeTitles[] = {"", "Add a record", "Edit a record", "Copy a record"};
// S saves, A abandons, C or Esc continue editing.
inline constexpr const char* kSaveQuestion = "Save changes, Abort changes, Continue editing";
inline constexpr const char* kWaitNote = "Wait...";

enum class SaveResult { kNothingToSave, kWritten, kFailed };

class RecordEditing {
 public:
  explicit RecordEditing(commands::CommandContext& context) : c_(context) {}

  void PrepareEdit();
  void RunForm();
  void FinishForm();
  // Writes WorkRecord when it changed: UpdateRecord in Edit mode, AppendRecord in Add and
  // Copy mode. A failure is shown on the message line (and waited on).
  SaveResult SaveRecord();

 private:
  // The answer to the save question: 'S', 'A' or 'C'.
  char AskSaveOrAbandon();
  // After a failed save: the edit goes on as after "Continue editing".
  void KeepEditOpen();
  // Back to menu mode showing the stored record.
  void ShowStoredRecord();

  commands::CommandContext& c_;
};

}  // namespace zantp::app
