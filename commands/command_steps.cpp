/*
 * A place or snapshot taken before a move is what LoadMovedRecord, ShowMoveStatus and Restore go
 * back to when the move or read fails, before the user carries on. A place does not say which
 * index it belongs to, so it must be put back while the same index is current as when it was
 * taken. Confirm and QuitAsked report a quit through the shell's PendingAction, which outlasts the
 * wait it ended.
 */
#include "commands/command_steps.h"

#include "commands/show_status.h"
#include "commands/store_messages.h"
#include "commands/work_record.h"
#include "console/answer_fields.h"
#include "platform/key_codes.h"

namespace zantp::commands {

RecordPlace PlaceOf(const store::Store& store) {
  return {store.CurrentRecNo, store.Indexes[store.CurrentIndex].position};
}

void PutBack(store::Store& store, const RecordPlace& place) {
  store.CurrentRecNo = place.recNo;
  store.Indexes[store.CurrentIndex].position = place.position;
}

ShownRecord Snapshot(const store::Store& store) { return {store.WorkRecord, store.CurrentRecord, PlaceOf(store)}; }

void Restore(store::Store& store, const ShownRecord& shown) {
  store.WorkRecord = shown.work;
  store.CurrentRecord = shown.current;
  PutBack(store, shown.place);
}

bool LoadMovedRecord(CommandContext& c, const RecordPlace& before) {
  // Only an I/O error counts as a failure; with any other result of the read the move stands.
  if (ReadCurrentRecord(c.store) != store::kStatusIoError) return true;
  PutBack(c.store, before);
  ShowStoreError(c.console, "Cannot read the record: ", c.store.LastError);
  return false;
}

void ShowMoveStatus(CommandContext& c, store::StoreStatus status, const RecordPlace& before) {
  if (status < 0) {
    PutBack(c.store, before);
    ShowStoreError(c.console, "Cannot move: ", c.store.LastError);
    return;
  }
  ShowStatus(c.console, status);
}

bool SaysBookIsEmpty(CommandContext& c) {
  if (c.store.ActiveCount > 0) return false;
  ShowStatus(c.console, store::kStatusEmpty);
  return true;
}

bool QuitAsked(CommandContext& c) {
  // Nothing here clears the action again, so later waits of the same command also see the quit.
  if (c.console.QuitPending()) c.shell.PendingAction = kQuitAction;
  return c.shell.PendingAction == kQuitAction;
}

bool Confirm(CommandContext& c, const char* question) {
  uint16_t answer = 0;
  c.console.clearmessageline();
  c.console.askquestion(question, console::YesNoAnswer(c.fields, answer), true);
  // Comes before the answer is looked at, so that a quit during the question is recorded in
  // PendingAction and even a typed yes is dropped.
  if (QuitAsked(c)) return false;
  return c.console.LastKey != platform::key::kEsc && answer == 1;
}

}  // namespace zantp::commands
