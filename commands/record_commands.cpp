#include "commands/record_commands.h"

#include "commands/store_messages.h"
#include "console/answer_fields.h"
#include "commands/work_record.h"
#include "commands/show_status.h"
#include "forms/form_layout.h"

namespace zantp::commands {

namespace {

void OpenEdit(CommandContext& c, int16_t mode) {
  c.shell.MenuActive = 0;
  c.shell.FormEditing = 1;
  c.shell.EditMode = mode;
  c.form.CurrentPage = forms::kPageList[0];
}

// Edit and Copy: an edit opens only on a record that could be read, so that a save can
// never go over a record other than the one shown.
void EditCurrent(CommandContext& c, int16_t mode) {
  if (RefuseChange(c.console, c.store, c.shell.ReadOnlyWhy)) return;
  if (c.store.ActiveCount <= 0) {
    commands::ShowStatus(c.console, store::kStatusEmpty);
    return;
  }
  if (store::StoreStatus status = ReadCurrentRecord(c.store); status == store::kStatusIoError) {
    ShowStoreError(c.console, "Cannot read the record: ", c.store.LastError);
    return;
  }
  OpenEdit(c, mode);
}

bool ConfirmDelete(CommandContext& c) {
  uint16_t answer = 0;
  c.console.askquestion(kDeleteQuestion, console::YesNoAnswer(c.fields, answer), true);
  return answer == 1;
}

}  // namespace

void Add(CommandContext& c, ActionName) {
  if (RefuseChange(c.console, c.store, c.shell.ReadOnlyWhy)) return;
  BlankWorkRecord(c.store, 1);
  OpenEdit(c, kModeAdd);
}

void Edit(CommandContext& c, ActionName) { EditCurrent(c, kModeEdit); }

void Copy(CommandContext& c, ActionName) { EditCurrent(c, kModeCopy); }

void Delete(CommandContext& c, ActionName) {
  if (RefuseChange(c.console, c.store, c.shell.ReadOnlyWhy)) return;
  if (c.store.ActiveCount <= 0 && c.shell.MenuActive) {
    commands::ShowStatus(c.console, store::kStatusEmpty);
    return;
  }
  if (!c.shell.MenuActive && RecordIsBlank(c.store.WorkRecord)) {
    c.console.showmessage(kCannotDeleteBlank);
    c.console.flushkeys();
    ReadAnyKey(c.console);
    return;
  }
  // The delete writes WorkRecord, flagged, over the current record: it must hold that
  // record's bytes, and the form must show the record the question is about.
  store::DataRecord current = c.store.WorkRecord;
  store::DataRecord copy;
  if (c.store.ReadRecord(c.store.CurrentRecNo, current, copy) == store::kStatusIoError) {
    ShowStoreError(c.console, kNotDeleted, c.store.LastError);
    return;
  }
  if (RecordDiffers(current, c.store.WorkRecord)) {
    c.store.WorkRecord = current;
    c.recordForm.Draw();
  }
  if (!ConfirmDelete(c)) return;

  c.store.WorkRecord = current;
  c.store.CurrentRecord = current;
  store::StoreStatus status = c.store.DeleteRecord();
  if (status != store::kStatusOk)
    ShowStoreStatus(c.console, c.store, status, c.store.FailedChangeMayApply ? kDeleteMayApply : kNotDeleted);
  if (c.store.ActiveCount > 0) {
    if (ReadCurrentRecord(c.store) != store::kStatusIoError) return;
    // The record deleted is gone and its neighbour could not be read: the form is emptied
    // and what is typed next can only become a new record, never go over one not shown.
    ShowStoreError(c.console, "Cannot read the record: ", c.store.LastError);
  }
  BlankWorkRecord(c.store, 2);
  if (!c.shell.MenuActive) c.shell.EditMode = kModeAdd;
}

}  // namespace zantp::commands
