/*
 * Runs passes of the main loop with queued keys over a small book, then compares the shell state,
 * the message line, the work record and the stored fields. A typical test starts the book, makes
 * one pass in which the menus give a command, and makes another whose keys type into the form and
 * end it. Typing overwrites from the start of a field, so X in Ann gives Xnn and typed values can
 * be told from stored ones. Faults are armed between the two passes, so that they meet the save
 * and not the setup.
 */
#include "app/record_editing.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/shell_fixture_test.h"
#include "platform/file_system_wrapper.h"

namespace zantp::app {
namespace {

using testing::key::kEnter;
using testing::key::kEsc;
using platform::KeyCode;
using RecordEditingLoop = testing::ShellFixture;

// The low byte of these Alt codes is zero, while the letter codes in the tests carry their
// character there, as 0x1F73 does for s.
constexpr KeyCode kAltA = 0x1E00, kAltD = 0x2000, kAltX = 0x2D00, kAltN = 0x3100;

// The parentheses matter: with braces the deque would be built from a list of two values instead
// of n Enters.
std::deque<KeyCode> Enters(int n) { return std::deque<KeyCode>(static_cast<size_t>(n), kEnter); }

TEST_F(RecordEditingLoop, EnterThroughTheFieldsSavesEachNewRecordAndStaysInAddMode) {
  Start({}, {kEnter});
  menus.choices = {"Add"};
  Passes({});  // menu mode: Add chosen
  ASSERT_EQ(state.EditMode, commands::kModeAdd);
  std::deque<KeyCode> keys;
  Type(keys, "Ann");
  keys.push_back(kEnter);
  Type(keys, "Smith");
  // With the Enter after Ann this makes eight, enough to go past the last field; that ends the
  // form and saves the record.
  keys.insert(keys.end(), 7, kEnter);
  Passes(keys);
  EXPECT_EQ(StoredRecords(), 1u);
  EXPECT_EQ(StoredField(0, 1), "Ann");
  EXPECT_EQ(StoredField(0, 2), "Smith");
  EXPECT_EQ(state.MenuActive, 0);
  EXPECT_EQ(commands::RecordIsBlank(store.WorkRecord), 1) << "ready for the next record";
  EXPECT_EQ(Message(), "Add a record");

  Passes(Enters(8));  // a blank form counts as unchanged
  EXPECT_EQ(StoredRecords(), 1u);
}

TEST_F(RecordEditingLoop, EscOnAnUnchangedRecordGoesBackToTheMenusWithoutAQuestion) {
  Start({{"Ann", "Smith"}});
  menus.choices = {"Edit"};
  Passes({});
  Passes({kEsc});
  EXPECT_EQ(state.MenuActive, 1);
  EXPECT_EQ(state.FormEditing, 0);
  // A question, once asked, would still stand on the message line here.
  EXPECT_NE(Message(), kSaveQuestion);
  EXPECT_EQ(Work(2), "Smith");
}

TEST_F(RecordEditingLoop, TheSaveQuestionSavesAbandonsOrGoesOnEditing) {
  struct Case {
    KeyCode answer;
    bool saved;
    uint16_t menuActive, formEditing;
    const char* shown;  // field 1 in the form afterwards
  };
  // S and the quit event write Xnn and go back to the menus, and A brings Ann back from the stored
  // record. C and Esc leave Ann on the disk while the form stays open with Xnn.
  const Case cases[] = {
      {0x1F73, true, 1, 0, "Xnn"},    // s
      {0x1E41, false, 1, 0, "Ann"},   // A
      {0x2E63, false, 0, 1, "Xnn"},   // c
      {kEsc, false, 0, 1, "Xnn"},     // Esc continues editing, as c does
      {platform::key::kQuit, true, 1, 0, "Xnn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.answer));
    // A case that saves leaves Xnn on the disk, so each one starts from a new book.
    RemoveBook();
    Start({{"Ann", "Smith"}});
    menus.choices = {"Edit"};
    Passes({});
    std::deque<KeyCode> keys;
    Type(keys, "X");
    keys.push_back(kEsc);
    keys.push_back(0x2D78);  // x: not an answer, ignored
    keys.push_back(c.answer);
    Passes(keys);
    // An empty queue shows that the x was read and passed over, and that the answer after it was
    // read too.
    EXPECT_TRUE(device.later.empty());
    EXPECT_EQ(StoredField(0, 1), c.saved ? "Xnn" : "Ann");
    EXPECT_EQ(state.MenuActive, c.menuActive);
    EXPECT_EQ(state.FormEditing, c.formEditing);
    EXPECT_EQ(Work(1), c.shown);
  }
}

TEST_F(RecordEditingLoop, ContinueKeepsWhatWasTypedAndEscAsksAgain) {
  Start({}, {kEnter});
  menus.choices = {"Add"};
  Passes({});
  std::deque<KeyCode> keys;
  Type(keys, "Ann");
  keys.push_back(kEsc);
  keys.push_back(0x2E43);  // C
  Passes(keys);
  EXPECT_EQ(state.MenuActive, 0);
  EXPECT_EQ(Work(1), "Ann");
  // PrepareEdit mutes its own messages, so the one further beep in the next pass is the
  // question's.
  const long beeps = device.beeps;
  Passes({kEsc, 0x1F53});  // the next pass, still in Add mode with Ann kept: Esc, S
  EXPECT_EQ(device.beeps, beeps + 1) << "the question was asked again";
  EXPECT_EQ(Message(), kSaveQuestion);
  EXPECT_EQ(StoredRecords(), 1u);
  EXPECT_EQ(StoredField(0, 1), "Ann");
}

TEST_F(RecordEditingLoop, CtrlEndSavesAndGoesBackToTheMenus) {
  Start({{"Ann", "Smith"}});
  menus.choices = {"Edit"};
  Passes({});
  // Enter moves to the second field, where J over the S of Smith gives Jmith; Ctrl-End then ends
  // the form without going through the remaining fields.
  std::deque<KeyCode> keys = {kEnter};
  Type(keys, "J");
  keys.push_back(platform::key::kCtrlEnd);
  Passes(keys);
  EXPECT_EQ(StoredField(0, 2), "Jmith");
  EXPECT_EQ(state.MenuActive, 1);
  EXPECT_EQ(state.FormEditing, 0);
}

TEST_F(RecordEditingLoop, ACopyIsAppendedOnlyWhenAFieldWasChanged) {
  Start({{"Ann", "Smith"}});
  menus.choices = {"Copy"};
  Passes({});
  // These Enters leave the form in Copy mode with the same values, so the next pass can change the
  // first field and append Bnn at index 1. Record 0 must still read Ann, which an update in place
  // would have overwritten.
  Passes(Enters(8));
  EXPECT_EQ(StoredRecords(), 1u) << "an unchanged copy writes nothing";
  std::deque<KeyCode> keys;
  Type(keys, "B");
  keys.insert(keys.end(), 8, kEnter);
  Passes(keys);
  ASSERT_EQ(StoredRecords(), 2u);
  EXPECT_EQ(StoredField(1, 1), "Bnn");
  EXPECT_EQ(StoredField(1, 2), "Smith");
  EXPECT_EQ(StoredField(0, 1), "Ann");
}

TEST_F(RecordEditingLoop, AFieldChangedAndChangedBackIsNoChange) {
  Start({{"Ann", "Smith"}});
  menus.choices = {"Edit"};
  Passes({});
  const std::vector<uint8_t> before = DataFile();
  // B makes Bnn, Left steps back over it and A restores Ann. Records are compared by content and
  // not by keystrokes, so Esc asks nothing and the data file stays the same byte for byte.
  std::deque<KeyCode> keys;
  Type(keys, "B");
  keys.push_back(platform::key::kLeft);
  Type(keys, "A");
  keys.push_back(kEsc);
  Passes(keys);
  EXPECT_NE(Message(), kSaveQuestion);
  EXPECT_EQ(DataFile(), before);
}

TEST_F(RecordEditingLoop, AHotKeySavesTheRecordAndItsCommandRunsInTheSamePass) {
  Start({}, {kEnter});
  menus.choices = {"Add"};
  Passes({});
  std::deque<KeyCode> keys;
  Type(keys, "Ann");
  // Alt-A ends the form through the default case of FinishForm: Ann is saved, and then Add runs
  // and leaves a blank work record.
  keys.push_back(kAltA);
  Passes(keys);
  EXPECT_EQ(StoredRecords(), 1u);
  EXPECT_EQ(state.EditMode, commands::kModeAdd);
  EXPECT_EQ(commands::RecordIsBlank(store.WorkRecord), 1);

  // Alt-D with data: the record is saved first and then the question is about it.
  keys.clear();
  Type(keys, "Bob");
  keys.push_back(kAltD);
  keys.push_back(0x1579);  // y
  Passes(keys);
  ASSERT_EQ(StoredRecords(), 2u);
  // A record takes 272 bytes with its deletion mark at offset 270, so the second record's mark is
  // byte 272 + 270 = 542 and the first one's is byte 270.
  EXPECT_EQ(DataFile()[272 + 270], 1) << "the record just added is the one deleted";
  EXPECT_EQ(DataFile()[270], 0);
}

TEST_F(RecordEditingLoop, CtrlPgUpOnABlankAddLoadsTheCurrentRecordForEditing) {
  Start({{"Ann", "Smith"}});
  menus.choices = {"Add"};
  Passes({});
  // With nothing typed SaveRecord has nothing to save, so the current record is read again instead
  // of stepping to the one before. The book has an active record, which lets the mode change to
  // Edit.
  Passes({platform::key::kCtrlPgUp});
  EXPECT_EQ(state.EditMode, commands::kModeEdit);
  EXPECT_EQ(Work(2), "Smith");
  EXPECT_EQ(state.MenuActive, 0);
}

TEST_F(RecordEditingLoop, AltXSavesAChangedRecordAndEndsWithoutAQuestion) {
  Start({{"Ann", "Smith"}});
  menus.choices = {"Edit"};
  Passes({});
  std::deque<KeyCode> keys;
  Type(keys, "Z");
  keys.push_back(kAltX);
  device.later = keys;
  // The pass is made directly because its result is under test: false ends the program.
  EXPECT_FALSE(shell.MainLoopPass());
  EXPECT_EQ(StoredField(0, 1), "Znn");
}

// A save that fails: the message names the cause, nothing on disk changes, the form keeps
// the record as typed and stays open, and nothing that follows the save runs.
TEST_F(RecordEditingLoop, AFailedSaveKeepsTheTypedRecordAndTheEditOpen) {
  struct Case {
    const char* what;
    const char* command;
    std::deque<KeyCode> ending;
  };
  const Case cases[] = {
      {"Enter in Add mode", "Add", Enters(8)},
      {"Alt-X in Add mode", "Add", {kAltX}},
      {"Alt-D in Add mode (no question follows)", "Add", {kAltD}},
      {"Enter in Edit mode", "Edit", Enters(8)},
      {"Ctrl-End in Edit mode", "Edit", {platform::key::kCtrlEnd}},
      {"Esc and S in Edit mode", "Edit", {kEsc, 0x1F73}},
      {"Alt-N in Edit mode", "Edit", {kAltN}},
  };
  struct Failure {
    const char* what;
    std::function<void(platform::FaultFileSystem&)> start;
  };
  // Each failure meets each of the seven endings, 3 x 7 = 21 runs. The full disk lasts until it is
  // switched off; the other two are set for one sync or one write.
  const Failure failures[] = {
      {"a full disk", [](platform::FaultFileSystem& f) { f.FailAll(true); }},
      {"a failed sync", [](platform::FaultFileSystem& f) { f.FailSyncAt(1); }},
      {"a failed index write", [](platform::FaultFileSystem& f) { f.FailWriteAt(2); }},
  };
  for (const Failure& failure : failures) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", " + failure.what);
      RemoveBook();
      Start({{"Ann", "Smith"}});
      menus.choices = {c.command};
      Passes({});
      // Taken after the menu pass and before the fault is armed, so a difference can come only
      // from the failed save.
      const auto before = mem.Bytes("/book/ZANTP.DTA");
      const auto index = mem.Bytes("/book/I1ZANTP.INX");
      std::deque<KeyCode> keys;
      Type(keys, "Q");
      keys.insert(keys.end(), c.ending.begin(), c.ending.end());
      keys.push_back(kEnter);  // dismisses the message
      failure.start(faults);
      device.later = keys;
      // This holds for Alt-X too: no quit is pending on the console, so KeepEditOpen empties the
      // action that would have ended the program.
      EXPECT_TRUE(shell.MainLoopPass()) << "the program goes on";
      // All three are reset whichever was armed, because the retry below and the setup of the next
      // round have to succeed.
      faults.FailAll(false);
      faults.FailSyncAt(0);
      faults.FailWriteAt(0);
      EXPECT_TRUE(device.later.empty());
      EXPECT_EQ(Message().rfind("Record not saved: injected", 0), 0u) << Message();
      EXPECT_EQ(mem.Bytes("/book/ZANTP.DTA"), before);
      EXPECT_EQ(mem.Bytes("/book/I1ZANTP.INX"), index);
      // Q stands alone in the blank form of Add, while in Edit mode it replaces the A of Ann.
      EXPECT_EQ(Work(1), std::string(c.command) == "Add" ? "Q" : "Qnn");
      EXPECT_EQ(state.MenuActive, 0);
      EXPECT_EQ(state.FormEditing, 1);
      EXPECT_TRUE(state.PendingAction.empty());

      // Once the disk has room again, the same record is saved.
      Passes({platform::key::kCtrlEnd});
      ASSERT_GE(StoredRecords(), 1u);
      // The last record is the right one in both modes: Add appends at index 1, and Edit changes
      // the only record, at index 0. The check above keeps the subtraction from going below zero.
      EXPECT_EQ(StoredField(StoredRecords() - 1, 1), std::string(c.command) == "Add" ? "Q" : "Qnn");
    }
  }
}

TEST_F(RecordEditingLoop, PrepareEditShowsTheModeTitleAndWarnsOfALowDisk) {
  Start({{"Ann", "Smith"}});
  mem.SetFreeBytes(1000);
  menus.choices = {"Edit"};
  Passes({});
  device.later = {kEnter, kEsc};  // the warning's key, then Esc in the form
  // In menu mode PrepareEdit returns at once, so the low space is first told by this direct call.
  // It takes the Enter for the warning, and the Esc stays queued because no form runs.
  shell.editing().PrepareEdit();
  EXPECT_EQ(device.later.size(), 1u);
  EXPECT_EQ(Message(), "Edit a record");
  EXPECT_EQ(device.beeps, 0) << "the notes of PrepareEdit are quiet";
}

// A file system whose free space cannot be known.
class NoFreeSpaceAnswer final : public platform::FileSystemWrapper {
 public:
  using FileSystemWrapper::FileSystemWrapper;
  // Fails without writing the output value, so a caller must go by the status alone.
  platform::Status FreeBytes(const std::string&, double*) override { return platform::Status::Error(38, "no statvfs"); }
};

// A query that fails is not taken for a full disk: the check answers kStatusOk, and PrepareEdit
// would show no warning.
TEST(FreeSpaceCheck, WarnsOfNothingWhenTheFreeSpaceCannotBeKnown) {
  platform::MemFileSystem mem;
  NoFreeSpaceAnswer fs(mem);
  store::NullStoreUi ui;
  store::Store store(fs, "/book", ui);
  store.InitStore();
  store.OpenStore();
  EXPECT_EQ(store.CheckDiskSpace(), store::kStatusOk);
  store.CloseStore();
}

}  // namespace
}  // namespace zantp::app
