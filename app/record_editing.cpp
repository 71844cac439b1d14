/*
 * A pass of the main loop goes through PrepareEdit, RunForm and FinishForm in that order, and they
 * pass their state along in the command context. LastKey tells FinishForm how the form ended,
 * while MenuActive, FormEditing, KeepTyped and EditMode carry the edit into the next pass.
 * WorkRecord holds what is typed and CurrentRecord what is stored; the difference between them
 * decides whether anything is written or asked. Where a key saves, the save comes before the key's
 * other effects, so a failure can stop them.
 */
#include "app/record_editing.h"

#include <cctype>

#include "app/dispatch.h"
#include "commands/store_messages.h"
#include "console/paste.h"
#include "commands/work_record.h"
#include "commands/show_status.h"
#include "forms/form_layout.h"
#include "platform/key_codes.h"

namespace zantp::app {

namespace key = platform::key;
using commands::kModeAdd;
using commands::kModeCopy;
using commands::kModeEdit;

// KeepTyped holds for one call: it spares the typed record from being blanked in Add mode and is
// then cleared, so the next new record starts empty.
void RecordEditing::PrepareEdit() {
  if (c_.shell.MenuActive) return;
  const int16_t mode = c_.shell.EditMode;
  // A mode outside the titled range gets an empty title instead of an index past the table.
  const char* title = mode >= kModeAdd && mode <= kModeCopy ? kModeTitles[mode] : "";
  if (mode == kModeAdd && !c_.shell.KeepTyped) commands::BlankWorkRecord(c_.store, 1);
  c_.shell.KeepTyped = false;

  console::Console& con = c_.console;
  const uint16_t beep = con.MessageBeep;
  con.clearmessageline();
  // Mutes the wait note, a disk warning and the title; the setting found on entry is put back
  // after the last of them.
  con.MessageBeep = 0;
  con.showmessage(kWaitNote);
  if (store::StoreStatus status = c_.store.CheckDiskSpace(); status != store::kStatusOk)
    commands::ShowStatus(con, status);
  con.clearmessageline();
  con.showmessage(title);
  con.MessageBeep = beep;
}

void RecordEditing::RunForm() {
  for (;;) {
    if (c_.form.CurrentPage == 1) c_.recordForm.Run();
    // The terminal went away or the program was told to end: as Alt-X, the record is
    // saved and the program ends after this pass.
    if (c_.console.QuitPending()) c_.shell.PendingAction = commands::kQuitAction;
    switch (c_.console.LastKey) {
      case key::kEsc:
        c_.shell.FormEditing = 0;
        return;
      case key::kEnter: {
        // Taken before the page moves on, because CurrentPage then no longer tells whether Enter
        // was pressed on the last page. With a single page, Enter on page 1 makes this true and
        // the form ends.
        const bool last = forms::PageCount() == c_.form.CurrentPage;
        c_.form.CurrentPage = forms::NextPage(c_.form.CurrentPage);
        if (last) return;
        break;
      }
      case key::kPgUp:
        c_.form.CurrentPage = forms::PrevPage(c_.form.CurrentPage);
        break;
      case key::kPgDn:
        c_.form.CurrentPage = forms::NextPage(c_.form.CurrentPage);
        break;
      case key::kCtrlEnd:
        c_.shell.FormEditing = 0;
        c_.console.SetStandingPrompt("");
        return;
      default:
        return;
    }
  }
}

SaveResult RecordEditing::SaveRecord() {
  store::Store& s = c_.store;
  // An unchanged record is not a failure: callers stop on kFailed alone, so Enter on an untouched
  // record in Edit mode still moves to the next.
  if (!commands::RecordChanged(c_.shell.EditMode, s.WorkRecord, s.CurrentRecord)) return SaveResult::kNothingToSave;
  store::StoreStatus status = c_.shell.EditMode == kModeEdit ? s.UpdateRecord() : s.AppendRecord();
  if (status == store::kStatusOk) return SaveResult::kWritten;
  commands::ShowStoreStatus(c_.console, s, status,
                            s.FailedChangeMayApply ? commands::kSaveMayApply : commands::kNotSaved);
  return SaveResult::kFailed;
}

void RecordEditing::KeepEditOpen() {
  if (!c_.console.QuitPending()) c_.shell.PendingAction = {};
  c_.shell.MenuActive = 0;
  c_.shell.FormEditing = 1;
  // Without this the next PrepareEdit would blank the typed record in Add mode.
  c_.shell.KeepTyped = true;
}

void RecordEditing::ShowStoredRecord() {
  c_.shell.MenuActive = 1;
  c_.shell.FormEditing = 0;
  // Overwrites whatever was typed, so this is called only when the record is unchanged or the
  // answer was to abandon it.
  c_.store.WorkRecord = c_.store.CurrentRecord;
  c_.console.SetStandingPrompt("");
  RunForm();
}

char RecordEditing::AskSaveOrAbandon() {
  console::Console& con = c_.console;
  con.clearmessageline();
  const uint16_t beep = con.MessageBeep;
  con.MessageBeep = 1;
  con.showmessage(kSaveQuestion);
  // Flushed once the question is on the screen, so that a letter typed ahead for the form cannot
  // answer it.
  con.flushkeys();
  con.MessageBeep = beep;
  bool questionHidden = false;
  for (;;) {
    platform::KeyCode k = con.readkey();
    // With the terminal gone the changes are kept, as Alt-X keeps them.
    if (k == key::kQuit) return 'S';
    // Esc goes back to where the question came from: the edit goes on.
    if (k == key::kEsc) return 'C';
    // A paste answers nothing: it is refused with a message, and the next key brings the
    // question back.
    if (questionHidden) {
      // The key that brings the question back is still judged below: S right after a refused paste
      // saves at once.
      con.showquietmessage(kSaveQuestion);
      questionHidden = false;
    }
    if (k == key::kPaste) {
      console::RefusePaste(con);
      questionHidden = true;
      continue;
    }
    // The character is in the low byte: 0x1F73 gives 0x73, an s, which becomes 'S'. A key that is
    // no answer just waits for another.
    char answer = static_cast<char>(std::toupper(k & 0xFF));
    if (answer == 'S' || answer == 'A' || answer == 'C') return answer;
  }
}

void RecordEditing::FinishForm() {
  if (c_.shell.MenuActive) return;
  store::Store& s = c_.store;
  switch (c_.console.LastKey) {
    case key::kEsc:
      if (!commands::RecordChanged(c_.shell.EditMode, s.WorkRecord, s.CurrentRecord)) {
        ShowStoredRecord();
        break;
      }
      switch (AskSaveOrAbandon()) {
        case 'A':
          c_.form.FormShown = 0;
          ShowStoredRecord();
          break;
        case 'C':
          c_.console.clearmessageline();
          // The edit is still open, so the menus (F10) come back to it.
          c_.shell.FormEditing = 1;
          c_.shell.KeepTyped = true;
          break;
        default:
          if (SaveRecord() == SaveResult::kFailed) return KeepEditOpen();
          c_.shell.MenuActive = 1;
          c_.shell.FormEditing = 0;
          c_.console.SetStandingPrompt("");
      }
      break;
    case key::kCtrlEnd:
      if (SaveRecord() == SaveResult::kFailed) return KeepEditOpen();
      c_.shell.MenuActive = 1;
      s.WorkRecord = s.CurrentRecord;
      RunForm();
      break;
    case key::kEnter:
    case key::kCtrlPgDn:
      if (SaveRecord() == SaveResult::kFailed) return KeepEditOpen();
      // Copy mode takes neither branch, so the typed values stay in the form.
      if (c_.shell.EditMode == kModeAdd)
        commands::BlankWorkRecord(s, 1);
      else if (c_.shell.EditMode == kModeEdit)
        RunCommand(c_, "Next");
      break;
    case key::kCtrlPgUp: {
      SaveResult saved = SaveRecord();
      if (saved == SaveResult::kFailed) return KeepEditOpen();
      // In Add or Copy mode with nothing written there is no new record to step back from. The
      // current record is read again and shown; Prev would pass over it.
      if (c_.shell.EditMode == kModeEdit || saved == SaveResult::kWritten) {
        RunCommand(c_, "Prev");
      } else {
        store::StoreStatus status = commands::ReadCurrentRecord(s);
        if (status == store::kStatusIoError) {
          // Nothing was read: the form keeps what it showed and its mode, so that nothing
          // typed next can go over a record that was never shown.
          commands::ShowStoreError(c_.console, "Cannot read the record: ", s.LastError);
          break;
        }
        if (status > store::kStatusOk) {
          commands::ShowStatus(c_.console, status);
          c_.console.clearmessageline();
        }
      }
      s.WorkRecord = s.CurrentRecord;
      // With no active record there is nothing to edit, so the mode stays as it was.
      if (s.ActiveCount > 0) c_.shell.EditMode = kModeEdit;
      break;
    }
    // Hot keys end up here: the record is saved first, so that their command works on the stored
    // one.
    default:
      if (SaveRecord() == SaveResult::kFailed) return KeepEditOpen();
  }
  c_.console.SetStandingPrompt("");
}

}  // namespace zantp::app
