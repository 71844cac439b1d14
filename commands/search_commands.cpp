#include "commands/search_commands.h"

#include "commands/command_steps.h"
#include "commands/console_store_ui.h"
#include "commands/show_status.h"
#include "commands/store_messages.h"
#include "commands/work_record.h"
#include "forms/criteria_form.h"

namespace zantp::commands {

using store::kStatusIoError;
using store::kStatusOk;

namespace {

constexpr const char* kSearchFailed = "Search stopped: ";

store::IndexPosition& Position(store::Store& s) { return s.Indexes[s.CurrentIndex].position; }

// NextSrch and PrevSrch: 'F' forward, 'B' backward.
void SearchFromCurrent(CommandContext& c, char direction) {
  store::Store& s = c.store;
  if (SaysBookIsEmpty(c)) return;
  const RecordPlace before = PlaceOf(s);
  const store::StoreStatus status = s.CriteriaSearch(s.CurrentIndex, direction, s.CurrentRecNo, Position(s));
  FlushStoreProgress(s.ui());
  if (status < 0) {
    PutBack(s, before);
    ShowStoreError(c.console, kSearchFailed, s.LastError);
  } else {
    ShowStatus(c.console, status);
    if (status == kStatusOk && LoadMovedRecord(c, before)) c.shell.EditMode = kModeEdit;
  }
  QuitAsked(c);
}

}  // namespace

void TopSrch(CommandContext& c, ActionName) {
  store::Store& s = c.store;
  if (SaysBookIsEmpty(c)) return;
  const ShownRecord before = Snapshot(s);
  // Any other result only says where the position stood.
  if (const store::StoreStatus first = s.FirstEntry(s.CurrentIndex, s.CurrentRecNo, Position(s));
      first < 0) {
    PutBack(s, before.place);
    ShowStoreError(c.console, kSearchFailed, s.LastError);
    return;
  }
  if (!LoadMovedRecord(c, before.place)) return;
  // The first record itself is tested here; the search then starts after it.
  if (s.RecordMatchesCriteria(s.WorkRecord)) {
    c.shell.EditMode = kModeEdit;
    return;
  }
  const store::StoreStatus status = s.CriteriaSearch(s.CurrentIndex, 'F', s.CurrentRecNo, Position(s));
  FlushStoreProgress(s.ui());
  if (status < 0 || ReadCurrentRecord(s) == kStatusIoError) {
    // Back to the record shown before the command, as after a move that failed.
    const std::string why = s.LastError;
    Restore(s, before);
    ShowStoreError(c.console, kSearchFailed, why);
    QuitAsked(c);
    return;
  }
  // No match (or Esc): the first record stays shown.
  if (status == kStatusOk) c.shell.EditMode = kModeEdit;
  ShowStatus(c.console, status);
  QuitAsked(c);
}

void NextSrch(CommandContext& c, ActionName) { SearchFromCurrent(c, 'F'); }

void PrevSrch(CommandContext& c, ActionName) { SearchFromCurrent(c, 'B'); }

void SearchScr(CommandContext& c, ActionName) {
  console::Console& con = c.console;
  // The criteria form edits only in form mode, and shows the screen file afresh.
  c.form.FormShown = 0;
  c.shell.MenuActive = 0;
  con.SetStandingPrompt(kCriteriaPrompt);
  con.clearmessageline();
  con.showmessage(con.StandingPrompt);
  // Not ended at once by the pending "SearchScr".
  c.shell.PendingAction = {};
  forms::CriteriaForm form(con, c.fields, c.form, c.recordForm, RecordSlotsOf(c.store.CriteriaRecord),
                           c.shell.PendingAction, c.shell.MenuActive, kQuitAction);
  // Alt-X or the quit event end the form as Esc does, and then the program: no search.
  if (form.Run() && !QuitAsked(c)) TopSrch(c, "TopSrch");
  QuitAsked(c);

  // Always back in menu mode, an edit that was open left.
  con.clearmessageline();
  c.form.FormShown = 0;
  c.shell.MenuActive = 1;
  c.shell.FormEditing = 0;
  con.SetStandingPrompt("");
}

}  // namespace zantp::commands
