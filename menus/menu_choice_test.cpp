/*
 * Drives the menus with scripted keys and clicks, then checks the screen, the open menus, the
 * pending action and the shell's state. Program holds the state that the menus share with the
 * shell and plays the form around them. Choose runs menuchoice until it returns; WaitAfter breaks
 * it off where it would wait for another key, so that a test can look at the screen and then go on
 * with the same Program. What lies under the menus is a known pattern, so a cell that was not put
 * back shows as a difference.
 */
#include "menus/menus.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/test_console_device.h"
#include "menus/test_screen.h"
#include "platform/key_codes.h"

namespace zantp::menus {
namespace {

namespace key = platform::key;
using testing::CellsOffPattern;
using testing::PaintPattern;
using testing::RowText;

// Scan code in the high byte and no character in the low one. The menu items show "Alt-N" in their
// text, yet the tests expect this key to change nothing inside the menus.
constexpr KeyCode kAltN = 0x3100;

// The cast to uint8_t keeps a negative char from spreading its sign bits over the scan code.
KeyCode Char(char c) { return static_cast<KeyCode>(key::ScanCodeOf(c) << 8 | static_cast<uint8_t>(c)); }

// The program around the menus: the shell's state, its FormKeyTable, a record form that is
// a pattern on rows 1 to 24, and a yes/no field that takes Y and N and ends on Esc, Enter
// and the quit event.
struct Program {
  // Members are built in the order they stand in: the console needs the device, and menus, further
  // down, needs the console and the state before it.
  platform::TestConsoleDevice device;
  console::Console console{device};

  ActionName PendingAction;
  uint16_t MenuActive = 1, FormEditing = 0, FormKeyUsed = 0;
  ActionName RootMenuAction = "Menu MAIN", RootMenuName = "MAIN";
  int questions = 0, redraws = 0;

  static constexpr struct {
    KeyCode key;
    ActionName action;
  } kFormKeys[] = {{key::kPgUp, "PrevPage"}, {key::kPgDn, "NextPage"},
                   {key::kCtrlPgDn, "Next"}, {key::kCtrlPgUp, "Prev"}};

  // Reports a hit through FormKeyUsed as well as the result. The tests expect the flag to be 0
  // again once menuchoice has returned with the action.
  bool FindFormKey(KeyCode k) {
    for (const auto& binding : kFormKeys) {
      if (binding.key != k) continue;
      PendingAction = binding.action;
      FormKeyUsed = 1;
      return true;
    }
    return false;
  }

  // Any key other than those named is swallowed and the field is drawn again. Esc, Enter and the
  // quit event leave value as it was, so the "yes" that the tests expect from a quit event on the
  // exit question does not come from here but from the menus.
  void YesNo(uint16_t& value, int row, int column) {
    ++questions;
    for (;;) {
      console.gotoxy(column, row);
      console.setcolors(0, 7);
      console.writechar(value ? 'Y' : 'N');
      KeyCode k = console.readkey();
      console.LastKey = k;
      char c = static_cast<char>(k & 0xFF);
      if (c == 'y' || c == 'Y' || c == 'n' || c == 'N') {
        value = (c == 'y' || c == 'Y');
        return;
      }
      if (k == key::kEsc || k == key::kEnter || k == key::kQuit) return;
    }
  }

  // Paints the same pattern as the constructor, so a screen restored by redrawing passes the same
  // check as one restored from saved cells; redraws tells the two ways apart.
  void DrawForm() {
    ++redraws;
    PaintPattern(console.screen(), 24);
  }

  // The menus change the state members through this struct, and its lambdas hold this, so a
  // Program must stay where it was built. The last lambda turns the wheel into form keys: down is
  // Ctrl-PgDn, hence "Next", and up is Ctrl-PgUp, hence "Prev".
  MenuShell Shell() {
    return MenuShell{PendingAction, MenuActive, FormEditing, FormKeyUsed, RootMenuAction, RootMenuName,
                     [this](KeyCode k) { return FindFormKey(k); },
                     [this](uint16_t& v, int row, int column) { YesNo(v, row, column); },
                     [this] { DrawForm(); },
                     [this](const platform::MouseEvent& e) {
                       return FindFormKey(e.button == platform::MouseEvent::kWheelDown ? key::kCtrlPgDn
                                                                                       : key::kCtrlPgUp);
                     }};
  }

  // A left click (or another button, or the wheel) at the cell, for the script of keys.
  KeyCode Click(int column, int row, platform::MouseEvent::Button b = platform::MouseEvent::kLeft,
                bool pressed = true) {
    // Clicks come from this program's own device, so a script for p must be made with p.Click. A
    // braced list is evaluated from left to right, so the device sees the clicks in the order in
    // which the script holds them.
    return device.Click(column, row, b, pressed);
  }

  CellAllocator allocate = HeapCellAllocator();
  // The allocator goes through the member allocate at each call instead of copying it, so a test
  // can replace it after the menus are built.
  Menus menus{console, Shell(), [this](size_t n) { return allocate(n); }};

  Program() { PaintPattern(console.screen(), 24); }

  // Runs the menu choice on the keys until it returns; every key must be used.
  ActionName Choose(std::initializer_list<KeyCode> keys) {
    // Too short a script fails the test as well: the device then throws KeysExhausted out of
    // menuchoice, which nothing here catches.
    device.later.assign(keys);
    menus.menuchoice();
    EXPECT_TRUE(device.later.empty()) << device.later.size() << " keys left over";
    return PendingAction;
  }

  // Runs the menu choice on the keys and stops it where it waits for the next one.
  void WaitAfter(std::initializer_list<KeyCode> keys) {
    device.later.assign(keys);
    // The exception leaves the open menus and the screen as they are at the wait. A second call,
    // or Choose, enters menuchoice anew and goes on from there.
    EXPECT_THROW(menus.menuchoice(), platform::KeysExhausted) << "the menus returned early";
  }

  // The names of the open menus, bottom first.
  std::string Open() const {
    std::string names;
    for (int i = 0; i < menus.OpenMenuCount(); ++i)
      names += (names.empty() ? "" : " ") + std::string(menus.OpenMenu(i)->name);
    return names;
  }

  // The texts in the highlight colour, row by row.
  std::vector<std::string> Highlighted() const {
    // A run of cells with attribute 0x70 (black on light grey) is one text, so each open menu adds
    // its highlighted item. The column goes on to 81, which is never read, to close a run that
    // reaches column 80. The answer field of YesNo has the same colours and would be listed too.
    std::vector<std::string> texts;
    for (int r = 1; r <= 25; ++r) {
      std::string run;
      for (int c = 1; c <= 81; ++c) {
        if (c <= 80 && console.screen().At(c, r).attr == 0x70) {
          run += static_cast<char>(console.screen().At(c, r).ch);
        } else if (!run.empty()) {
          texts.push_back(run);
          run.clear();
        }
      }
    }
    return texts;
  }

  std::string HelpLine() const {
    std::string line = RowText(console.screen(), 25);
    // On a blank line find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
    // empty.
    return line.substr(0, line.find_last_not_of(' ') + 1);
  }
};

using Lines = std::vector<std::string>;

// The highlight covers an item's whole text, padding included, so the blanks in these strings
// count.
const std::string kDataEntry = " Data entry ", kNavigate = " Navigate ", kQuery = " Query ", kExit = " Exit ";
const std::string kNextRecord = " Next record                  Alt-N ";
const std::string kSearchCriteria = " Search criteria entry screen      F10  ";

// Lets a test use the members of Program directly. Each TEST_F gets a fresh one; a test that needs
// a second, untouched program declares its own p.
struct MenuChoice : ::testing::Test, Program {};

TEST_F(MenuChoice, FirstCallShowsTheBarWithDataEntryHighlightedAndItsHelpLine) {
  WaitAfter({});
  EXPECT_EQ(Open(), "MAIN");
  EXPECT_EQ(Highlighted(), Lines{kDataEntry});
  EXPECT_EQ(RowText(console.screen(), 1, 2, 12), kDataEntry);
  EXPECT_EQ(HelpLine(), "Add and modify data in the database.");
  // Row 1 is the bar and row 25 the help line; the rows between must still hold the pattern, as no
  // pull-down is open yet.
  EXPECT_EQ(testing::CellsOffPatternInRows(console.screen(), 2, 24), 0) << "the bar and the help line, nothing else";
  EXPECT_FALSE(console.screen().CursorVisible());
}

// Left and right wrap, so Left from the first item lands on Exit and Right from Exit on Data
// entry. Up has no meaning on the bar and is passed over, as the last case shows.
TEST(MenuBar, MovesWithTheArrowsHomeAndEndWrappingAtBothEnds) {
  struct Case {
    std::initializer_list<KeyCode> keys;
    std::string item, help;
  } cases[] = {
      {{key::kRight}, kNavigate, "Move to other records in the database."},
      {{key::kLeft}, kExit, "Exit from this application."},
      {{key::kLeft, key::kRight}, kDataEntry, "Add and modify data in the database."},
      {{key::kEnd}, kExit, "Exit from this application."},
      {{key::kEnd, key::kRight}, kDataEntry, "Add and modify data in the database."},
      {{key::kRight, key::kRight, key::kHome}, kDataEntry, "Add and modify data in the database."},
      {{key::kRight, key::kRight}, kQuery, "Find records based on criteria that you enter."},
      {{key::kUp, key::kRight}, kNavigate, "Move to other records in the database."},
  };
  for (const Case& c : cases) {
    Program p;
    p.WaitAfter(c.keys);
    EXPECT_EQ(p.Highlighted(), Lines{c.item}) << c.item;
    EXPECT_EQ(p.HelpLine(), c.help) << "a shorter help line leaves no tail of a longer one";
    EXPECT_EQ(p.Open(), "MAIN");
  }
}

// Once a pull-down is open, a letter is looked up among its own items, not on the bar: after 'd',
// 'q' matches nothing and the Data entry menu stays. In the sub-menu Left does not move along the
// bar either. The highlighted texts come row by row, which here is also the order in which the
// menus were opened.
TEST(MenuPullDowns, OpenUnderTheBarAndMoveAlongItWithLeftAndRight) {
  struct Case {
    std::initializer_list<KeyCode> keys;
    std::string open;
    Lines highlighted;
  } cases[] = {
      {{key::kRight, key::kDown}, "MAIN MAIN00002", {kNavigate, kNextRecord}},
      {{key::kRight, key::kEnter}, "MAIN MAIN00002", {kNavigate, kNextRecord}},
      {{key::kRight, key::kDown, key::kRight}, "MAIN MAIN00003", {kQuery, kSearchCriteria}},
      {{key::kRight, key::kDown, key::kLeft}, "MAIN MAIN00001", {kDataEntry, " Add new records         Alt-A  "}},
      {{key::kDown, key::kLeft}, "MAIN MAIN00005", {kExit, " Exit to DOS    Alt-X "}},
      {{key::kEnd, key::kDown, key::kRight}, "MAIN MAIN00001", {kDataEntry, " Add new records         Alt-A  "}},
      {{Char('q')}, "MAIN MAIN00003", {kQuery, kSearchCriteria}},
      {{Char('Q')}, "MAIN MAIN00003", {kQuery, kSearchCriteria}},
      {{Char('q'), Char('q')}, "MAIN MAIN00003", {kQuery, kSearchCriteria}},
      {{Char('d'), Char('q')}, "MAIN MAIN00001", {kDataEntry, " Add new records         Alt-A  "}},
      {{Char('n'), key::kUp}, "MAIN MAIN00002", {kNavigate, " Change index order           Alt-I "}},
      {{Char('n'), key::kEnd, key::kDown}, "MAIN MAIN00002", {kNavigate, kNextRecord}},
      {{Char('n'), key::kDown, key::kDown, key::kHome}, "MAIN MAIN00002", {kNavigate, kNextRecord}},
      {{Char('n'), key::kF10, kAltN}, "MAIN MAIN00002", {kNavigate, kNextRecord}},
      {{Char('q'), Char('s')}, "MAIN MAIN00003 SEARCH",
       {kQuery, kSearchCriteria, " Enter search criteria               Ctrl-S "}},
      {{Char('q'), Char('s'), key::kEsc}, "MAIN MAIN00003", {kQuery, kSearchCriteria}},
      {{Char('q'), Char('s'), key::kLeft, key::kDown}, "MAIN MAIN00003 SEARCH",
       {kQuery, kSearchCriteria, " Search starting at top of database  Ctrl-T "}},
  };
  for (const Case& c : cases) {
    Program p;
    p.WaitAfter(c.keys);
    EXPECT_EQ(p.Open(), c.open) << c.highlighted.back();
    EXPECT_EQ(p.Highlighted(), c.highlighted) << c.open;
  }
}

TEST_F(MenuChoice, PullDownStandsUnderItsBarItemAndLeavesNothingBehindWhenTheNextOpens) {
  WaitAfter({key::kRight, key::kDown});
  // Opposite corners of the frame, which spans columns 15 to 52 and rows 2 to 9. The area it
  // covers is one row and two columns larger, and all of it has to be put back.
  EXPECT_EQ(console.screen().At(15, 2).ch, 218);
  EXPECT_EQ(console.screen().At(52, 9).ch, 217);
  EXPECT_EQ(HelpLine(), "Move to the next record according to the current index.");

  Program p;
  p.WaitAfter({key::kRight, key::kDown, key::kRight});
  // MAIN00002 covered rows 2..10 and columns 15..54; MAIN00003 starts at column 26.
  for (int r = 2; r <= 10; ++r)
    for (int c = 15; c <= 25; ++c)
      EXPECT_EQ(p.console.screen().At(c, r), testing::PatternCell(c, r)) << c << "," << r;
}

// How much stays open depends on the way the action was chosen. An item of the SEARCH sub-menu
// closes that sub-menu first, while a form key such as Ctrl-PgUp leaves it open; "Add", "Copy" and
// "Edit" close every menu, though MenuActive stays 1.
TEST(MenuCommands, ChoosingLeavesTheActionAndTakesTheMenusOffTheScreen) {
  struct Case {
    std::initializer_list<KeyCode> keys;
    ActionName action;
    std::string open;  // still open, off the screen
  } cases[] = {
      {{key::kRight, key::kDown, key::kEnter}, "Next", "MAIN MAIN00002"},
      {{Char('n'), Char('k')}, "Skip", "MAIN MAIN00002"},
      {{Char('n'), Char('K')}, "Skip", "MAIN MAIN00002"},
      {{Char('n'), Char('i')}, "SetIndex", "MAIN MAIN00002"},
      {{Char('m'), Char('p')}, "Pack", "MAIN MAIN00004"},
      {{key::kLeft, key::kDown, Char('d')}, "Run DIR", "MAIN MAIN00005"},
      {{Char('e'), key::kDown, key::kEnter}, "DosShell", "MAIN MAIN00005"},
      {{Char('q'), Char('s'), key::kEnter}, "SearchScr", "MAIN MAIN00003"},
      {{Char('q'), Char('s'), Char('T')}, "TopSrch", "MAIN MAIN00003"},
      {{key::kPgDn}, "NextPage", "MAIN"},
      {{Char('n'), kAltN, key::kCtrlPgDn}, "Next", "MAIN MAIN00002"},
      {{Char('q'), Char('s'), key::kCtrlPgUp}, "Prev", "MAIN MAIN00003 SEARCH"},
      {{Char('q'), Char('s'), key::kPgUp}, "PrevPage", "MAIN MAIN00003 SEARCH"},
      {{key::kDown, key::kEnter}, "Add", ""},
      {{key::kDown, Char('y')}, "Copy", ""},
      {{key::kDown, Char('e')}, "Edit", ""},
  };
  for (const Case& c : cases) {
    Program p;
    EXPECT_EQ(p.Choose(c.keys), c.action);
    EXPECT_EQ(p.Open(), c.open) << c.action;
    EXPECT_EQ(p.MenuActive, 1) << c.action;
    EXPECT_EQ(p.FormKeyUsed, 0) << c.action;
    EXPECT_EQ(CellsOffPattern(p.console.screen(), 24), 0) << c.action << ": the screen as the form left it";
    EXPECT_EQ(p.questions, 0);
  }
}

TEST_F(MenuChoice, ChosenActionIsTheItemsOwnText) {
  Choose({Char('n'), key::kEnter});
  // Compares addresses, not characters: the pending action has to be a view of the item's lasting
  // text, since a view of a copy could outlive what it points to.
  EXPECT_EQ(PendingAction.data(), menus.BuiltMenu("MAIN00002")->itemAction[0].data());
}

TEST_F(MenuChoice, ExitToDosEndsTheProgramWithoutAQuestion) {
  EXPECT_EQ(Choose({key::kLeft, key::kDown, key::kEnter}), kQuitAction);
  EXPECT_EQ(questions, 0);
}

TEST_F(MenuChoice, AfterACommandTheSamePullDownComesBackWithTheSameItemSoEnterRepeatsIt) {
  EXPECT_EQ(Choose({Char('n'), key::kDown, key::kEnter}), "Prev");
  console.screen().At(30, 20) = platform::Cell{'*', 0x07};  // the command changed the form
  // Without this the next check could pass on the "Prev" left over from the first choice.
  PendingAction = {};
  // Enter alone is enough, as the pull-down is open again with its second item highlighted.
  EXPECT_EQ(Choose({key::kEnter}), "Prev");
  PendingAction = {};
  WaitAfter({});
  EXPECT_EQ(Highlighted(), (Lines{kNavigate, " Previous record              Alt-P "}));
  EXPECT_EQ(HelpLine(), "Move to the previous record according to the current index.");
}

// Two steps down reach the third item; Left goes to Data entry and Right comes back, and the place
// in the Navigate menu must have been kept meanwhile.
TEST_F(MenuChoice, APullDownOpensAgainOnTheItemLastHighlighted) {
  WaitAfter({Char('n'), key::kDown, key::kDown, key::kLeft, key::kRight});
  EXPECT_EQ(Highlighted(), (Lines{kNavigate, " Top record                   Alt-T "}));
}

TEST_F(MenuChoice, EscInAPullDownClosesItAndTheBarAndAsksWhetherToExit) {
  WaitAfter({key::kRight, key::kDown, key::kEsc});
  EXPECT_EQ(Open(), "");
  // The question takes 22 cells from column 29, so its last character, the answer, stands in
  // column 50, where the next check looks for the field's colours.
  EXPECT_EQ(RowText(console.screen(), 25, 29, 22), "Exit program? (Y/N): N");
  EXPECT_EQ(console.screen().At(50, 25).attr, 0x70);
  EXPECT_EQ(testing::CellsOffPatternInRows(console.screen(), 1, 24), 0) << "only the question on the screen";
}

// One Esc is enough from a pull-down as well as from the bar. A "no", or Esc on the question,
// brings back the bar alone, on the item it was on and without its pull-down; only a "yes" clears
// MenuActive.
TEST(MenuExitQuestion, NoBringsBackTheBarOnItsLastItemAndYesQuits) {
  struct Case {
    std::initializer_list<KeyCode> keys;
    bool quits;
  } cases[] = {
      {{key::kRight, key::kDown, key::kEsc, Char('n')}, false},
      {{key::kRight, key::kDown, key::kEsc, key::kEsc}, false},
      {{key::kRight, key::kEsc, Char('N')}, false},
      {{key::kRight, key::kDown, key::kEsc, Char('y')}, true},
      {{key::kRight, key::kEsc, Char('Y')}, true},
  };
  for (const Case& c : cases) {
    Program p;
    if (c.quits) {
      EXPECT_EQ(p.Choose(c.keys), kQuitAction);
      EXPECT_EQ(p.MenuActive, 0);
      EXPECT_EQ(p.Open(), "");
    } else {
      p.WaitAfter(c.keys);
      EXPECT_EQ(p.Open(), "MAIN");
      EXPECT_EQ(p.Highlighted(), Lines{kNavigate});
      EXPECT_EQ(p.HelpLine(), "Move to other records in the database.");
    }
    EXPECT_EQ(p.questions, 1);
  }
}

// The switch outlasts a single menuchoice call: the first program goes on in a second call with
// the line still off. In the second program the line comes back with the help of the item
// highlighted by then, not of the one it was hidden on.
TEST(MenuHelpLine, F1HidesItThroughItemsAndMenusUntilPressedAgain) {
  Program off;
  off.WaitAfter({key::kF1});
  EXPECT_EQ(off.HelpLine(), "");
  off.WaitAfter({key::kRight, key::kDown, key::kDown});
  EXPECT_EQ(off.HelpLine(), "");
  EXPECT_EQ(off.menus.HelpLineOn, 0);

  Program on;
  on.WaitAfter({key::kF1, key::kRight, key::kDown, key::kDown, key::kF1});
  EXPECT_EQ(on.HelpLine(), "Move to the previous record according to the current index.");
  EXPECT_EQ(on.Choose({key::kEnter}), "Prev");
  EXPECT_EQ(on.HelpLine(), "") << "the cells under the help line are back";
}

// MenuActive 0 with FormEditing 1 and a menu reference pending is the state in which a form asks
// for a menu. No bar is opened under it, and Esc gives back an empty action without the exit
// question.
TEST_F(MenuChoice, MenuOpenedFromAnEditRunsAloneAndEscReturnsToTheForm) {
  MenuActive = 0;
  FormEditing = 1;
  PendingAction = "Menu SEARCH";
  WaitAfter({key::kDown});
  EXPECT_EQ(Open(), "SEARCH");
  EXPECT_EQ(MenuActive, 1);
  EXPECT_EQ(Highlighted(), Lines{" Search starting at top of database  Ctrl-T "});

  Program p;
  p.MenuActive = 0;
  p.FormEditing = 1;
  p.PendingAction = "Menu SEARCH";
  EXPECT_EQ(p.Choose({key::kEsc}), "");
  EXPECT_EQ(p.MenuActive, 0);
  EXPECT_EQ(p.Open(), "");
  EXPECT_EQ(p.questions, 0);
  EXPECT_EQ(CellsOffPattern(p.console.screen(), 24), 0);
}

TEST_F(MenuChoice, WhileTheFormIsEditedAnActionThatIsNoMenuReturnsAtOnce) {
  MenuActive = 0;
  PendingAction = "Next";
  EXPECT_EQ(Choose({}), "Next");
  // No key may be read here, since the keys still belong to the form.
  EXPECT_EQ(device.reads, 0);
  EXPECT_EQ(CellsOffPattern(console.screen(), 24), 0);
}

// SEARCH was opened by "Menu ", so choosing from it does not close it as it would a sub-menu, and
// MenuActive stays 1. With FormEditing still set, Esc in the next call then leads back to the form
// and clears MenuActive.
TEST_F(MenuChoice, AChoiceEndsTheEditsMenusWhenNoneStaysOpen) {
  MenuActive = 0;
  FormEditing = 1;
  PendingAction = "Menu SEARCH";
  EXPECT_EQ(Choose({key::kEnter}), "SearchScr");
  EXPECT_EQ(Open(), "SEARCH") << "opened as a menu, not as a sub-menu";
  EXPECT_EQ(MenuActive, 1);
  PendingAction = {};
  EXPECT_EQ(Choose({key::kEsc}), "");
  EXPECT_EQ(MenuActive, 0);
}

TEST(MenuQuitEvent, EndsEveryMenuAsEscAndAnswersTheExitQuestionYes) {
  struct Case {
    const char* where;
    std::initializer_list<KeyCode> keys;
  } cases[] = {
      {"bar", {key::kQuit}},
      {"pull-down", {key::kRight, key::kDown, key::kQuit}},
      {"sub-menu", {Char('q'), Char('s'), key::kQuit}},
      {"exit question", {key::kEsc, key::kQuit}},
  };
  for (const Case& c : cases) {
    Program p;
    EXPECT_EQ(p.Choose(c.keys), kQuitAction) << c.where;
    EXPECT_EQ(p.MenuActive, 0) << c.where;
    EXPECT_EQ(p.Open(), "") << c.where;
    // A quit event has to close every level by itself; an extra read would mean that some menu, or
    // the question, waited again.
    EXPECT_EQ(p.device.reads, static_cast<long>(c.keys.size())) << c.where << ": no key is waited for again";
  }
}

TEST_F(MenuChoice, QuitEventClosesAMenuThatEscMayNotClose) {
  // The menu has to be built first, as only then is there an entry in MenuTable whose escAllowed
  // can be changed; menuchoice goes on with that entry.
  menus.buildmenu(RootMenuAction);
  menus.MenuTable[0].escAllowed = 0;
  WaitAfter({key::kEsc});
  EXPECT_EQ(Open(), "MAIN");
  Program p;
  p.menus.buildmenu(p.RootMenuAction);
  p.menus.MenuTable[0].escAllowed = 0;
  EXPECT_EQ(p.Choose({key::kEsc, key::kQuit}), kQuitAction);
}

// The action stays empty instead of becoming "Quit": the form takes control again, and it can
// still see the pending quit event.
TEST_F(MenuChoice, QuitEventInAMenuOpenedFromAnEditGoesBackToTheFormThatSavesAndQuits) {
  MenuActive = 0;
  FormEditing = 1;
  PendingAction = "Menu SEARCH";
  EXPECT_EQ(Choose({key::kQuit}), "");
  EXPECT_EQ(MenuActive, 0);
  EXPECT_TRUE(console.QuitPending());
}

TEST_F(MenuChoice, APasteChoosesNothingAndItsTextIsTakenAway) {
  // Typed as a key, "q" would open the Query menu, so only MAIN being open shows that the pasted
  // text was not taken for keys.
  device.pastes.push_back("q");
  WaitAfter({key::kPaste});
  EXPECT_EQ(Open(), "MAIN");
  EXPECT_TRUE(device.pastes.empty());
}

TEST(MenuNoMemory, AWindowWithoutASavedScreenIsTakenDownByRedrawingTheFormAndTheMenus) {
  struct Case {
    const char* what;
    // Gets the number of cells asked for, and true means that there is no memory. 80 cells are one
    // full row of the screen, which is how the cases tell the bar's image from those of the
    // pull-downs.
    bool (*fails)(size_t cells);
  } cases[] = {
      {"every image", [](size_t) { return true; }},
      {"pull-downs only", [](size_t cells) { return cells != 80; }},
      {"the bar only", [](size_t cells) { return cells == 80; }},
  };
  for (const Case& c : cases) {
    Program p;
    auto fails = c.fails;
    p.allocate = [fails](size_t cells) {
      return fails(cells) ? nullptr : std::unique_ptr<platform::Cell[]>(new platform::Cell[cells]);
    };
    p.WaitAfter({key::kRight, key::kDown});
    EXPECT_EQ(p.console.screen().At(15, 2).ch, 218) << c.what << ": the pull-down is drawn";
    // The menu must be drawn even without a saved image; the beep is the only sign of the failure
    // at this point.
    EXPECT_GE(p.device.beeps, 1) << c.what;

    p.WaitAfter({key::kRight});  // closes MAIN00002, opens MAIN00003
    EXPECT_EQ(p.Open(), "MAIN MAIN00003") << c.what;
    for (int r = 2; r <= 10; ++r)
      for (int col = 15; col <= 25; ++col)
        EXPECT_EQ(p.console.screen().At(col, r), testing::PatternCell(col, r)) << c.what << " " << col << "," << r;
    EXPECT_EQ(p.Highlighted(), (Lines{kQuery, kSearchCriteria})) << c.what << ": the bar drawn again";

    EXPECT_EQ(p.Choose({key::kDown, key::kEnter}), "FastFind");
    EXPECT_EQ(CellsOffPattern(p.console.screen(), 24), 0) << c.what << ": the menus are off the screen";
    // Cells that were never saved can only come back by drawing the form again, so at least one
    // redraw is needed in each case.
    EXPECT_GE(p.redraws, 1) << c.what;
  }
}

TEST(MenuItems, ItemsWithoutAnActionAreNeverHighlightedOrChosen) {
  static constexpr MenuItemDefinition items[] = {
      {" one   ", "No_Action", ""}, {" two   ", "No_Action", ""}, {" Add   ", "Add", "adds"},
      {" four  ", "No_Action", ""}, {" Edit  ", "Edit", "edits"},
  };
  MenuDefinition definition{"X", "AE", "05,10,11,18", kVertical, 1, "N", "0101010101", "0101", items};
  struct Case {
    std::initializer_list<KeyCode> keys;
    ActionName action;
  } cases[] = {
      {{key::kEnter}, "Add"},
      {{key::kDown, key::kEnter}, "Edit"},
      {{key::kDown, key::kDown, key::kEnter}, "Add"},
      {{key::kUp, key::kEnter}, "Edit"},
      {{key::kEnd, key::kHome, key::kEnter}, "Add"},
      {{Char('e')}, "Edit"},
  };
  for (const Case& c : cases) {
    Program p;
    MenuDef menu;
    FillMenuDef(definition, menu);
    p.menus.openmenu("Menu X", menu);
    // Items are counted from 0, so 2 is "Add", the first with an action. From there Down goes to
    // 4, "Edit", past the one between, and a second Down wraps to 2 again.
    EXPECT_EQ(menu.currentItem, 2);
    EXPECT_EQ(p.Choose(c.keys), c.action);
  }

  Program p;
  MenuDef menu;
  FillMenuDef(definition, menu);
  p.menus.openmenu("Menu X", menu);
  p.menus.showmenus();
  // The window starts at row 5 and column 10, so the first item is on row 6 and its first letter
  // in column 12. "Edit", the fifth, is on row 10, and its letter has another foreground on the
  // same background.
  EXPECT_EQ(p.console.screen().At(12, 6).attr, 0x1F) << "no hot letter on an item without an action";
  EXPECT_EQ(p.console.screen().At(12, 10).attr, 0x1E);

  static constexpr MenuItemDefinition nothing[] = {{" one ", "No_Action", ""}, {" two ", "No_Action", ""}};
  MenuDef empty;
  FillMenuDef(MenuDefinition{"Y", "", "05,10,08,16", kVertical, 1, "N", "0101", "", nothing}, empty);
  p.menus.openmenu("SubMenu Y", empty);
  // With nothing to choose, -1 stands for no item. The search in either direction has to end with
  // it instead of going round forever, and currentaction must answer without using it as an index.
  EXPECT_EQ(empty.currentItem, -1);
  EXPECT_EQ(p.menus.nextitem(empty), -1);
  EXPECT_EQ(p.menus.previtem(empty), -1);
  EXPECT_EQ(p.menus.currentaction(empty), kNoAction);
}

TEST(MenuReferences, ThePrefixesOpenTheSameMenuAndOnlyDefinedNamesOpenAnything) {
  struct Case {
    ActionName action;
    std::string open;
  } cases[] = {
      {"Menu MAIN", "MAIN"},      {"SubMenu MAIN", "MAIN00003 MAIN"}, {"PullDown MAIN", "MAIN00003 MAIN"},
      {"Menu main", "MAIN00003"}, {"MenuMAIN", "MAIN00003"},          {"PullDown NOSUCH", "MAIN00003"},
  };
  for (const Case& c : cases) {
    Program p;
    // A menu is already open, so the result shows whether the reference replaced it, was put on
    // top or did nothing. A name that is not defined leaves it open even after "Menu ", which
    // otherwise closes every menu first.
    p.menus.buildmenu("PullDown MAIN00003");
    p.menus.buildmenu(c.action);
    EXPECT_EQ(p.Open(), c.open) << c.action;
  }
}

TEST(MenuTypes, AnUnknownTypeIsReportedAndItsMenuClosed) {
  static constexpr MenuItemDefinition items[] = {{" one ", "Add", ""}};
  // 7 stands where the other definitions have kVertical, and is a type that the menus do not know.
  const MenuDefinition odd{"Z", "O", "05,10,07,16", 7, 1, "N", "01", "01", items};
  for (bool dismissed : {false, true}) {
    Program p;
    MenuDef menu;
    FillMenuDef(odd, menu);
    p.menus.openmenu("Menu Z", menu);
    if (!dismissed) {
      p.WaitAfter({});
      EXPECT_EQ(RowText(p.console.screen(), 25, 25, 30), "menuchoice():unknown menu type");
    } else {
      // The key only dismisses the message. The odd menu is closed then, and as MenuActive is 1
      // the root menu takes its place.
      p.WaitAfter({key::kEnter});
      EXPECT_EQ(p.Open(), "MAIN") << "the menu choice goes on with the root menu";
    }
  }
}

}  // namespace
}  // namespace zantp::menus

namespace zantp::menus {
namespace {

// On the bar: Data entry columns 2-13, Navigate 15-24, Query 26-32, Exit 48-53. The
// Navigate pull-down covers columns 15-52 of rows 2-9, its items on rows 3-8 from column
// 16; Query's covers 26-67 of rows 2-7; SEARCH 28-73 of rows 4-9, its items from row 5.
using platform::MouseEvent;

TEST_F(MenuChoice, AClickOnABarItemOpensItsPullDownAndAClickOnAnItemChoosesItAsItsLetterWould) {
  // Column 16 lies in Navigate's 15 to 24. The items begin on row 3, so row 5 is the third, "Top".
  EXPECT_EQ(Choose({Click(16, 1), Click(20, 5)}), "Top");
  EXPECT_EQ(Open(), "MAIN MAIN00002");
  EXPECT_EQ(CellsOffPattern(console.screen(), 24), 0) << "the menus taken off the screen";
  PendingAction = {};
  WaitAfter({});
  EXPECT_EQ(Highlighted(), (Lines{kNavigate, " Top record                   Alt-T "}));

  Program p;
  // Column 66 is the last one inside the Query frame, so the whole width of an item counts. SEARCH
  // has its items from row 5, which makes row 8 the fourth.
  EXPECT_EQ(p.Choose({p.Click(26, 1), p.Click(66, 3), p.Click(30, 8)}), "PrevSrch") << "the sub-menu too";
  EXPECT_EQ(p.Open(), "MAIN MAIN00003");
}

TEST_F(MenuChoice, AClickOutsideAPullDownClosesItAndLeavesTheBarAsItWasWithoutAQuestion) {
  WaitAfter({Click(16, 1), Click(70, 20)});
  EXPECT_EQ(Open(), "MAIN");
  EXPECT_EQ(questions, 0);
  EXPECT_EQ(Highlighted(), Lines{kNavigate});
  EXPECT_EQ(HelpLine(), "Move to other records in the database.");
  EXPECT_EQ(testing::CellsOffPatternInRows(console.screen(), 2, 24), 0) << "nothing of the pull-down left";

  // From a sub-menu: a click on the pull-down under it closes the sub-menu and chooses
  // the item it lands on; one outside both closes both.
  Program p;
  // SEARCH begins at column 28, so in column 27 the pull-down below is still in sight, and row 4
  // holds its second item.
  EXPECT_EQ(p.Choose({Char('q'), Char('s'), p.Click(27, 4)}), "FastFind");
  Program q;
  q.WaitAfter({Char('q'), Char('s'), q.Click(10, 15)});
  EXPECT_EQ(q.Open(), "MAIN");
  EXPECT_EQ(q.questions, 0);
}

TEST_F(MenuChoice, AClickOnAnotherBarItemSwitchesPullDownsAndOnTheOpenOnesItemClosesIt) {
  WaitAfter({Click(16, 1), Click(28, 1)});
  EXPECT_EQ(Open(), "MAIN MAIN00003");
  EXPECT_EQ(Highlighted(), (Lines{kQuery, kSearchCriteria}));

  Program p;
  // Column 24 is the last of Navigate: clicking the item whose pull-down is open closes it and
  // keeps the bar on that item.
  p.WaitAfter({p.Click(16, 1), p.Click(24, 1)});
  EXPECT_EQ(p.Open(), "MAIN");
  EXPECT_EQ(p.Highlighted(), Lines{kNavigate});
  EXPECT_EQ(p.questions, 0);
}

TEST_F(MenuChoice, BordersBlanksOtherButtonsAndReleasesChangeNothing) {
  // Column 14 is the gap between Data entry and Navigate. With only the bar open, a click on the
  // form does nothing, unlike Esc, which would ask whether to exit.
  WaitAfter({Click(14, 1), Click(60, 20), Click(16, 1, MouseEvent::kRight), Click(16, 1, MouseEvent::kLeft, false),
             Click(16, 1, MouseEvent::kMiddle)});
  EXPECT_EQ(Open(), "MAIN");
  EXPECT_EQ(Highlighted(), Lines{kDataEntry});

  Program p;
  // The first click opens the menu; the others hit its corner, its right border and two items, but
  // with the wrong button or as a release. None may choose, move the highlight or count as a click
  // outside.
  p.WaitAfter({p.Click(16, 1), p.Click(15, 2), p.Click(52, 5), p.Click(20, 5, MouseEvent::kRight),
               p.Click(20, 4, MouseEvent::kLeft, false)});
  EXPECT_EQ(p.Open(), "MAIN MAIN00002");
  EXPECT_EQ(p.Highlighted(), (Lines{kNavigate, kNextRecord}));
  EXPECT_TRUE(p.PendingAction.empty());
}

TEST_F(MenuChoice, TheWheelOverTheFormMovesAsCtrlPgDnAndCtrlPgUpAndOverAMenuDoesNothing) {
  EXPECT_EQ(Choose({Click(40, 15, MouseEvent::kWheelDown)}), "Next");
  EXPECT_EQ(Open(), "MAIN");
  Program p;
  EXPECT_EQ(p.Choose({p.Click(16, 1), p.Click(60, 15, MouseEvent::kWheelUp)}), "Prev");
  EXPECT_EQ(p.Open(), "MAIN MAIN00002") << "the pull-down comes back after the move";

  Program q;
  // Both turns of the wheel are over an open menu, one on the pull-down and one on the bar, so the
  // form must not move.
  q.WaitAfter({q.Click(16, 1), q.Click(20, 5, MouseEvent::kWheelDown), q.Click(10, 1, MouseEvent::kWheelUp)});
  EXPECT_EQ(q.Open(), "MAIN MAIN00002");
  EXPECT_TRUE(q.PendingAction.empty());
}

TEST_F(MenuChoice, AClickOutsideAMenuOpenedFromAnEditReturnsToTheForm) {
  MenuActive = 0;
  FormEditing = 1;
  PendingAction = "Menu SEARCH";
  // Under a menu opened from an edit there is no bar to fall back to, so the click ends the choice
  // as Esc does.
  EXPECT_EQ(Choose({Click(5, 20)}), "");
  EXPECT_EQ(MenuActive, 0);
  EXPECT_EQ(Open(), "");
  EXPECT_EQ(questions, 0);
  EXPECT_EQ(CellsOffPattern(console.screen(), 24), 0);
}

}  // namespace
}  // namespace zantp::menus
