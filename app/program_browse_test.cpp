// The navigation, search and maintenance commands in the whole program, driven by scripted
// keys over a generated book in a temporary folder: what the screen shows at each wait for
// a key, and what the files hold afterwards.
#include <gtest/gtest.h>

#include "app/program_fixture_test.h"
#include "commands/browse_fixture_test.h"

namespace zantp::app {
namespace {

using testing::key::kCtrlPgDn;
using testing::key::kDown;
using testing::key::kEnter;
using testing::key::kEsc;
using testing::key::kQuit;
using testing::key::kTab;
using testing::KeyCode;
using testing::Script;
using commands::testing::Numbered;
using Browse = testing::ProgramFixture;

// Alt-C has no entry in kHotKeys; it is a key of the search criteria form.
constexpr KeyCode kAltB = 0x3000, kAltC = 0x2E00, kAltF = 0x2100, kAltI = 0x1700, kAltK = 0x2500,
                  kAltN = 0x3100, kAltP = 0x1900, kAltT = 0x1400, kAltX = 0x2D00, kCtrlS = 0x1F13, kF9 = 0x4300;

// In "last" order: ASMITH, SMALL, SMITH, SMYTHE, smith.
const std::vector<std::vector<std::string>> kSmiths = {
    {"Jo", "SMITH"}, {"Al", "SMALL"}, {"Jim", "ASMITH"}, {"Bo", "smith"}, {"Jan", "SMYTHE"}};

// The first letter opens a pull-down and the second picks an item in it, so the bar must have the
// keyboard when this is played.
Script& Menu(Script& s, char pullDown, char item) { return s.Type(std::string{pullDown, item}); }
// From the bar with a pull-down open: Esc leaves both for the exit question.
Script& QuitFromPullDown(Script& s) { return s.Press(kEsc).Type("y"); }

// With three records, L000 to L002, one step from the menu and one with Ctrl-PgDn reach the
// bottom, and the next one has nowhere to go.
TEST_F(Browse, TheNavigateMenuAndCtrlPgDnStepThroughTheBookAndStopAtTheBottom) {
  MakeBook(Numbered(3));
  Script s;
  s.Press(kEnter);
  Menu(s, 'n', 'n');
  // A mark is the number of keys scripted so far, and so the index of the screen shown while the
  // program waits for the next key.
  const size_t second = s.Mark();
  // The pull-down has the keyboard here, so this key is found through FormKeyTable and not as an
  // item letter.
  s.Press(kCtrlPgDn);
  const size_t third = s.Mark();
  s.Press(kCtrlPgDn);
  const size_t beyond = s.Mark();
  // This Enter only dismisses the message; the record shown must still be L002.
  s.Press(kEnter);
  const size_t after = s.Mark();
  // The pull-down stays open after a move, so a single letter is enough from here on.
  s.Type("p");
  const size_t back = s.Mark();
  s.Type("t");
  const size_t top = s.Mark();
  s.Type("b");
  const size_t bottom = s.Mark();
  QuitFromPullDown(s);
  Play(s);
  EXPECT_EQ(run->Cells(second, 12, 46, 4), "L001");
  EXPECT_NE(run->Row(second, 3).find("Next record"), std::string::npos) << "the pull-down is back";
  EXPECT_EQ(run->Cells(third, 12, 46, 4), "L002");
  EXPECT_EQ(run->Message(beyond), "Move beyond bottom record; press any key to continue...");
  EXPECT_EQ(run->Cells(after, 12, 46, 4), "L002");
  EXPECT_EQ(run->Cells(back, 12, 46, 4), "L001");
  EXPECT_EQ(run->Cells(top, 12, 46, 4), "L000");
  EXPECT_EQ(run->Cells(bottom, 12, 46, 4), "L002");
}

// Follows one edit through moves, a save and the way back, first on the screen and then in the
// files.
TEST_F(Browse, InTheFormAltNAndAltPMoveAndEnterOnTheLastFieldSavesAndGoesToTheNext) {
  MakeBook(Numbered(3));
  Script s;
  s.Press(kEnter);
  Menu(s, 'd', 'e');
  s.Press(kAltN);
  const size_t next = s.Mark();
  // Back on L000, the X replaces the first letter of F000, and the Enters carry the cursor through
  // the form to the save, which brings up L001.
  s.Press(kAltP).Type("X").Press(kEnter, 8);
  const size_t saved = s.Mark();
  s.Press(kAltB);
  const size_t bottom = s.Mark();
  s.Press(kAltT);
  const size_t top = s.Mark();
  // Esc leaves the edit for the menus, where the two letters then end the program.
  s.Press(kEsc);
  Menu(s, 'e', 'e');
  Play(s);
  EXPECT_EQ(run->Cells(next, 12, 46, 4), "L001");
  EXPECT_EQ(run->Message(next), "Edit a record");
  EXPECT_EQ(run->Cells(saved, 12, 46, 4), "L001") << "saved, then the next record";
  EXPECT_EQ(run->Cells(bottom, 12, 46, 4), "L002");
  EXPECT_EQ(run->Cells(top, 12, 46, 4), "L000");
  // Seeing X000 after moving away and back shows that the record was stored, not just left in the
  // form.
  EXPECT_EQ(run->Cells(top, 12, 22, 4), "X000");
  EXPECT_EQ(Book(), (std::vector<std::string>{"X000 L000", "F001 L001", "F002 L002"}));
}

// Runs four commands by hot key from one open edit, each starting from the record that the one
// before left.
TEST_F(Browse, SkipFastFindSetIndexAndTotalsFromTheForm) {
  MakeBook(Numbered(6));
  Script s;
  s.Press(kEnter);
  Menu(s, 'd', 'e');
  s.Press(kAltK);
  const size_t skip = s.Mark();
  // From L000, a skip of 3 lands on L003; five of the six records lie ahead, the 5 looked for in
  // the prompt.
  s.Type("3").Press(kEnter);
  const size_t skipped = s.Mark();
  s.Press(kAltF);
  const size_t find = s.Mark();
  // The search goes backwards from L003 to L001, so it does not depend on where the book stands.
  s.Type("L001").Press(kEnter);
  const size_t found = s.Mark();
  s.Press(kF9);
  const size_t totals = s.Mark();
  // The totals wait for a key, so this Enter must come before the next hot key.
  s.Press(kEnter);
  s.Press(kAltI);
  const size_t index = s.Mark();
  // Down moves the choice away from "last", the current index, and Enter accepts it.
  s.Press(kDown).Press(kEnter);
  const size_t chosen = s.Mark();
  s.Press(kAltN);
  const size_t next = s.Mark();
  s.Press(kEsc);
  Menu(s, 'e', 'e');
  Play(s);
  EXPECT_EQ(run->Message(skip).substr(0, 38), "Enter no. of records to skip (+ or -):");
  EXPECT_NE(run->Message(skip).find("5"), std::string::npos) << run->Message(skip);
  EXPECT_EQ(run->Cells(skipped, 12, 46, 4), "L003");
  EXPECT_EQ(run->Message(find), "Find a record. Press Enter to start search, Esc to abort");
  EXPECT_EQ(run->Cells(find, 12, 46, 26), std::string(26, ' ')) << "the form is emptied for the text";
  EXPECT_EQ(run->Cells(found, 12, 46, 4), "L001");
  EXPECT_EQ(run->Message(found), "Edit a record");
  EXPECT_EQ(run->Message(totals), "Active records : 6, deleted records : 0. Press any key...");
  EXPECT_EQ(run->Message(index), "Current index: last. Arrow keys select new, Enter accepts last");
  // Column 46 is where the last name stands in the form, so the cursor starts on the current
  // index.
  EXPECT_EQ(run->device.screens[index].CursorColumn(), 46);
  EXPECT_EQ(run->Cells(chosen, 12, 46, 4), "L001") << "the record stays";
  EXPECT_EQ(run->Cells(next, 12, 22, 4), "F002") << "first-name order: F001, then F002";
}

TEST_F(Browse, CtrlSFromAnEditIgnoresHotKeysInTheCriteriaAndEndsOnTheFirstMatchInTheMenus) {
  MakeBook(kSmiths);
  Script s;
  s.Press(kEnter);
  Menu(s, 'd', 'e');
  s.Press(kCtrlS);
  const size_t criteria = s.Mark();
  // The J must be gone after Alt-C, or the later search would ask for a first name as well.
  s.Type("J").Press(kAltC);
  const size_t cleared = s.Mark();
  // Enter moves on to field 2. Alt-N is bound to "Next", but in this form it must neither move the
  // cursor nor change the message.
  s.Press(kEnter).Press(kAltN);  // a hot key: nothing happens
  const size_t hot = s.Mark();
  s.Type("SM").Press(kTab);
  const size_t moved = s.Mark();
  // Esc ends the criteria and starts the search.
  s.Press(kEsc);
  const size_t result = s.Mark();
  Menu(s, 'e', 'e');
  Play(s);
  EXPECT_EQ(run->Message(criteria), "Set search criteria. Press Esc when finished, Alt-C to clear criteria.");
  EXPECT_EQ(run->Cells(criteria, 12, 46, 26), std::string(26, ' ')) << "the criteria, not the record";
  EXPECT_EQ(run->Cells(cleared, 12, 22, 1), " ");
  EXPECT_EQ(run->device.screens[cleared].CursorColumn(), 22) << "Alt-C: back to field 1";
  EXPECT_EQ(run->device.screens[hot].CursorColumn(), 46) << "still in field 2";
  EXPECT_EQ(run->Message(hot), "Set search criteria. Press Esc when finished, Alt-C to clear criteria.");
  EXPECT_EQ(run->device.screens[moved].CursorRow(), 14) << "Tab still moves, to field 3";
  // ASMITH comes first in the index and contains SM but does not begin with it, so the first match
  // is SMALL.
  EXPECT_EQ(run->Cells(result, 12, 46, 5), "SMALL");
  EXPECT_EQ(run->Attr(result, 2, 1), 0x70) << "menu mode: the bar";
  // The criteria were typed into the form but must not be stored as a record.
  EXPECT_EQ(Book().size(), 5u);
}

TEST_F(Browse, AltXOrTheQuitEventInTheCriteriaFormRunNoSearchAndEndTheProgram) {
  for (KeyCode ending : {kAltX, kQuit}) {
    // Each round needs a new book, so the files of the round before are removed; in the first
    // round there are none yet.
    for (const char* name : {"ZANTP.DTA", "I1ZANTP.INX", "I2ZANTP.INX"}) std::remove(Path(name).c_str());
    MakeBook(kSmiths);
    Script s;
    s.Press(kEnter);
    Menu(s, 'd', 'e');
    s.Press(kCtrlS).Type("SM").Press(ending);
    Play(s);
    EXPECT_EQ(run->status, 0);
    // ASMITH is the first record in "last" order; a search for SM would have moved on to SMALL.
    EXPECT_EQ(run->store.CurrentRecord.Field(2), std::string("ASMITH")) << "no search ran";
    EXPECT_EQ(Bytes("I1ZANTP.INX")[14], 1) << "closed cleanly";
  }
}

TEST_F(Browse, TheQuitEventDuringFastFindSavesTheRecordAsItWasNeverTheSearchText) {
  MakeBook(kSmiths);
  Script s;
  s.Press(kEnter);
  Menu(s, 'd', 'e');
  // Z turns Jim into Zim in the open edit, and QQ then goes into the form that FastFind has
  // emptied. The quit event arrives while the form holds the search text.
  s.Type("Z").Press(kAltF).Type("QQ").Press(kQuit);
  Play(s);
  EXPECT_EQ(Bytes("I1ZANTP.INX")[14], 1);
  // Zim is saved and QQ appears nowhere. The lower-case smith stands last because capitals sort
  // before small letters.
  EXPECT_EQ(Book(), (std::vector<std::string>{"Zim ASMITH", "Al SMALL", "Jo SMITH", "Jan SMYTHE", "Bo smith"}));
}

TEST_F(Browse, PackFromTheMaintenanceMenuRemovesADeletedRecord) {
  MakeBook(Numbered(3));
  Script s;
  s.Press(kEnter);
  // Deletes L000, the first record, and answers the question with y.
  Menu(s, 'd', 'd').Type("y");
  // The pull-down is still open after the delete, and Menu needs the bar.
  s.Press(kEsc).Type("n");  // the exit question, and back to the bar
  Menu(s, 'm', 'p');
  const size_t question = s.Mark();
  s.Type("y");
  const size_t packed = s.Mark();
  QuitFromPullDown(s);
  Play(s);
  EXPECT_EQ(run->Message(question).substr(0, 38), "Pack the datafile. Are you sure (Y/N)?");
  // With L000 gone, the first record left is L001.
  EXPECT_EQ(run->Cells(packed, 12, 46, 4), "L001");
  // Two records of 272 bytes make 544: the deleted one no longer takes up room in the data file.
  EXPECT_EQ(Bytes("ZANTP.DTA").size(), 2u * 272);
  EXPECT_EQ(Book(), (std::vector<std::string>{"F001 L001", "F002 L002"}));
}

}  // namespace
}  // namespace zantp::app
