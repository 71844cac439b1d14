#include "app/shell.h"

#include <time.h>

#include <cstdlib>

#include "app/dispatch.h"
#include "commands/store_messages.h"
#include "commands/work_record.h"
#include "commands/show_status.h"
#include "console/text_utils.h"
#include "console/typed_editors.h"
#include "platform/key_codes.h"

namespace zantp::app {

namespace {

struct NoticeLine {
  int row;
  const char* text;
};

// Column 10 of rows 5 to 20; rows 8, 13, 14, 18 and 19 stay blank.
constexpr NoticeLine kNotice[] = {
    {5, "zantp: names, addresses and telephone numbers"},
    {6, "The address book is kept in the folder zantp was started in, in"},
    {7, "ZANTP.DTA with its two indexes, I1ZANTP.INX and I2ZANTP.INX."},
    {9, "The menu bar on the top row holds every command. Left and Right move"},
    {10, "along it, Enter or Down opens a menu, Enter runs the highlighted item,"},
    {11, "its coloured letter runs it at once, and Esc goes back. F1 hides or"},
    {12, "shows the help line at the foot of the screen."},
    {15, "In the form Enter, Tab and the arrows move between the fields, Ctrl-End"},
    {16, "saves the record and Esc leaves it (asking first when it has changed)."},
    {17, "Alt-A adds, Alt-E edits, Alt-Y copies and Alt-D deletes a record."},
    {20, "Alt-X saves the record in the form and ends the program."},
};
constexpr int kNoticeColumn = 10;
constexpr size_t kMemoryNeeded = 36000;

}  // namespace

// Members are built in the order the class declares them, not the order written here. The form,
// the context and the menus keep hold of state_, fields_ and form_, so those must stay declared
// before them.
Shell::Shell(console::Console& console, store::Store& store, std::string programFolder,
             menus::CellAllocator allocate)
    : console_(console),
      store_(store),
      recordForm_(console, store.fs(), fields_, form_, commands::RecordSlotsOf(store.WorkRecord), state_.PendingAction,
                  state_.MenuActive, std::move(programFolder)),
      context_{console, store, state_, form_, recordForm_, fields_},
      menus_(console, MenusView(), std::move(allocate)) {}

menus::MenuShell Shell::MenusView() {
  return menus::MenuShell{
      state_.PendingAction,
      state_.MenuActive,
      state_.FormEditing,
      state_.FormKeyUsed,
      state_.RootMenuAction,
      state_.RootMenuName,
      [this](platform::KeyCode key) { return bindings_.FindFormKey(key) != 0; },
      [this](uint16_t& value, int row, int column) {
        console::editlogical(fields_, value, row, column, 1, 0, 7, console_.LastKey);
      },
      [this] { RedrawScreen(); },
      // The wheel over the form (not over the message line) moves as Ctrl-PgDn and
      // Ctrl-PgUp do in the menus.
      [this](const platform::MouseEvent& e) {
        if (e.row == console::kMessageRow) return false;
        return bindings_.FindFormKey(e.button == platform::MouseEvent::kWheelDown ? platform::key::kCtrlPgDn
                                                                                 : platform::key::kCtrlPgUp) != 0;
      },
  };
}

void Shell::RedrawScreen() {
  console_.setcolors(7, 0);
  console_.fullclearwindow();
  console_.clearwindow();
  // Clearing the screen wiped the form's background too; the flag must say so, or Draw would take
  // it as still there.
  form_.FormShown = 0;
  recordForm_.Draw();
}

// The quit event is tested before the key tables, so no binding can take it over. True ends the
// form, and the action then runs in the same pass.
bool Shell::FindHotKey(platform::KeyCode key) {
  if (key == platform::key::kQuit) {
    state_.PendingAction = commands::kQuitAction;
    return true;
  }
  return bindings_.FindHotKey(key) != 0;
}

void Shell::ShowNotice() {
  console_.setcolors(7, 0);
  console_.fullclearwindow();
  console_.clearwindow();
  for (const NoticeLine& line : kNotice) {
    console_.gotoxy(kNoticeColumn, line.row);
    console_.writetext(line.text);
  }
  console_.gotoxy(1, 23);
  console_.writetext(kNoticePrompt);
  commands::ReadAnyKey(console_);
}

bool Shell::MemoryTest() {
  // The block is only a probe and is given back at once; nothing is reserved for later.
  void* block = std::malloc(kMemoryNeeded);
  if (block != nullptr) {
    std::free(block);
    return true;
  }
  console_.setcolors(7, 0);
  console_.showcursor();
  console_.clearwindow();
  console_.stdprintf("%s\n", kNoMemory);
  farewell_ = kNoMemory;
  return false;
}

bool Shell::Initialise() {
  const struct timespec pause = {0, 1000000};
  nanosleep(&pause, nullptr);
  console_.fullclearwindow();
  if (!console_.initvideo(console_.VideoSegment)) return false;
  console_.setcolors(7, 0);
  console_.clearwindow();

  console_.MessageShown = 0;
  form_.CurrentPage = 1;
  form_.FormShown = 0;
  fields_.NoEcho = 0;
  console_.MessageBeep = 1;

  bindings_.BindKeys();
  // Menu mode is switched on only after the store has opened, so a failed start never reaches the
  // menus.
  if (!StartStore()) return false;
  state_.MenuActive = 1;
  console_.SetStandingPrompt("");
  return true;
}

bool Shell::StartStore() {
  store_.InitStore();
  store_.CriteriaRecord.ClearFields();
  // A book that cannot be opened for writing (a read-only file, folder or mount) is opened
  // for reading, if it can be read: it can be browsed, and every change says why not. A
  // folder in which no file can be made is such a book even where its files could be
  // written: a save would fail at its journal and a pack at its packed copy, so the book is
  // opened for reading from the start and nothing in it is written.
  std::string readOnlyWhy;
  store::StoreStatus status = store::kStatusIoError;
  const platform::Status folder = store_.fs().CheckFolderWritable(store_.FolderPath());
  if (folder.ok()) {
    status = store_.OpenStore();
    if (status == store::kStatusIoError) readOnlyWhy = store_.LastError;
  } else {
    readOnlyWhy = folder.message();
  }
  if (!readOnlyWhy.empty()) {
    store_.InitStore();
    status = store_.OpenStoreForReading();
    if (status < 0) {
      // Neither way: the cause of the first refusal is the one to tell.
      if (status != store::kStatusLocked) store_.LastError = readOnlyWhy;
      if (status != store::kStatusLocked) status = store::kStatusIoError;
    }
  }
  if (status < 0) {
    // Nothing was opened: no empty book stands in for one that cannot be read.
    commands::ShowStoreError(console_, status == store::kStatusLocked ? "" : "Cannot start: ", store_.LastError);
    farewell_ = "zantp: " + store_.LastError;
    return false;
  }
  commands::BlankWorkRecord(store_, 2);
  if (store_.ReadOnly()) {
    state_.ReadOnlyWhy = readOnlyWhy;
    commands::ShowStoreError(console_, commands::kReadOnlyLead, readOnlyWhy);
  }
  // Changes that a run cut short had made durable, now in the book: the user was told of
  // them either as saved or as changes that this start might still apply.
  if (!store_.ReplayedChanges.empty()) commands::ShowAndWait(console_, commands::ReplayedText(store_.ReplayedChanges));

  // What the open found wrong with the files, each named; then what cures it.
  for (const std::string& damage : store_.Damage) commands::ShowStoreError(console_, "", damage);
  if (store_.IndexesRebuilt) ShowReindexAdvice();
  // A reindex cannot run on a book open for reading only: it is not offered.
  const bool reindexCures = !store_.ReadOnly();
  // An abnormal end is told only when there was one: a damaged book that opens as after one
  // has said what is wrong instead. Rebuilt indexes do not hide it.
  const bool abnormal = status == store::kStatusAbnormalExit;
  if (store_.PreviousRunEndedBadly && !abnormal) commands::ShowStatus(console_, store::kStatusAbnormalExit);
  if (status != store::kStatusOk && (!abnormal || store_.PreviousRunEndedBadly)) commands::ShowStatus(console_, status);
  // Until the indexes are rebuilt the book shows no records: say what cures it.
  if (status == store::kStatusAbnormalExit && reindexCures) ShowReindexAdvice();
  if (store_.ActiveCount > 0 && status != store::kStatusAbnormalExit) {
    if (commands::ReadCurrentRecord(store_) == store::kStatusIoError)
      commands::ShowStoreError(console_, "Cannot read the record: ", store_.LastError);
  }
  return true;
}

void Shell::ShowReindexAdvice() {
  char text[console::kMessageSize];
  console::jointext(kReindexAdvice, kPressAnyKeyToContinue, text);
  console_.clearmessageline();
  console_.showmessage(text);
  console_.flushkeys();
  commands::ReadAnyKey(console_);
  console_.setcolors(7, 0);
}

void Shell::MenuChoice() {
  // Once the terminal has gone (or the program was told to end) the menus ask nothing:
  // menu mode ends at once, as the exit question's yes would end it.
  if (console_.QuitPending() && state_.MenuActive) {
    state_.PendingAction = commands::kQuitAction;
    return;
  }
  if (menuStep_ != nullptr)
    menuStep_->menuchoice();
  else
    menus_.menuchoice();
  // The quit event can also arrive while the menu waits for a key, hence a second look. In form
  // mode FindHotKey has dealt with it.
  if (console_.QuitPending() && state_.MenuActive) state_.PendingAction = commands::kQuitAction;
}

bool Shell::MainLoopPass() {
  // The action must be cleared first, or a pass that chooses nothing would repeat the last
  // command.
  state_.PendingAction = {};
  editing_.PrepareEdit();
  editing_.RunForm();
  editing_.FinishForm();
  MenuChoice();
  DispatchAction(context_);
  return state_.PendingAction != commands::kQuitAction;
}

void Shell::ShutDown() {
  // The store is closed while the screen can still show an error. The window is cleared right
  // after, so farewell_ keeps the text for later.
  if (store_.CloseStore() == store::kStatusIoError) {
    commands::ShowStoreError(console_, "Not closed properly: ", store_.LastError);
    farewell_ = "zantp: the address book was not closed properly: " + store_.LastError;
  }
  console_.showcursor();
  console_.setcolors(7, 0);
  console_.clearwindow();
  console_.setborder(0);
  console_.flushkeys();
}

int Shell::Run() {
  // Without a screen there is nothing to show the notice on (the console has said why).
  if (!console_.initvideo(console_.VideoSegment)) return 1;
  ShowNotice();
  if (!MemoryTest()) return 0;
  if (!Initialise()) {
    console_.showcursor();
    console_.setcolors(7, 0);
    console_.clearwindow();
    // The book could not be opened (Farewell says why on standard error).
    return 1;
  }
  while (MainLoopPass()) {
  }
  ShutDown();
  return 0;
}

}  // namespace zantp::app
