// The whole program driven by scripted keys over a temporary folder: what the screen shows
// at each wait for a key, and what the files hold afterwards.
#include <gtest/gtest.h>

#include "app/program_fixture_test.h"

namespace zantp::app {
namespace {

using testing::key::kEnter;
using testing::key::kEsc;
using testing::Script;
using Program = testing::ProgramFixture;

constexpr testing::KeyCode kAltA = 0x1E00, kAltD = 0x2000, kAltX = 0x2D00;
constexpr const char* kEmpty = "Data file is empty; press any key to continue...";

// The keys of the menus from the bar: a pull-down by its letter, then an item by its letter.
Script& Menu(Script& s, char pullDown, char item) { return s.Type(std::string{pullDown, item}); }
Script& Quit(Script& s) { return Menu(s, 'e', 'e'); }

TEST_F(Program, FirstStartInAnEmptyFolderShowsTheNoticeTheEmptyBookAndTheBar) {
  Script s;
  s.Press(kEnter);  // the notice
  s.Press(kEnter);  // "Data file is empty"
  const size_t bar = s.Mark();
  Quit(s);
  Play(s);
  EXPECT_EQ(run->Cells(0, 23, 1, 29), "Press any key to Continue....");
  EXPECT_EQ(run->Message(1), kEmpty);
  EXPECT_EQ(run->Cells(bar, 1, 2, 12), " Data entry ");
  EXPECT_EQ(run->Attr(bar, 2, 1), 0x70) << "the first item is highlighted";
  EXPECT_EQ(run->Row(bar, 25), "Add and modify data in the database.");
  EXPECT_NE(run->Row(bar, 12).find("First name:"), std::string::npos) << "the form's background";
  EXPECT_EQ(run->Attr(bar, 22, 12), 0x70) << "the fields in black on grey";
  EXPECT_EQ(run->status, 0);
  EXPECT_EQ(Bytes("ZANTP.DTA").size(), 0u);
  EXPECT_EQ(Bytes("I1ZANTP.INX").size(), 1024u);
  EXPECT_EQ(Bytes("I1ZANTP.INX")[14], 1) << "closed cleanly";
}

TEST_F(Program, AddsRecordsFromTheMenuAndWithAltAAndTheNextStartShowsTheFirstInOrder) {
  Script s;
  s.Press(kEnter).Press(kEnter);
  Menu(s, 'd', 'a');
  s.Record({"Ann", "Smith", "1 Elm Street", "Springfield", "IL", "62701", "555-0100", "first"});
  const size_t secondRecord = s.Mark();
  // Field 8 typed to its end moves past the last field: the record is saved as by Enter.
  s.Type("Bob").Press(kEnter).Type("Jones").Press(kEnter, 6).Type(std::string(56, 'n'));
  s.Press(kAltA);  // on the blank form that follows: nothing to save, a new Add
  s.Type("Cy").Press(kEnter).Type("Brown").Press(testing::key::kCtrlEnd);
  Quit(s);
  Play(s);
  EXPECT_EQ(run->Message(secondRecord), "Add a record");
  EXPECT_EQ(run->Cells(secondRecord, 12, 22, 13), std::string(13, ' ')) << "a blank form for the next";
  EXPECT_EQ(Book(), (std::vector<std::string>{"Cy Brown", "Bob Jones", "Ann Smith"}));
  EXPECT_EQ(Bytes("ZANTP.DTA").size(), 3u * 272);

  Script again;
  again.Press(kEnter);
  const size_t bar = again.Mark();
  Quit(again);
  Play(again);
  EXPECT_EQ(run->Cells(bar, 12, 46, 5), "Brown");
  EXPECT_EQ(run->Cells(bar, 12, 22, 2), "Cy");
}

TEST_F(Program, EscWithAndWithoutChangesAndTheAnswersOfTheSaveQuestion) {
  MakeBook({{"Ann", "Smith"}});
  Script s;
  s.Press(kEnter);
  Menu(s, 'd', 'e').Press(kEsc);                     // unchanged: no question
  Menu(s, 'd', 'e').Type("X").Press(kEsc);           // changed
  const size_t question = s.Mark();
  s.Type("a");                                       // abort
  Menu(s, 'd', 'e').Type("Y").Press(kEsc).Type("c"); // continue editing
  s.Press(kEsc).Type("s");                           // and save
  Quit(s);
  Play(s);
  EXPECT_EQ(run->Message(question), "Save changes, Abort changes, Continue editing");
  EXPECT_EQ(Book(), (std::vector<std::string>{"Ynn Smith"}));
}

TEST_F(Program, CopyAppendsOnlyAChangedCopy) {
  MakeBook({{"Ann", "Smith"}});
  Script s;
  s.Press(kEnter);
  Menu(s, 'd', 'y').Press(kEnter, 8);                     // unchanged: nothing written
  s.Press(kEsc);
  Menu(s, 'd', 'y').Type("Bo").Press(testing::key::kCtrlEnd);  // changed
  Quit(s);
  Play(s);
  EXPECT_EQ(Book(), (std::vector<std::string>{"Bon Smith", "Ann Smith"}));
}

TEST_F(Program, DeleteAsksAndDeletesOnlyOnYes) {
  MakeBook({{"Ann", "Smith"}, {"Bob", "Jones"}});
  Script s;
  s.Press(kEnter);
  Menu(s, 'd', 'd');
  const size_t question = s.Mark();
  s.Type("n");
  s.Press(kEnter);  // the Data entry pull-down is back with Delete highlighted
  s.Type("y");
  const size_t after = s.Mark();
  s.Press(kEsc).Type("y");  // Esc leaves the pull-down and the bar: the exit question
  Play(s);
  EXPECT_EQ(run->Message(question).substr(0, 39), "Delete this record. Are you sure (Y/N)?");
  EXPECT_EQ(run->Cells(after, 12, 46, 5), "Smith") << "the next record in order";
  EXPECT_EQ(Book(), (std::vector<std::string>{"Ann Smith"}));
}

TEST_F(Program, DeletingTheLastInOrderShowsThePreviousAndTheOnlyOneGoesOnAsAnAdd) {
  MakeBook({{"Ann", "Smith"}, {"Bob", "Jones"}});
  Script s;
  s.Press(kEnter);
  Menu(s, 'd', 'e').Press(kAltD).Type("y");  // Jones, the first in order
  const size_t afterFirst = s.Mark();
  s.Press(kAltD).Type("y");                   // Smith, the only one left
  const size_t empty = s.Mark();
  s.Press(kEnter);
  const size_t adding = s.Mark();
  s.Type("New").Press(testing::key::kCtrlEnd);
  Quit(s);
  Play(s);
  EXPECT_EQ(run->Cells(afterFirst, 12, 46, 5), "Smith");
  EXPECT_EQ(run->Message(empty), kEmpty);
  EXPECT_EQ(run->Message(adding), "Add a record");
  EXPECT_EQ(Book(), (std::vector<std::string>{"New "}));
}

TEST_F(Program, APasteStaysInItsFieldAndAnswersNoQuestion) {
  Script s;
  s.Press(kEnter).Press(kEnter);
  Menu(s, 'd', 'a');
  s.Press(testing::key::kPaste);  // 300 characters into field 1 of 13
  const size_t inField = s.Mark();
  s.Press(kEsc);
  s.Press(testing::key::kPaste);  // at the save question: refused
  const size_t refused = s.Mark();
  s.Type("x");                    // no answer: the question comes back
  const size_t back = s.Mark();
  s.Type("s");
  Quit(s);
  Play(s, {std::string(300, 'p'), "Yes"});
  EXPECT_EQ(run->Cells(inField, 12, 22, 13), std::string(13, 'p'));
  EXPECT_EQ(run->Message(inField).rfind("Pasted text did not fit", 0), 0u) << run->Message(inField);
  EXPECT_EQ(run->Message(refused).rfind("Pasted text did not fit", 0), 0u) << run->Message(refused);
  EXPECT_EQ(run->Message(back), "Save changes, Abort changes, Continue editing");
  EXPECT_EQ(Book(), (std::vector<std::string>{std::string(13, 'p') + " "}));
}

// A paste of "yes" into a yes/no question leaves the answer at N: the Esc or Enter that
// follows ends the question with nothing done.
TEST_F(Program, APasteNeverTurnsTheAnswerOfAQuestionToYes) {
  MakeBook({{"Ann", "Smith"}, {"Bob", "Jones"}});
  Script s;
  s.Press(kEnter);
  Menu(s, 'd', 'd').Press(testing::key::kPaste);
  const size_t pasted = s.Mark();
  s.Press(kEsc);
  s.Press(testing::key::kRight, 3).Type("p");  // Pack, from the Maintenance pull-down
  s.Press(testing::key::kPaste).Press(kEnter);
  s.Press(kEsc).Press(testing::key::kPaste).Press(kEnter);  // the exit question
  const size_t stillRunning = s.Mark();
  Quit(s);
  Play(s, {"yes", "y", "Y"});
  EXPECT_EQ(run->Message(pasted).substr(0, 40), "Delete this record. Are you sure (Y/N)?N");
  EXPECT_EQ(run->Message(stillRunning), "Database maintenance functions.") << "the bar again";
  EXPECT_EQ(Book(), (std::vector<std::string>{"Bob Jones", "Ann Smith"}));
}

TEST_F(Program, AltXSavesTheChangedRecordAndEndsWithoutAQuestion) {
  MakeBook({{"Ann", "Smith"}});
  Script s;
  s.Press(kEnter);
  Menu(s, 'd', 'e').Type("Z").Press(kAltX);
  Play(s);
  EXPECT_EQ(Book(), (std::vector<std::string>{"Znn Smith"}));
}

TEST_F(Program, TheExitQuestionGoesBackOnNoAndEndsOnYes) {
  Script s;
  s.Press(kEnter).Press(kEnter);
  s.Press(kEsc);
  const size_t question = s.Mark();
  s.Type("n");
  const size_t bar = s.Mark();
  s.Press(kEsc).Type("y");
  Play(s);
  EXPECT_EQ(run->Message(question).substr(0, 21), "Exit program? (Y/N): ");
  EXPECT_EQ(run->Attr(bar, 2, 1), 0x70) << "the bar again";
}

TEST_F(Program, APullDownsShadowAndTheCellsUnderItAreRestoredExactly) {
  MakeBook({{"Ann", "Smith", "12 Long Road, Flat 3"}});
  Script s;
  s.Press(kEnter);
  const size_t before = s.Mark();
  s.Type("d");  // Data entry, over the form
  const size_t open = s.Mark();
  s.Press(kEsc);  // closes it and the bar: the exit question
  const size_t closed = s.Mark();
  s.Type("y");
  Play(s);
  EXPECT_NE(run->Row(open, 3), run->Row(before, 3)) << "the pull-down is on the screen";
  // Its shadow: the two columns right of it in dark grey, over what lies there.
  for (int c : {36, 37}) {
    EXPECT_EQ(run->Attr(open, c, 5), 0x08) << c;
    EXPECT_EQ(run->device.screens[open].At(c, 5).ch, run->device.screens[before].At(c, 5).ch) << c;
  }
  for (int r = 2; r <= 24; ++r)
    for (int c = 1; c <= 80; ++c)
      EXPECT_EQ(run->device.screens[closed].At(c, r), run->device.screens[before].At(c, r)) << c << "," << r;
}

TEST_F(Program, APullDownWhoseScreenCouldNotBeSavedComesOffByRedrawingTheForm) {
  MakeBook({{"Ann", "Smith", "12 Long Road, Flat 3"}});
  allocate = [](size_t) { return std::unique_ptr<platform::Cell[]>(); };
  Script s;
  s.Press(kEnter);
  const size_t before = s.Mark();
  s.Type("d");
  const size_t open = s.Mark();
  s.Press(kEsc);
  const size_t closed = s.Mark();
  s.Type("y");
  Play(s);
  EXPECT_NE(run->Row(open, 3), run->Row(before, 3)) << "the pull-down is shown all the same";
  for (int r = 2; r <= 24; ++r)
    for (int c = 1; c <= 80; ++c)
      EXPECT_EQ(run->device.screens[closed].At(c, r), run->device.screens[before].At(c, r)) << c << "," << r;
}

TEST_F(Program, StartsAfterAKillWithTheWarningAndTheCure) {
  MakeBook({{"Ann", "Smith"}});
  std::vector<uint8_t> index = Bytes("I1ZANTP.INX");
  index[14] = 0;
  store::testing::WriteBytes(Path("I1ZANTP.INX"), index);
  Script s;
  s.Press(kEnter).Press(kEnter).Press(kEnter);
  const size_t bar = s.Mark();
  Quit(s);
  Play(s);
  EXPECT_EQ(run->Message(1), "Abnormal exit on previous run; press any key to continue...");
  EXPECT_EQ(run->Message(2), "Reindex before going on strongly recommended. Press any key to continue...");
  EXPECT_EQ(run->Cells(bar, 12, 46, 5), "     ") << "no record until the indexes are rebuilt";
}

// The quit event (the terminal closed, SIGHUP, SIGTERM) saves the edit and closes the book.
TEST_F(Program, TheQuitEventSavesAndClosesWhereverItComes) {
  struct Case {
    const char* where;
    std::vector<testing::KeyCode> keys;  // after the notice
    const char* stored;
  };
  const testing::KeyCode e = testing::Char('e'), q = testing::Char('Q');
  const Case cases[] = {
      {"during an edit", {testing::Char('d'), e, q}, "Qnn Smith"},
      {"at the save question", {testing::Char('d'), e, q, kEsc}, "Qnn Smith"},
      {"in a menu opened from the edit", {testing::Char('d'), e, q, testing::key::kF10}, "Qnn Smith"},
      {"in an open pull-down", {testing::Char('n')}, "Ann Smith"},
      {"at the exit question", {kEsc}, "Ann Smith"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    MakeBook({{"Ann", "Smith"}});
    Script s;
    s.Press(kEnter);
    s.keys.insert(s.keys.end(), c.keys.begin(), c.keys.end());
    s.Press(testing::key::kQuit);
    Play(s);
    EXPECT_EQ(Book(), (std::vector<std::string>{c.stored}));
    EXPECT_EQ(Bytes("I1ZANTP.INX")[14], 1) << "closed cleanly";
    for (const char* name : {"ZANTP.DTA", "I1ZANTP.INX", "I2ZANTP.INX"}) std::remove(Path(name).c_str());
  }
}

TEST_F(Program, TheMenusWrapOpenByLettersStepAlongTheBarAndTakeTheFormKeys) {
  Script s;
  s.Press(kEnter).Press(kEnter);
  struct Check {
    size_t at;
    int row;
    const char* shows;  // the row holds this text (nullptr: the row is blank)
  };
  std::vector<Check> checks;
  auto expect = [&](int row, const char* shows) { checks.push_back({s.Mark(), row, shows}); };
  s.Press(testing::key::kEnd).Press(testing::key::kRight);
  const size_t wrappedRight = s.Mark();
  s.Press(testing::key::kLeft);
  const size_t wrappedLeft = s.Mark();
  s.Press(testing::key::kHome).Type("n");
  expect(3, "Next record");
  s.Press(testing::key::kRight);
  expect(3, "Search criteria entry screen");
  s.Type("q");  // the Query pull-down has no Q: nothing happens
  expect(3, "Search criteria entry screen");
  s.Type("s");
  expect(5, "Enter search criteria");
  s.Press(kEsc);  // closes SEARCH only
  expect(5, "Number of records in database");
  s.Press(testing::key::kF1);
  expect(25, nullptr);
  s.Press(testing::key::kDown);
  expect(25, nullptr);
  s.Press(testing::key::kF1);
  expect(25, "Enter an index value");
  s.Press(0x3100);  // Alt-N: a hot key does nothing in a menu
  expect(25, "Enter an index value");
  s.Press(testing::key::kCtrlPgDn);  // a form key: "Next" is chosen and the menus come back
  expect(25, "Data file is empty; press any key to continue...");
  s.Press(kEnter);
  expect(3, "Search criteria entry screen");
  s.Press(kEsc).Type("y");
  Play(s);
  EXPECT_EQ(run->Attr(wrappedRight, 2, 1), 0x70) << "Right from Exit wraps to Data entry";
  EXPECT_NE(run->Attr(wrappedLeft, 2, 1), 0x70) << "Left from Data entry wraps to Exit";
  EXPECT_EQ(run->Attr(wrappedLeft, 48, 1), 0x70);
  for (const Check& c : checks) {
    if (c.shows == nullptr)
      EXPECT_EQ(run->Row(c.at, c.row), "") << "key " << c.at;
    else
      EXPECT_NE(run->Row(c.at, c.row).find(c.shows), std::string::npos) << "key " << c.at << ": " << run->Row(c.at, c.row);
  }
}

// A terminal of 24 rows does not show row 24 of the screen: the form, every pull-down, the
// questions, the messages and the dialogs leave it blank (only the report's listing, not
// walked here, writes there).
TEST_F(Program, EveryWindowQuestionAndDialogLeavesRow24Blank) {
  MakeBook({{"Ann", "Smith"}, {"Bob", "Jones"}, {"Cy", "Brown"}});
  constexpr testing::KeyCode kAltN = 0x3100, kAltP = 0x1900, kAltT = 0x1400, kAltB = 0x3000,
                             kAltK = 0x2500, kAltI = 0x1700, kAltF = 0x2100, kAltY = 0x1500, kF9 = 0x4300;
  Script s;
  s.Press(kEnter);  // the notice
  for (char pullDown : {'d', 'n', 'q', 'm', 'e'}) s.Type(std::string{pullDown}).Press(kEsc).Type("n");
  Menu(s, 'q', 's').Press(kEsc).Press(kEsc).Type("n");          // the SEARCH menu
  Menu(s, 'd', 'e');                                               // the form
  s.Press(kAltT).Press(kEnter);                                    // "This is already the top record"
  s.Press(kAltP).Press(kEnter);                                    // "Move beyond top record"
  s.Press(kAltN).Press(kAltB).Press(kAltK).Press(kEnter);          // the skip question
  s.Press(kEnter).Press(kAltI).Press(kEnter);                      // the index question
  s.Press(kAltF).Type("Zz").Press(kEnter).Press(kEnter);           // fast find, "No such record found"
  s.Press(kF9).Press(kEnter);                                      // the totals
  s.Press(kAltD).Type("n");                                        // the delete question
  s.Press(kAltY).Type("x").Press(kEsc);                            // a copy, then the save question
  s.Type("a");                                                     // abandoned: the menus
  Menu(s, 'q', 's').Press(kEnter).Type("B").Press(kEsc);           // the criteria form, a search
  s.Press(kEsc).Type("n");
  Menu(s, 'q', 'r').Press(kEnter, 3).Type("a").Press(kEnter);      // the report's dialog
  s.Press(kEsc).Type("n");
  Menu(s, 'm', 'r').Type("n");                                     // the reindex question
  Menu(s, 'm', 'p').Type("n");                                     // the pack question
  s.Press(kEsc).Type("y");                                         // the exit question
  Play(s);
  EXPECT_EQ(run->status, 0);
  for (size_t i = 0; i < run->device.screens.size(); ++i) EXPECT_EQ(run->Row(i, 24), "") << "wait " << i;
  // The walk met what it set out to meet.
  std::string messages;
  for (size_t i = 0; i < run->device.screens.size(); ++i) messages += run->Message(i) + "\n" + run->Row(i, 18) + "\n";
  for (const char* m : {"Enter no. of records to skip", "Current index:", "No such record found",
                        "Active records", "Delete this record", "Save changes", "Reindex the datafile",
                        "Pack the datafile", "Exit program?", "This is already the top record", "Report Section",
                        "Set search criteria"})
    EXPECT_NE(messages.find(m), std::string::npos) << m << " never shown:\n" << messages;
}

}  // namespace
}  // namespace zantp::app
