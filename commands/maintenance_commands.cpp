#include "commands/maintenance_commands.h"

#include <cstdio>

#include "commands/command_steps.h"
#include "commands/show_status.h"
#include "commands/store_messages.h"
#include "commands/work_record.h"

namespace zantp::commands {

using store::kStatusIoError;
using store::kStatusOk;

namespace {

// Nothing is current: the form is emptied, and an open edit can only add a record.
void ShowNoRecord(CommandContext& c) {
  BlankWorkRecord(c.store, 2);
  if (!c.shell.MenuActive) c.shell.EditMode = kModeAdd;
}

// A rebuild or pack that failed. While records are still counted the indexes still hold
// (the data file was left as it was), and the record shown before comes back; otherwise
// nothing is current until a reindex succeeds.
void ShowMaintenanceFailure(CommandContext& c, const char* lead, const ShownRecord& before) {
  ShowStoreError(c.console, lead, c.store.LastError);
  if (c.store.ActiveCount > 0)
    Restore(c.store, before);
  else
    ShowNoRecord(c);
}

// Reads the first record of the current index into the form after a rebuild; a read that
// fails shows its cause and leaves the form empty, since the record shown before may now
// have another number. True when it was read.
bool LoadFirstRecord(CommandContext& c) {
  if (ReadCurrentRecord(c.store) != kStatusIoError) return true;
  ShowStoreError(c.console, "Cannot read the record: ", c.store.LastError);
  ShowNoRecord(c);
  return false;
}

}  // namespace

void Reindex(CommandContext& c, ActionName) {
  store::Store& s = c.store;
  if (RefuseChange(c.console, s, c.shell.ReadOnlyWhy)) return;
  if (!Confirm(c, kReindexQuestion)) return;
  const ShownRecord before = Snapshot(s);
  if (s.RebuildAllIndexes() != kStatusOk) return ShowMaintenanceFailure(c, "Reindex failed: ", before);
  // A book of deleted records only has no first record: the form is emptied rather than
  // showing the last deleted one.
  if (s.ActiveCount <= 0) return ShowNoRecord(c);
  // Its other results only say where the position stood.
  if (s.FirstEntry(s.CurrentIndex, s.CurrentRecNo, s.Indexes[s.CurrentIndex].position) == kStatusIoError) {
    ShowStoreError(c.console, "Cannot move: ", s.LastError);
    return ShowNoRecord(c);
  }
  if (!LoadFirstRecord(c)) return;
  if (!c.shell.MenuActive) c.shell.EditMode = kModeEdit;
}

void Pack(CommandContext& c, ActionName) {
  store::Store& s = c.store;
  if (RefuseChange(c.console, s, c.shell.ReadOnlyWhy)) return;
  if (!Confirm(c, kPackQuestion)) return;
  const ShownRecord before = Snapshot(s);
  const store::StoreStatus status = s.PackStore();
  if (status < 0) return ShowMaintenanceFailure(c, "Pack failed: ", before);
  // kStatusAlreadyTop only says that the store already stood on the first record.
  if (status > store::kStatusOk && status != store::kStatusAlreadyTop) {
    ShowStatus(c.console, status);
    BlankWorkRecord(s, 2);
  } else if (!LoadFirstRecord(c)) {
    return;
  }
  if (!c.shell.MenuActive) c.shell.EditMode = s.ActiveCount > 0 ? kModeEdit : kModeAdd;
}

void Totals(CommandContext& c, ActionName) {
  console::Console& con = c.console;
  con.clearmessageline();
  char text[console::kMessageSize];
  std::snprintf(text, sizeof text, "%s%ld%s%ld%s", kTotalsActive, static_cast<long>(c.store.ActiveCount),
                kTotalsDeleted, static_cast<long>(c.store.DeletedCount), kTotalsEnd);
  con.showmessage(text);
  con.flushkeys();
  ReadAnyKey(con);
  QuitAsked(c);
}

}  // namespace zantp::commands
