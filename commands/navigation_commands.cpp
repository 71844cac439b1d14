#include "commands/navigation_commands.h"

#include <algorithm>
#include <string>

#include "commands/command_steps.h"
#include "commands/show_status.h"
#include "commands/store_messages.h"
#include "commands/work_record.h"
#include "console/paste.h"
#include "console/typed_editors.h"
#include "forms/form_layout.h"
#include "platform/key_codes.h"

namespace zantp::commands {

namespace key = platform::key;
using store::kStatusOk;

namespace {

constexpr int kFieldFg = 0, kFieldBg = 7;

store::IndexPosition& Position(store::Store& s) { return s.Indexes[s.CurrentIndex].position; }

bool InFormMode(const CommandContext& c) { return c.shell.MenuActive == 0; }

// Runs a move of the current index and loads the record it reached; a status that is not
// 0 is shown instead. True when a record was loaded.
template <typename Move>
bool MoveAndLoad(CommandContext& c, Move move) {
  const RecordPlace before = PlaceOf(c.store);
  const store::StoreStatus status = move(c.store);
  if (status != kStatusOk) {
    ShowMoveStatus(c, status, before);
    return false;
  }
  return LoadMovedRecord(c, before);
}

store::StoreStatus NextStep(store::Store& s) { return s.NextEntry(s.CurrentIndex, s.CurrentRecNo, Position(s)); }
store::StoreStatus PrevStep(store::Store& s) { return s.PrevEntry(s.CurrentIndex, s.CurrentRecNo, Position(s)); }
store::StoreStatus LastStep(store::Store& s) { return s.LastEntry(s.CurrentIndex, s.CurrentRecNo, Position(s)); }

bool EndsChoice(platform::KeyCode k) { return k == key::kEnter || k == key::kEsc || k == key::kQuit; }

}  // namespace

void Next(CommandContext& c, ActionName) {
  if (InFormMode(c)) {
    if (c.shell.EditMode == kModeCopy) return;
    // Alt-N while adding starts the next new record.
    if (c.shell.EditMode == kModeAdd) {
      BlankWorkRecord(c.store, 1);
      return;
    }
  }
  MoveAndLoad(c, NextStep);
}

void Prev(CommandContext& c, ActionName) {
  store::Store& s = c.store;
  if (SaysBookIsEmpty(c)) return;
  // From an empty Add form to the bottom record, even when it is current already.
  const bool toBottom = c.shell.EditMode == kModeAdd && RecordIsBlank(s.WorkRecord);
  const RecordPlace before = PlaceOf(s);
  const store::StoreStatus status = toBottom ? LastStep(s) : PrevStep(s);
  bool failed = status < 0;
  if (status == kStatusOk || (toBottom && !failed))
    failed = !LoadMovedRecord(c, before);
  else
    ShowMoveStatus(c, status, before);
  if (InFormMode(c) && !failed) c.shell.EditMode = kModeEdit;
}

void Top(CommandContext& c, ActionName) {
  store::Store& s = c.store;
  if (SaysBookIsEmpty(c)) return;
  const RecordPlace before = PlaceOf(s);
  const store::StoreStatus status = s.FirstEntry(s.CurrentIndex, s.CurrentRecNo, Position(s));
  if (status == kStatusOk) {
    if (!LoadMovedRecord(c, before)) return;
  } else {
    ShowMoveStatus(c, status, before);
    if (status < 0) return;
    // Already on the top record: the form goes on in Edit mode, so it must show that
    // record, not the blank form of an Add (which a save would then write over it).
    s.WorkRecord = s.CurrentRecord;
  }
  c.shell.EditMode = kModeEdit;
}

void Bottom(CommandContext& c, ActionName) { MoveAndLoad(c, LastStep); }

void Skip(CommandContext& c, ActionName) {
  store::Store& s = c.store;
  console::Console& con = c.console;
  if (SaysBookIsEmpty(c)) return;
  int32_t count = kSkipPreset;
  con.clearmessageline();
  con.askquestion(
      kSkipPrompt,
      [&](int column, int row) {
        do {
          console::editlong(c.fields, count, row, column, kSkipWidth, 1, kFieldFg, kFieldBg, con.LastKey);
        } while (!EndsChoice(con.LastKey) && !QuitAsked(c));
      },
      false);
  if (QuitAsked(c) || con.LastKey != key::kEnter || count == 0) return;

  const RecordPlace before = PlaceOf(s);
  const store::StoreStatus status = s.SkipEntries(s.CurrentIndex, count, s.CurrentRecNo, Position(s));
  if (status < 0) {
    ShowMoveStatus(c, status, before);
    return;
  }
  if (status != kStatusOk) ShowStatus(con, status);
  // Past either end the store has stopped on the last or first record: that one is shown.
  if (status == kStatusOk || status == store::kStatusSkipBottom || status == store::kStatusSkipTop) {
    if (!LoadMovedRecord(c, before)) return;
  }
  c.shell.EditMode = kModeEdit;
}

void FastFind(CommandContext& c, ActionName) {
  store::Store& s = c.store;
  console::Console& con = c.console;
  if (SaysBookIsEmpty(c)) return;
  const IndexKeyField& keyField = kIndexKeyFields[static_cast<size_t>(s.CurrentIndex)];
  const int16_t notedPage = c.form.CurrentPage;
  c.form.CurrentPage = keyField.page;
  // Hot keys are ordinary keys while the search text is typed.
  const uint16_t notedMenu = c.shell.MenuActive;
  c.shell.MenuActive = 1;

  con.SetStandingPrompt(kFastFindPrompt);
  BlankWorkRecord(s, 1);
  con.clearmessageline();
  con.showmessage(con.StandingPrompt);
  if (c.form.CurrentPage == 1) c.recordForm.Draw();
  con.MessageShown = 0;
  do {
    console::editstring(c.fields, std::span<char>(s.WorkRecord.Field(keyField.field), keyField.length + 1u),
                        keyField.row, keyField.column, keyField.length, forms::FieldPictureOf(keyField.field), 1,
                        kFieldFg, kFieldBg, con.LastKey);
  } while (!EndsChoice(con.LastKey));
  c.shell.MenuActive = notedMenu;

  // The form holds the search text in a blank record: unless a record is found and read,
  // the record shown before comes back, so the search text is never saved over a record.
  bool found = false;
  if (!QuitAsked(c) && con.LastKey == key::kEnter) {
    const RecordPlace before = PlaceOf(s);
    const store::StoreStatus status = s.FindByKey(s.CurrentIndex, s.CurrentRecNo, Position(s));
    if (status != kStatusOk)
      ShowMoveStatus(c, status, before);
    else
      found = LoadMovedRecord(c, before);
  }
  if (!found)
    s.WorkRecord = s.CurrentRecord;
  else if (InFormMode(c))
    c.shell.EditMode = kModeEdit;

  if (c.form.CurrentPage != notedPage) c.form.FormShown = 0;
  c.form.CurrentPage = notedPage;
  con.SetStandingPrompt("");
}

void SetIndex(CommandContext& c, ActionName) {
  store::Store& s = c.store;
  console::Console& con = c.console;
  con.showcursor();
  const int16_t notedPage = c.form.CurrentPage;
  const uint16_t notedMenu = c.shell.MenuActive;
  // The choice starts at "last", whatever index is current.
  int chosen = 0;
  platform::KeyCode k = 0;
  for (bool first = true; !EndsChoice(k); first = false) {
    const IndexKeyField& keyField = kIndexKeyFields[static_cast<size_t>(chosen)];
    const std::string text = std::string(kCurrentIndexText) + s.Indexes[s.CurrentIndex].name + kSelectIndexText +
                             keyField.name;
    con.clearmessageline();
    // The prompt beeps once when it appears, not again for every arrow.
    if (first) {
      con.showmessage(text.c_str());
      con.flushkeys();
    } else {
      con.showquietmessage(text.c_str());
    }
    c.form.CurrentPage = keyField.page;
    c.shell.MenuActive = 1;
    if (c.form.CurrentPage == 1) c.recordForm.Draw();
    con.gotoxy(keyField.column, keyField.row);
    k = con.readkey();
    if (k == key::kUp || k == key::kLeft) chosen = std::max(0, chosen - 1);
    if (k == key::kDown || k == key::kRight) chosen = std::min(store::kIndexCount - 1, chosen + 1);
    if (k == key::kPaste) console::RefusePaste(con);
  }
  if (k == key::kEnter) {
    s.SetCurrentIndex(chosen);
    // The current record stays; only the order of later moves changes.
    if (s.ActiveCount > 0 && s.FindByRecNo(chosen, s.CurrentRecNo, Position(s)) < 0)
      ShowStoreError(con, "Cannot find the record in the new order: ", s.LastError);
  }
  QuitAsked(c);
  if (c.form.CurrentPage != notedPage) c.form.FormShown = 0;
  c.form.CurrentPage = notedPage;
  s.WorkRecord = s.CurrentRecord;
  c.shell.MenuActive = notedMenu;
}

}  // namespace zantp::commands
