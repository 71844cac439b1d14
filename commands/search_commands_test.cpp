/*
 * Runs the search commands over small books and checks the record each one lands on, the message
 * shown, the edit mode and the pending action. A test opens a book, sets criteria directly or
 * types them into the form, often moves to a starting record, then runs a command with the keys it
 * will wait for. Where the start differs from the expected record, landing there proves that the
 * command moved. Tests that loop over several books close the store at the end of each pass.
 */
#include "commands/search_commands.h"

#include <gtest/gtest.h>

#include "commands/browse_fixture_test.h"
#include "commands/command_steps.h"

namespace zantp::commands {
namespace {

using platform::KeyCode;
using testing::Char;
using testing::key::kEnter;
using testing::key::kEsc;
using testing::key::kQuit;
using testing::Numbered;

// ShowStatus builds this text for code 12; a search stopped by Esc gives the same one.
constexpr const char* kNotFound = "No such record found; press any key to continue...";
constexpr KeyCode kAltC = 0x2E00;

// The capitals sort before the lower-case name, so smith comes last and lies outside a search for
// SM.
struct Search : testing::BrowseFixture {
  // In "last" order: ASMITH, SMALL, SMITH, SMYTHE, smith.
  void OpenSmiths() {
    OpenWith({{"Jo", "SMITH"}, {"Al", "SMALL"}, {"Jim", "ASMITH"}, {"Bo", "smith"}, {"Jan", "SMYTHE"}});
  }
  std::string Criterion(int k) { return store.CriteriaRecord.Field(k); }
  // Every field is cleared first, so criteria set earlier in a test cannot narrow the next search.
  void Criteria(const char* first, const char* last) {
    store.CriteriaRecord.ClearFields();
    store.CriteriaRecord.SetField(1, first);
    store.CriteriaRecord.SetField(2, last);
  }
};

TEST_F(Search, EverySearchOnAnEmptyBookSaysItIsEmpty) {
  for (CommandFn command : {TopSrch, NextSrch, PrevSrch}) {
    OpenWith({});
    Run(command, {kEnter});
    EXPECT_EQ(Shown(), "Data file is empty; press any key to continue...");
    // An empty queue proves that the message took the Enter.
    EXPECT_TRUE(device.later.empty());
    store.CloseStore();
  }
}

TEST_F(Search, WithEmptyCriteriaTopSrchStaysOnTheFirstRecordWhichMatches) {
  OpenSmiths();
  // Empty criteria match any record, so TopSrch accepts the first one in its own test and never
  // starts CriteriaSearch.
  GoTo("SMYTHE");
  Run(TopSrch);
  EXPECT_EQ(Last(), "ASMITH");
  EXPECT_EQ(shell.EditMode, kModeEdit);
}

TEST_F(Search, APrefixInFieldTwoFindsTheMatchesInOrderAndNoneBeyondTheLast) {
  // Blanks after the criterion do not count: both spellings must give the same three matches.
  for (const char* criterion : {"SM", "SM   "}) {
    OpenSmiths();
    Criteria("", criterion);
    Run(TopSrch);
    EXPECT_EQ(Last(), "SMALL") << "ASMITH and smith do not begin with SM";
    EXPECT_EQ(shell.EditMode, kModeEdit);
    Run(NextSrch);
    EXPECT_EQ(Last(), "SMITH");
    Run(NextSrch);
    EXPECT_EQ(Last(), "SMYTHE");
    // Reset because the earlier matches set edit mode; a search that finds nothing must not set it
    // again.
    shell.EditMode = kModeNone;
    Run(NextSrch, {kEnter});
    EXPECT_EQ(Shown(), kNotFound);
    EXPECT_EQ(Last(), "SMYTHE") << "the record at the last match stays";
    EXPECT_EQ(shell.EditMode, kModeNone);
    Run(PrevSrch);
    EXPECT_EQ(Last(), "SMITH");
    store.CloseStore();
  }
}

TEST_F(Search, CriteriaInTwoFieldsMustBothHold) {
  OpenSmiths();
  // Jim fails on ASMITH and Al fails on the first name, which leaves Jo SMITH and then Jan SMYTHE.
  Criteria("J", "SM");
  Run(TopSrch);
  EXPECT_EQ(First(), "Jo");
  Run(NextSrch);
  EXPECT_EQ(First(), "Jan");
  Run(NextSrch, {kEnter});
  EXPECT_EQ(Shown(), kNotFound);
  EXPECT_EQ(First(), "Jan");
}

TEST_F(Search, AFoundRecordLeavesTheProgressWithTheCountOfRecordsExaminedBeforeIt) {
  OpenWith(Numbered(300));
  Criteria("", "L250");
  GoTo("L010");
  Run(NextSrch);
  EXPECT_EQ(Last(), "L250");
  EXPECT_EQ(forms::testing::RowText(console, 25, 1, 44), "Criteria Search ongoing. Press Esc to abort.");
  // The search starts after L010 and stops at L250, so L011 to L249 were examined before the
  // match: 239 records.
  EXPECT_EQ(forms::testing::RowTrimmed(console, 25).substr(59), "Counter : 239");
}

TEST_F(Search, TheStartingRecordIsNeverReportedByNextOrPrev) {
  OpenSmiths();
  Criteria("", "SM");
  GoTo("SMITH");
  Run(NextSrch);
  EXPECT_EQ(Last(), "SMYTHE");
  GoTo("SMITH");
  Run(PrevSrch);
  EXPECT_EQ(Last(), "SMALL");
  // Only ASMITH comes before SMALL, and it does not begin with SM.
  Run(PrevSrch, {kEnter});
  EXPECT_EQ(Shown(), kNotFound);
}

TEST_F(Search, TopSrchWithoutAMatchShowsTheFirstRecordAndSaysSo) {
  OpenSmiths();
  Criteria("", " SM");  // a leading blank counts
  GoTo("SMITH");
  Run(TopSrch, {kEnter});
  EXPECT_EQ(Shown(), kNotFound);
  EXPECT_EQ(Last(), "ASMITH");
  EXPECT_EQ(shell.EditMode, kModeNone);
}

TEST_F(Search, EscDuringASearchStopsItAsNotFound) {
  OpenWith(Numbered(500));
  Criteria("", "nothing");
  GoTo("L100");
  // The Esc is already waiting when the search begins; the Enter given to Run answers the message
  // afterwards.
  device.ahead = {kEsc};
  Run(NextSrch, {kEnter});
  EXPECT_EQ(Shown(), kNotFound);
  EXPECT_EQ(Last(), "L100");
  device.ahead = {kEsc};
  Run(TopSrch, {kEnter});
  EXPECT_EQ(Shown(), kNotFound);
  // TopSrch had moved to the first record before its search was stopped, so it stays there and not
  // on L100.
  EXPECT_EQ(Last(), "L000");
}

TEST_F(Search, TheQuitEventDuringASearchStopsItAndEndsTheProgram) {
  OpenWith(Numbered(50));
  Criteria("", "nothing");
  GoTo("L010");
  Run(NextSrch, {kQuit});  // dismisses the message at once, and stays
  device.ahead = {};
  EXPECT_EQ(Last(), "L010");
  EXPECT_EQ(shell.PendingAction, kQuitAction);
}

TEST_F(Search, ASearchThatCannotReadARecordSaysWhyAndStaysOnTheRecordShown) {
  // NextSrch fails going forward from L001. TopSrch first moves to L000, which does not match, and
  // then fails, so it must also bring back the record, number and index position it left.
  for (CommandFn command : {NextSrch, TopSrch}) {
    OpenWith(Numbered(3));
    Criteria("", "L002");
    ReopenAndCutDataFile(600);  // record 2 ends early
    GoTo("L001");
    const RecordPlace place = PlaceOf(store);
    Run(command, {kEnter});
    EXPECT_TRUE(device.later.empty());
    EXPECT_EQ(Shown().substr(0, 16), "Search stopped: ") << Shown();
    EXPECT_NE(Shown().find("ZANTP.DTA"), std::string::npos) << Shown();
    EXPECT_EQ(Last(), "L001");
    EXPECT_EQ(store.WorkRecord, store.CurrentRecord);
    EXPECT_EQ(store.CurrentRecNo, place.recNo);
    EXPECT_EQ(Position(), place.position);
    store.CloseStore();
  }
}

TEST_F(Search, SearchScrTakesTheCriteriaFromTheFormAndEndsInMenuModeOnTheFirstMatch) {
  OpenSmiths();
  Editing();
  // Enter passes over field 1, so the typed letters land in field 2, and Esc ends the form and
  // starts the search.
  std::deque<KeyCode> keys = {kEnter};
  forms::testing::TypeText(keys, "SM");
  keys.push_back(kEsc);
  Run(SearchScr, keys);
  EXPECT_EQ(Criterion(2), "SM");
  EXPECT_EQ(Last(), "SMALL");
  EXPECT_EQ(shell.MenuActive, 1);
  EXPECT_EQ(shell.FormEditing, 0) << "the edit is left";
  EXPECT_EQ(shell.EditMode, kModeEdit);
  EXPECT_EQ(console.StandingPrompt[0], '\0');
  EXPECT_EQ(form.FormShown, 0) << "the record form shows its background again";
  EXPECT_EQ(Shown(), "");

  // The criteria stay for the next search, and are shown again.
  GoTo("SMYTHE");
  Run(SearchScr, {kEsc});
  EXPECT_EQ(forms::testing::RowText(console, 12, 46, 3), "SM ");
  EXPECT_EQ(Last(), "SMALL");
}

TEST_F(Search, AltCInTheCriteriaFormEmptiesEveryCriterion) {
  OpenSmiths();
  Criteria("J", "SM");
  store.CriteriaRecord.SetField(8, "note");
  GoTo("SMYTHE");
  // Alt-C must also remove the x just typed, and the value in field 8 shows that clearing reaches
  // the last field.
  Run(SearchScr, {Char('x'), kAltC, kEsc});
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(Criterion(k), "") << k;
  EXPECT_EQ(Last(), "ASMITH") << "empty criteria: the first record";
}

TEST_F(Search, TheQuitEventInTheCriteriaFormRunsNoSearchAndEndsTheProgram) {
  OpenSmiths();
  GoTo("SMYTHE");
  Run(SearchScr, {Char('Q'), kQuit});
  EXPECT_EQ(Criterion(1), "Q");
  // A search for Q would find nothing and end on ASMITH, so staying on SMYTHE proves that none
  // ran.
  EXPECT_EQ(Last(), "SMYTHE");
  EXPECT_EQ(shell.PendingAction, kQuitAction);
  EXPECT_EQ(shell.MenuActive, 1);
}

}  // namespace
}  // namespace zantp::commands
