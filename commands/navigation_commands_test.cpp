/*
 * Runs the navigation commands against books of known names with a scripted list of keys, then
 * checks which record is current, what was said and which mode the shell is in. A test opens a
 * book, places itself with GoTo where the start matters, and hands Run the keys the command will
 * read. Keys left in device.later mean that the command read fewer than expected, so an empty
 * queue shows that a message or question did wait. Tests that open a book in a loop close the
 * store at the end of each pass.
 */
#include "commands/navigation_commands.h"

#include <gtest/gtest.h>

#include "commands/browse_fixture_test.h"
#include "commands/command_steps.h"

namespace zantp::commands {
namespace {

using platform::KeyCode;
using testing::Char;
using testing::key::kDown;
using testing::key::kEnter;
using testing::key::kEsc;
using testing::key::kLeft;
using testing::key::kQuit;
using testing::key::kRight;
using testing::key::kUp;
using testing::Numbered;
using Navigation = testing::BrowseFixture;

constexpr const char* kBeyondBottom = "Move beyond bottom record; press any key to continue...";
constexpr const char* kBeyondTop = "Move beyond top record; press any key to continue...";
constexpr const char* kEmpty = "Data file is empty; press any key to continue...";

// The book holds L000 to L002, so the third Next gets a status other than 0 from the store.
// MoveAndLoad then shows it and loads nothing, and the extra Enter dismisses the message.
TEST_F(Navigation, NextAndPrevStepInIndexOrderAndStopAtEitherEndOnTheSameRecord) {
  OpenWith(Numbered(3));
  ASSERT_EQ(Last(), "L000");
  Run(Next);
  EXPECT_EQ(Last(), "L001");
  EXPECT_EQ(store.WorkRecord, store.CurrentRecord);
  Run(Next);
  Run(Next, {kEnter});
  EXPECT_EQ(Shown(), kBeyondBottom);
  EXPECT_TRUE(device.later.empty()) << "the message waits for a key";
  EXPECT_EQ(Last(), "L002");
  Run(Prev);
  Run(Prev);
  EXPECT_EQ(Last(), "L000");
  Run(Prev, {kEnter});
  EXPECT_EQ(Shown(), kBeyondTop);
  EXPECT_EQ(Last(), "L000");
  EXPECT_EQ(Field(store.CurrentRecord, 2), "L000");
}

TEST_F(Navigation, NextAndPrevStepOverDeletedRecords) {
  OpenWith(Numbered(5));
  DeleteNamed("L001");
  DeleteNamed("L002");
  // Fixes the starting point, whichever record the two deletes left current. One Next must then
  // cross both gaps, from L000 to L003, and one Prev must cross them back.
  GoTo("L000");
  Run(Next);
  EXPECT_EQ(Last(), "L003");
  Run(Prev);
  EXPECT_EQ(Last(), "L000");
}

// Prev, Top, Skip and FastFind ask SaysBookIsEmpty before anything else, while Next and Bottom get
// the message from the status of the store's move. One Enter must do for both ways, so Skip and
// FastFind may not put their own question first. SetIndex is left out because it also works on an
// empty book.
TEST_F(Navigation, EveryMoveOnAnEmptyBookSaysItIsEmpty) {
  for (CommandFn command : {Next, Prev, Top, Bottom, Skip, FastFind}) {
    OpenWith({});
    Run(command, {kEnter});
    EXPECT_EQ(Shown(), kEmpty);
    EXPECT_TRUE(device.later.empty());
    store.CloseStore();
  }
}

TEST_F(Navigation, NextWhileAddingOnlyEmptiesTheFormAndWhileCopyingDoesNothing) {
  OpenWith(Numbered(3));
  Editing();
  shell.EditMode = kModeAdd;
  store.WorkRecord.SetField(1, "typed");
  Run(Next);
  EXPECT_EQ(RecordIsBlank(store.WorkRecord), 1);
  EXPECT_EQ(Field(store.CurrentRecord, 2), "L000") << "the current record stays";

  shell.EditMode = kModeCopy;
  // The Add half left the work record blank, so the current record is read back before the Copy
  // half begins.
  ASSERT_EQ(ReadCurrentRecord(store), store::kStatusOk);
  Run(Next);
  EXPECT_EQ(Last(), "L000");
  EXPECT_EQ(shell.EditMode, kModeCopy);
}

TEST_F(Navigation, PrevFromABlankAddFormGoesToTheBottomRecordAndEditsIt) {
  OpenWith(Numbered(4));
  Editing();
  shell.EditMode = kModeAdd;
  BlankWorkRecord(store, 1);
  Run(Prev);
  EXPECT_EQ(Last(), "L003");
  EXPECT_EQ(shell.EditMode, kModeEdit);
  // Already at the bottom: the bottom record again, without a word (no key is waited for).
  shell.EditMode = kModeAdd;
  // LastStep now answers with a positive status, since the bottom record is current already. Prev
  // still loads the record because toBottom lets any status through that is not negative; an
  // ordinary Prev would show the status instead.
  BlankWorkRecord(store, 1);
  Run(Prev);
  EXPECT_EQ(Last(), "L003");
}

// Bottom is a plain MoveAndLoad, which leaves EditMode alone. Top sets kModeEdit itself without
// looking at MenuActive, both after a move and when it was on the top record already.
TEST_F(Navigation, TopAndBottomSayAlreadyWhereTheyAreAndOnlyTopSetsEditMode) {
  OpenWith(Numbered(4));
  Run(Bottom);
  EXPECT_EQ(Last(), "L003");
  EXPECT_EQ(shell.EditMode, kModeNone);
  Run(Bottom, {kEnter});
  EXPECT_EQ(Shown(), "This is already the bottom record; press any key to continue...");
  Run(Top);
  EXPECT_EQ(Last(), "L000");
  EXPECT_EQ(shell.EditMode, kModeEdit) << "in menu mode too";
  Run(Top, {kEnter});
  EXPECT_EQ(Shown(), "This is already the top record; press any key to continue...");
  EXPECT_EQ(Last(), "L000");
}

TEST_F(Navigation, TopFromABlankAddFormOnTheTopRecordShowsThatRecordToEdit) {
  OpenWith(Numbered(2));
  Editing();
  shell.EditMode = kModeAdd;
  // Blanking with 1 empties the work record and leaves CurrentRecord filled. Top relies on that:
  // it loads nothing when it is on the top record already, and copies CurrentRecord back into the
  // form.
  BlankWorkRecord(store, 1);
  Run(Top, {kEnter});
  EXPECT_EQ(Shown(), "This is already the top record; press any key to continue...");
  EXPECT_EQ(shell.EditMode, kModeEdit);
  EXPECT_EQ(store.WorkRecord, store.CurrentRecord) << "a blank form in Edit mode would be saved over it";
}

TEST_F(Navigation, SkipOffersFiveAndTakesACountEitherWayStoppingAtTheEnds) {
  struct Case {
    const char* from;
    std::string typed;  // before Enter
    const char* lands;
    const char* says;  // nullptr: no message after the question
  };
  // The empty text accepts the preset 5, so L000 leads to L005. A typed digit replaces the preset:
  // 3 from L001 gives L004. From L004, 5 would reach past L007, the last of the eight, so the skip
  // stops there and says so; -99 stops at L000 in the same way.
  const Case cases[] = {
      {"L000", "", "L005", nullptr},
      {"L001", "3", "L004", nullptr},
      {"L006", "-4", "L002", nullptr},
      {"L004", "5", "L007", "Skip beyond bottom record; press any key to continue..."},
      {"L002", "-99", "L000", "Skip beyond top record; press any key to continue..."},
  };
  for (const Case& c : cases) {
    OpenWith(Numbered(8));
    GoTo(c.from);
    std::deque<KeyCode> keys;
    forms::testing::TypeText(keys, c.typed);
    keys.push_back(kEnter);
    // The first Enter answers the question; the second dismisses the message about the end of the
    // book.
    if (c.says) keys.push_back(kEnter);
    Run(Skip, keys);
    EXPECT_EQ(Last(), c.lands) << c.from << " by " << c.typed;
    EXPECT_EQ(store.WorkRecord, store.CurrentRecord);
    EXPECT_EQ(shell.EditMode, kModeEdit);
    EXPECT_TRUE(device.later.empty());
    if (c.says) {
      EXPECT_EQ(Shown(), c.says);
    }
    EXPECT_EQ(console.QuietInput, 0);
    store.CloseStore();
  }
}

TEST_F(Navigation, SkipShowsItsQuestionWithTheCountAndDoesNothingForZeroOrEsc) {
  // kQuit comes last in the list because PendingAction is checked once, after the loop.
  for (KeyCode last : {kEnter, kEsc, kQuit}) {
    OpenWith(Numbered(8));
    GoTo("L002");
    std::deque<KeyCode> keys;
    if (last == kEnter) keys.push_back(Char('0'));
    keys.push_back(last);
    Run(Skip, keys);
    EXPECT_EQ(Last(), "L002");
    EXPECT_EQ(shell.EditMode, kModeNone);
    // The prompt is 38 characters long, so the cut leaves out the count that follows it.
    EXPECT_EQ(Shown().substr(0, 38), kSkipPrompt);
    store.CloseStore();
  }
  EXPECT_EQ(shell.PendingAction, kQuitAction) << "the quit event ends the program after it";

  OpenWith(Numbered(2));
  Run(Skip, {kEsc});
  // find counts from 0 and screen columns from 1. A prompt at offset 0 fills columns 1 to 38, and
  // the count field begins at column 39.
  const int column = static_cast<int>(Message().find(kSkipPrompt) + 38 + 1);
  EXPECT_EQ(forms::testing::RowText(console, 25, column, kSkipWidth), "       5");
  // Background 7 in the high half and foreground 0 in the low half give 0x70, the colours Skip
  // passes to its field.
  EXPECT_EQ(console.screen().At(column, 25).attr, 0x70);
}

// The last names in "last" order, as the leaves hold them, with the leaf of each.
std::vector<std::pair<std::string, int32_t>> Leaves(store::Store& s) {
  std::vector<std::pair<std::string, int32_t>> out;
  // The walk keeps its own position and record number, so the store's current record and index
  // position stay where the test left them.
  store::IndexPosition at{-1, 0};
  store::RecNo r = 0;
  for (store::StoreStatus st = s.FirstEntry(0, r, at); st == store::kStatusOk; st = s.NextEntry(0, r, at)) {
    store::DataRecord record, copy;
    s.ReadRecord(r, record, copy);
    out.emplace_back(record.Field(2), at.page);
  }
  return out;
}

TEST_F(Navigation, FastFindGoesToTheFirstRecordWhoseKeyBeginsWithTheText) {
  // SM begins SMALL, SMITH and SMYTHE, and SMALL comes first in order. ASMITH only contains the
  // text and must not be found.
  OpenWith({{"a", "SMITH"}, {"b", "ASMITH"}, {"c", "smith"}, {"d", "SMALL"}, {"e", "SMYTHE"}});
  std::deque<KeyCode> keys;
  forms::testing::TypeText(keys, "SM");
  keys.push_back(kEnter);
  Run(FastFind, keys);
  EXPECT_EQ(Last(), "SMALL");
  EXPECT_EQ(store.WorkRecord, store.CurrentRecord);
  EXPECT_EQ(shell.MenuActive, 1);
  EXPECT_EQ(shell.EditMode, kModeNone) << "Edit mode only when run from the form";
  EXPECT_EQ(console.StandingPrompt[0], '\0');

  // FastFind sets MenuActive to 1 while the text is typed and puts the noted value back before it
  // tests for form mode. In the other order the 1 would still stand, and EditMode would not become
  // kModeEdit here.
  Editing();
  keys.clear();
  forms::testing::TypeText(keys, "SMI");
  keys.push_back(kEnter);
  Run(FastFind, keys);
  EXPECT_EQ(Last(), "SMITH");
  EXPECT_EQ(shell.EditMode, kModeEdit);
  EXPECT_EQ(shell.MenuActive, 0);
}

TEST_F(Navigation, FastFindInTheFirstNameOrderTypesIntoFieldOne) {
  OpenWith({{"Zoe", "A"}, {"Bob", "B"}, {"Bea", "C"}});
  // Index 1 takes its field, place and length from the second entry of kIndexKeyFields. B alone
  // would stop at Bea; the second letter leads on to Bob.
  store.SetCurrentIndex(1);
  Run(FastFind, {Char('B'), Char('o'), kEnter});
  EXPECT_EQ(First(), "Bob");
}

TEST_F(Navigation, FastFindThatFindsNothingOrIsLeftWithEscShowsTheRecordAsItWas) {
  for (bool esc : {false, true}) {
    OpenWith({{"a", "SMITH"}, {"b", "JONES"}});
    GoTo("SMITH");
    const store::DataRecord shown = store.WorkRecord;
    const RecordPlace place = PlaceOf(store);
    // The search tells capitals from small letters, so sm does not find SMITH.
    std::deque<KeyCode> keys = {Char('s'), Char('m')};
    keys.push_back(esc ? kEsc : kEnter);
    if (!esc) keys.push_back(kEnter);
    Run(FastFind, keys);
    if (!esc) {
      EXPECT_EQ(Shown(), "No such record found; press any key to continue...");
    }
    EXPECT_TRUE(device.later.empty());
    EXPECT_EQ(store.WorkRecord, shown);
    EXPECT_EQ(store.CurrentRecNo, place.recNo);
    EXPECT_EQ(Position(), place.position);
    store.CloseStore();
  }
}

TEST_F(Navigation, FastFindFindsAKeyThatBeginsALaterLeaf) {
  OpenWith(Numbered(120));
  const auto leaves = Leaves(store);
  std::string wanted;
  // Looks for an entry whose page differs from that of the entry before it, which makes it the
  // first key of its leaf. Entries on page 1 are passed over. The count starts at 1 because each
  // entry is compared with its predecessor.
  for (size_t i = 1; i < leaves.size() && wanted.empty(); ++i)
    if (leaves[i].second != leaves[i - 1].second && leaves[i].second != 1) wanted = leaves[i].first;
  ASSERT_FALSE(wanted.empty()) << "the book spans more than one leaf";
  // Moves away from the wanted record, so that only the search can make it current.
  GoTo("L000");
  std::deque<KeyCode> keys;
  forms::testing::TypeText(keys, wanted);
  keys.push_back(kEnter);
  Run(FastFind, keys);
  EXPECT_EQ(Last(), wanted);
}

TEST_F(Navigation, TheQuitEventDuringFastFindPutsTheRecordBackAndEndsTheProgram) {
  OpenWith({{"Ann", "SMITH"}});
  Editing();
  const store::DataRecord onDisk = store.CurrentRecord;
  // JO is already in the work record when the quit event arrives. No search runs, found stays
  // false, and CurrentRecord is copied back over the typed text.
  Run(FastFind, {Char('J'), Char('O'), kQuit});
  EXPECT_EQ(store.WorkRecord, onDisk) << "the search text must not be saved over the record";
  EXPECT_EQ(shell.PendingAction, kQuitAction);
  EXPECT_EQ(shell.MenuActive, 0);
  EXPECT_EQ(shell.EditMode, kModeEdit);
}

TEST_F(Navigation, SetIndexStartsAtLastAndArrowsChooseAndEnterAccepts) {
  // First names run against the last names: Cy Xu, Bob Young, Ann Zed.
  OpenWith({{"Ann", "Zed"}, {"Bob", "Young"}, {"Cy", "Xu"}});
  Run(SetIndex, {kDown, kEnter});
  EXPECT_EQ(store.CurrentIndex, 1);
  EXPECT_EQ(Last(), "Xu") << "the current record stays";
  EXPECT_EQ(Shown(), "Current index: last. Arrow keys select new, Enter accepts first");
  EXPECT_EQ(console.wherex(), 22) << "the cursor on the chosen index's key field";
  EXPECT_EQ(console.wherey(), 12);
  // Next can report the end only because SetIndex looked up Cy's record in the new index and took
  // its position there. By last name Xu is the first record, and Next would have moved on.
  Run(Next, {kEnter});
  EXPECT_EQ(Shown(), kBeyondBottom) << "Cy is last in first-name order";
  Run(Prev);
  EXPECT_EQ(First(), "Bob");

  // Enter at once takes "last", whatever is current; Up and Left never go below it.
  Run(SetIndex, {kUp, kLeft, kEnter});
  EXPECT_EQ(store.CurrentIndex, 0);
  EXPECT_EQ(First(), "Bob");
  // By last name Bob Young is followed by Ann Zed; by first name it would have been Cy. The step
  // therefore shows which order is in force.
  Run(Next);
  EXPECT_EQ(First(), "Ann");
}

TEST_F(Navigation, SetIndexLeftWithEscOrTheQuitEventChangesNothing) {
  for (KeyCode last : {kEsc, kQuit}) {
    OpenWith(Numbered(3));
    GoTo("L001");
    const RecordPlace place = PlaceOf(store);
    // Right chooses index 1 and Down is held there, as it is the highest. The choice reaches the
    // store only on Enter, so leaving needs nothing undone.
    Run(SetIndex, {kRight, kDown, last});
    EXPECT_EQ(store.CurrentIndex, 0);
    EXPECT_EQ(PlaceOf(store).position, place.position);
    EXPECT_EQ(shell.MenuActive, 1);
    store.CloseStore();
  }
  EXPECT_EQ(shell.PendingAction, kQuitAction);
}

TEST_F(Navigation, AFailedReadWhileMovingSaysWhyAndStaysOnTheRecordShown) {
  // Next and Bottom need one key, for the error message. Skip first reads its count and the Enter
  // that accepts it.
  const std::pair<CommandFn, std::deque<KeyCode>> moves[] = {
      {Next, {kEnter}}, {Bottom, {kEnter}}, {Skip, {Char('1'), kEnter, kEnter}}};
  for (const auto& [command, keys] : moves) {
    OpenWith(Numbered(3));
    // A record takes 272 bytes, so 300 keeps record 0 whole and only 28 bytes of record 1. The
    // index still leads to the later records, so the move succeeds and the read after it fails.
    ReopenAndCutDataFile(300);  // record 1 and after end early
    ASSERT_EQ(ReadCurrentRecord(store), store::kStatusOk);
    ASSERT_EQ(Last(), "L000");
    const RecordPlace place = PlaceOf(store);
    Run(command, keys);
    EXPECT_TRUE(device.later.empty());
    EXPECT_NE(Shown().find("Cannot read the record: "), std::string::npos) << Shown();
    EXPECT_NE(Shown().find("ZANTP.DTA"), std::string::npos) << Shown();
    EXPECT_EQ(Last(), "L000");
    EXPECT_EQ(store.WorkRecord, store.CurrentRecord);
    EXPECT_EQ(store.CurrentRecNo, place.recNo);
    EXPECT_EQ(Position(), place.position);
    // Skip returns as soon as the load fails, before the line that sets Edit mode.
    EXPECT_EQ(shell.EditMode, kModeNone);
    store.CloseStore();
  }
}

}  // namespace
}  // namespace zantp::commands
