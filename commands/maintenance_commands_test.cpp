/*
 * Runs the maintenance commands on a book in memory with their keys queued beforehand, then
 * compares the message line, the file bytes, the record buffers and the edit mode. A case queues
 * one key for each wait it expects: the yes/no question, and another where a status, an error or
 * the totals are shown. Cases that check EditMode call Editing() before the command, because
 * Reindex and Pack change the mode only while the menu is inactive.
 */
#include "commands/maintenance_commands.h"

#include <gtest/gtest.h>

#include "commands/browse_fixture_test.h"

namespace zantp::commands {
namespace {

using platform::KeyCode;
using testing::Char;
using testing::key::kEnter;
using testing::key::kEsc;
using testing::key::kQuit;
using testing::Numbered;
using Maintenance = testing::BrowseFixture;

// The low byte is the character, 'y' (0x79) or 'n' (0x6E).
constexpr KeyCode kYes = 0x1579, kNo = 0x316E;

// Spells the wording out instead of using the kTotals constants, so that a change to one of them
// fails the tests.
std::string TotalsText(long active, long deleted) {
  return "Active records : " + std::to_string(active) + ", deleted records : " + std::to_string(deleted) +
         ". Press any key...";
}

TEST_F(Maintenance, TotalsCountsActiveAndDeletedRecordsBeforeAndAfterAPack) {
  OpenWith({});
  Run(Totals, {kEnter});
  EXPECT_EQ(Shown(), TotalsText(0, 0));
  EXPECT_TRUE(device.later.empty()) << "waits for one key";

  OpenWith(Numbered(5));
  Run(Totals, {kEnter});
  EXPECT_EQ(Shown(), TotalsText(5, 0));
  DeleteNamed("L001");
  DeleteNamed("L003");
  Run(Totals, {kEnter});
  EXPECT_EQ(Shown(), TotalsText(3, 2));
  Run(Pack, {kYes});
  // A record takes 272 bytes, and five records less the two deleted leave three, or 816 bytes.
  EXPECT_EQ(DataFile().size(), 3u * 272);
  Run(Totals, {Char('x')});
  EXPECT_EQ(Shown(), TotalsText(3, 0));
}

TEST_F(Maintenance, ReindexAndPackDoNothingUnlessTheAnswerIsYes) {
  for (CommandFn command : {Reindex, Pack}) {
    for (KeyCode answer : {kNo, kEnter, kEsc, kQuit}) {
      OpenWith(Numbered(3));
      DeleteNamed("L001");
      GoTo("L002");
      // These must be copies: DataFile() and Bytes() give references to the live contents, and
      // comparing those with themselves would prove nothing.
      const std::vector<uint8_t> data = DataFile();
      const std::vector<uint8_t> index = mem.Bytes(std::string(testing::kBook) + "/I1ZANTP.INX");
      Run(command, {answer});
      EXPECT_EQ(DataFile(), data);
      EXPECT_EQ(mem.Bytes(std::string(testing::kBook) + "/I1ZANTP.INX"), index);
      EXPECT_EQ(Last(), "L002");
      EXPECT_EQ(Shown(), "") << "the question is taken off";
      EXPECT_EQ(console.QuietInput, 0);
      store.CloseStore();
    }
  }
  EXPECT_EQ(shell.PendingAction, kQuitAction) << "the quit event ends the program afterwards";
}

TEST_F(Maintenance, ReindexAsksAndRebuildsBothIndexesAndShowsTheFirstRecord) {
  OpenWith(Numbered(4));
  GoTo("L002");
  Editing();
  // Damage the "first" index behind the store's back: the rebuild writes it afresh.
  store.CloseStore();
  // Done after the close, so that nothing written on closing can undo the damage.
  mem.Bytes(std::string(testing::kBook) + "/I2ZANTP.INX").assign(2048, 0xEE);
  store.InitStore();
  store.OpenStore();
  // GoTo searches index 0, so it does not depend on the damaged file.
  GoTo("L002");
  Run(Reindex, {kYes});
  EXPECT_EQ(Last(), "L000");
  EXPECT_EQ(store.WorkRecord, store.CurrentRecord);
  EXPECT_EQ(shell.EditMode, kModeEdit);
  // Reindex shows no message of its own on success, so the store's progress text is still on the
  // line.
  EXPECT_NE(Shown().find("Reindexing 4 keys for index file 0"), std::string::npos) << Shown();
  store.SetCurrentIndex(1);
  // Reads an entry through the index whose file was damaged, to show that it can be used again.
  EXPECT_EQ(store.FirstEntry(1, store.CurrentRecNo, Position()), store::kStatusOk) << store.LastError;
}

TEST_F(Maintenance, PackRemovesTheDeletedRecordsAndShowsTheFirstWithoutSayingItIsAlreadyTop) {
  OpenWith(Numbered(4));
  DeleteNamed("L002");
  GoTo("L000");
  Editing();
  // Only the answer is queued: kStatusAlreadyTop has to lead straight to loading the first record,
  // without a second wait.
  Run(Pack, {kYes});
  EXPECT_TRUE(device.later.empty()) << "no status to wait on";
  EXPECT_EQ(DataFile().size(), 3u * 272);
  EXPECT_EQ(store.DeletedCount, 0);
  EXPECT_EQ(Last(), "L000");
  EXPECT_EQ(shell.EditMode, kModeEdit);
}

TEST_F(Maintenance, PackOfABookOfDeletedRecordsSaysItIsEmptyAndEmptiesTheForm) {
  OpenWith(Numbered(2));
  DeleteNamed("L000");
  DeleteNamed("L001");
  Editing();
  // The second key ends the wait on the status text; Pack blanks the record buffers after that.
  Run(Pack, {kYes, kEnter});
  EXPECT_EQ(Shown(), "Data file is empty; press any key to continue...");
  EXPECT_EQ(DataFile().size(), 0u);
  EXPECT_EQ(RecordIsBlank(store.WorkRecord), 1);
  EXPECT_EQ(RecordIsBlank(store.CurrentRecord), 1);
  EXPECT_EQ(shell.EditMode, kModeAdd);
}

TEST_F(Maintenance, ReindexOfABookOfDeletedRecordsShowsNoRecord) {
  OpenWith(Numbered(2));
  DeleteNamed("L000");
  DeleteNamed("L001");
  // One key is enough, since Reindex empties the form without a message when no active record is
  // left.
  Run(Reindex, {kYes});
  EXPECT_EQ(RecordIsBlank(store.WorkRecord), 1);
  EXPECT_EQ(store.ActiveCount, 0);
}

TEST_F(Maintenance, AReindexOrPackThatFailsSaysSoWithTheCause) {
  for (CommandFn command : {Reindex, Pack}) {
    OpenWith(Numbered(3));
    DeleteNamed("L001");
    GoTo("L002");
    Editing();
    // Switched on only once the book is set up, because the fixture steps above assert that their
    // store calls succeed, and off again before the store is closed.
    faults.FailAll(true);
    Run(command, {kYes, kEnter});
    faults.FailAll(false);
    EXPECT_TRUE(device.later.empty());
    const std::string lead = command == Reindex ? "Reindex failed: " : "Pack failed: ";
    EXPECT_EQ(Shown().substr(0, lead.size()), lead) << Shown();
    EXPECT_NE(Shown().find("injected"), std::string::npos) << "the cause: " << Shown();
    // Both outcomes are accepted, depending on whether the failed call left ActiveCount above 0;
    // the command decides by the same count whether to restore the old record or empty the form.
    if (store.ActiveCount > 0) {
      EXPECT_EQ(Last(), "L002") << "the record shown before stays";
      EXPECT_EQ(shell.EditMode, kModeEdit);
    } else {
      // Nothing is current until a reindex succeeds: no record that the indexes may no
      // longer name is left to be saved over.
      EXPECT_EQ(RecordIsBlank(store.WorkRecord), 1);
      // The mode moves from editing to adding because Editing() left the menu inactive.
      EXPECT_EQ(shell.EditMode, kModeAdd);
    }
    store.CloseStore();
  }
}

}  // namespace
}  // namespace zantp::commands
