/*
 * Calls Add, Edit, Copy and Delete directly on a small book and checks the shell state, the form's
 * record and, for deletes, the bytes of the data file. Keys are queued in device.later before the
 * call, and what remains there tells whether a question or message was reached. Records lie 272
 * bytes apart in the order they were added, while the current record follows the order of last
 * names, so the two orders often differ.
 */
#include "commands/record_commands.h"

#include <gtest/gtest.h>

#include "commands/command_fixture_test.h"
#include "platform/key_codes.h"

namespace zantp::commands {
namespace {

namespace key = platform::key;
using platform::KeyCode;
using RecordCommands = testing::CommandFixture;

TEST_F(RecordCommands, AddOpensABlankFormInAddMode) {
  OpenWith({{"Ann", "Smith"}});
  Add(context, "Add");
  EXPECT_EQ(shell.MenuActive, 0);
  EXPECT_EQ(shell.FormEditing, 1);
  EXPECT_EQ(shell.EditMode, kModeAdd);
  EXPECT_EQ(form.CurrentPage, 1);
  EXPECT_EQ(RecordIsBlank(store.WorkRecord), 1);
  EXPECT_EQ(Field(store.CurrentRecord, 2), "Smith") << "the stored record is left alone";
}

TEST_F(RecordCommands, EditAndCopyOpenTheCurrentRecordInTheirMode) {
  for (auto [command, mode] : {std::pair<CommandFn, int16_t>{Edit, kModeEdit}, {Copy, kModeCopy}}) {
    OpenWith({{"Ann", "Smith"}, {"Bob", "Jones"}});
    // Empties the form first, so the name found afterwards must come from the read that
    // EditCurrent makes before it opens the edit.
    store.WorkRecord.ClearFields();
    command(context, "");
    EXPECT_EQ(shell.EditMode, mode);
    EXPECT_EQ(shell.MenuActive, 0);
    EXPECT_EQ(shell.FormEditing, 1);
    EXPECT_EQ(Field(store.WorkRecord, 2), "Jones");
    EXPECT_EQ(store.WorkRecord, store.CurrentRecord);
    store.CloseStore();
  }
}

TEST_F(RecordCommands, EditAndCopyOnAnEmptyBookSayDataFileIsEmptyAndChangeNothing) {
  for (CommandFn command : {Edit, Copy}) {
    OpenWith({});
    // Puts back the starting state, menu active and no edit mode, which the command must leave as
    // it is.
    shell = ShellState{};
    device.later = {key::kEnter};
    command(context, "");
    EXPECT_EQ(Message().substr(Message().find_first_not_of(' ')), "Data file is empty; press any key to continue...");
    EXPECT_TRUE(device.later.empty()) << "waits for one key";
    EXPECT_EQ(shell.MenuActive, 1);
    EXPECT_EQ(shell.EditMode, kModeNone);
    store.CloseStore();
  }
}

TEST_F(RecordCommands, EditOpensNoEditOnARecordThatCannotBeRead) {
  OpenWith({{"Ann", "Smith"}});
  const store::DataRecord shown = store.WorkRecord;
  // Leaves 100 of the record's 272 bytes, so the read ends in kStatusIoError and EditCurrent
  // returns before OpenEdit touches the shell.
  ReopenAndCutDataFile(100);
  device.later = {key::kEnter};
  Edit(context, "Edit");
  EXPECT_EQ(shell.MenuActive, 1);
  EXPECT_EQ(shell.FormEditing, 0);
  EXPECT_EQ(store.WorkRecord, shown);
  EXPECT_NE(Message().find("Cannot read the record: "), std::string::npos) << Message();
  EXPECT_NE(Message().find("ZANTP.DTA"), std::string::npos) << Message();
}

TEST_F(RecordCommands, DeleteWithYesMarksTheRecordAndShowsTheNextInOrder) {
  OpenWith({{"Ann", "Smith"}, {"Bob", "Jones"}, {"Cy", "Brown"}});
  ASSERT_EQ(Field(store.WorkRecord, 2), "Brown");
  device.later = {0x1579};  // y
  Delete(context, "Delete");
  EXPECT_EQ(Field(store.WorkRecord, 2), "Jones");
  EXPECT_EQ(store.WorkRecord, store.CurrentRecord);
  // Brown was added third and is record 2, which starts at byte 544. Its deleted flag takes the
  // last two bytes, 814 and 815, and reads 1 then 0.
  EXPECT_EQ(DataFile()[2 * 272 + 270], 1);
  EXPECT_EQ(DataFile()[2 * 272 + 271], 0);
  EXPECT_EQ(store.ActiveCount, 2);
  EXPECT_EQ(Message(), "") << "the question is taken off";
}

TEST_F(RecordCommands, DeleteOfTheLastRecordInOrderShowsThePreviousOne) {
  OpenWith({{"Ann", "Smith"}, {"Bob", "Jones"}});
  // Stepping through the index changes only the record number and the position; ReadCurrentRecord
  // then brings Smith into the form. Smith has no successor, so the delete must fall back to
  // Jones.
  store.FirstEntry(0, store.CurrentRecNo, store.Indexes[0].position);
  store.NextEntry(0, store.CurrentRecNo, store.Indexes[0].position);
  ASSERT_EQ(ReadCurrentRecord(store), store::kStatusOk);
  ASSERT_EQ(Field(store.WorkRecord, 2), "Smith");
  device.later = {0x1559};  // Y
  Delete(context, "Delete");
  EXPECT_EQ(Field(store.WorkRecord, 2), "Jones");
}

TEST_F(RecordCommands, AnswersOtherThanYesDeleteNothing) {
  // ConfirmDelete starts its answer at 0 and goes on only for 1, so n, Enter, Esc and the quit
  // event all count as no. Comparing the whole file shows that nothing at all was written.
  for (KeyCode answer : {KeyCode{0x316E}, key::kEnter, key::kEsc, key::kQuit}) {
    OpenWith({{"Ann", "Smith"}});
    const std::vector<uint8_t> before = DataFile();
    device.later = {answer};
    Delete(context, "Delete");
    EXPECT_EQ(DataFile(), before) << std::hex << answer;
    EXPECT_EQ(store.ActiveCount, 1);
    EXPECT_EQ(Field(store.WorkRecord, 2), "Smith");
    store.CloseStore();
  }
}

TEST_F(RecordCommands, DeletingTheOnlyRecordEmptiesTheFormAndInFormModeGoesOnAsAnAdd) {
  for (uint16_t menuActive : {1, 0}) {
    OpenWith({{"Ann", "Smith"}});
    shell = ShellState{};
    shell.MenuActive = menuActive;
    shell.EditMode = kModeEdit;
    device.later = {0x1579, key::kEnter};  // y, then the key for the message
    Delete(context, "Delete");
    EXPECT_EQ(Message().substr(Message().find_first_not_of(' ')), "Data file is empty; press any key to continue...");
    EXPECT_EQ(RecordIsBlank(store.WorkRecord), 1);
    // Blanking with 2 empties CurrentRecord along with the form, so the two stay equal and nothing
    // of the deleted record remains in either.
    EXPECT_EQ(RecordDiffers(store.WorkRecord, store.CurrentRecord), 0);
    EXPECT_EQ(shell.EditMode, menuActive ? kModeEdit : kModeAdd);
    EXPECT_EQ(store.ActiveCount, 0);
    store.CloseStore();
  }
}

TEST_F(RecordCommands, DeleteRefusesABlankFormInFormModeAndAnEmptyBookInMenuMode) {
  OpenWith({});
  device.later = {key::kEnter};
  Delete(context, "Delete");
  EXPECT_NE(Message().find("Data file is empty"), std::string::npos);

  // The test for an empty book applies only while the menu is active. In form mode the blank form
  // itself is what Delete refuses.
  shell.MenuActive = 0;
  device.later = {key::kEnter, 0x1579};
  Delete(context, "Delete");
  EXPECT_NE(Message().find(kCannotDeleteBlank), std::string::npos) << Message();
  EXPECT_EQ(device.later.size(), 1u) << "one key dismisses it; no question is asked";
}

TEST_F(RecordCommands, DeleteAsksAboutTheCurrentRecordEvenWhenTheFormDidNotShowIt) {
  OpenWith({{"Ann", "Smith"}, {"Bob", "Jones"}});
  // Both records in memory are blank, but CurrentRecNo still points to Jones. Delete reads that
  // record, sees that the form differs and draws it before asking.
  BlankWorkRecord(store, 2);  // as after a start whose read of the record failed
  form.FormShown = 1;
  device.later = {0x316E};  // n
  Delete(context, "Delete");
  EXPECT_EQ(Field(store.WorkRecord, 2), "Jones") << "the form shows the record asked about";
  EXPECT_EQ(forms::testing::RowText(console, 12, 46, 5), "Jones");

  // The refused delete filled the form with Jones, so it is blanked again to put the second delete
  // to the same test.
  BlankWorkRecord(store, 2);
  device.later = {0x1579};  // y
  Delete(context, "Delete");
  // The record was flagged with its own bytes, not the blank form's.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(DataFile().data() + 272 + 14)), "Jones");
  // Jones is record 1, so its flag lies at 272 + 270 = 542.
  EXPECT_EQ(DataFile()[272 + 270], 1);
}

TEST_F(RecordCommands, DeleteOfARecordThatCannotBeReadDeletesNothing) {
  OpenWith({{"Ann", "Smith"}});
  ReopenAndCutDataFile(100);
  // The y is read as the key that dismisses the error message, not as an answer, and the Enter is
  // left over.
  device.later = {0x1579, key::kEnter};
  Delete(context, "Delete");
  EXPECT_NE(Message().find("Not deleted: "), std::string::npos) << Message();
  EXPECT_EQ(store.ActiveCount, 1);
  EXPECT_EQ(device.later.size(), 1u) << "no question was asked";
}

TEST_F(RecordCommands, AFailedDeleteSaysWhyAndKeepsTheRecord) {
  OpenWith({{"Ann", "Smith"}});
  faults.FailAll(true);
  device.later = {0x1579, key::kEnter};
  Delete(context, "Delete");
  faults.FailAll(false);
  EXPECT_NE(Message().find("Not deleted: "), std::string::npos) << Message();
  EXPECT_EQ(store.ActiveCount, 1);
  EXPECT_EQ(Field(store.WorkRecord, 2), "Smith");
  // Delete flags the work record on its way to disk, so after a failure neither the form's copy
  // nor the file may keep the flag.
  EXPECT_EQ(store.WorkRecord.DeletedFlag(), 0);
  EXPECT_EQ(DataFile()[270], 0);
}

}  // namespace
}  // namespace zantp::commands
