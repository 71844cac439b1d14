// The mouse in the whole program, driven by a script of keys and mouse reports over a book
// in a temporary folder: the menus, the wheel over the form, a click on a field, and the
// waits that take no click.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/program_fixture_test.h"
#include "commands/browse_fixture_test.h"

namespace zantp::app {
namespace {

using commands::testing::Numbered;
using platform::MouseEvent;
using testing::Script;
using testing::key::kCtrlEnd;
using testing::key::kEnter;
using testing::key::kEsc;
using Mouse = testing::ProgramFixture;

bool Holds(const std::vector<uint8_t>& bytes, std::string_view text) {
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

TEST_F(Mouse, ClicksChooseFromTheMenusAndTheWheelOverTheFormMovesThroughTheBook) {
  MakeBook(Numbered(3));
  Script s;
  s.Press(kEnter);
  s.Click(16, 1).Click(20, 3);  // Navigate, Next record
  const size_t next = s.Mark();
  s.Click(40, 15, MouseEvent::kWheelDown);
  const size_t down = s.Mark();
  s.Click(40, 15, MouseEvent::kWheelUp);
  const size_t up = s.Mark();
  s.Click(30, 5, MouseEvent::kWheelDown);  // over the pull-down: nothing
  const size_t overMenu = s.Mark();
  s.Click(70, 20);  // outside the pull-down: it closes, the bar stays
  const size_t closed = s.Mark();
  s.Press(kEsc);
  const size_t question = s.Mark();
  s.Click(50, 25).Click(16, 1);  // the exit question takes no click
  const size_t stillAsked = s.Mark();
  s.Type("y");
  Play(s);
  EXPECT_EQ(run->Cells(next, 12, 46, 4), "L001");
  EXPECT_NE(run->Row(next, 3).find("Next record"), std::string::npos) << "the pull-down is back";
  EXPECT_EQ(run->Cells(down, 12, 46, 4), "L002");
  EXPECT_EQ(run->Cells(up, 12, 46, 4), "L001");
  EXPECT_EQ(run->Cells(overMenu, 12, 46, 4), "L001");
  EXPECT_EQ(run->Row(closed, 3).find("Next record"), std::string::npos) << "the pull-down is closed";
  EXPECT_EQ(run->Message(closed), "Move to other records in the database.") << "no exit question";
  EXPECT_EQ(run->Message(question), "Exit program? (Y/N): N");
  EXPECT_EQ(run->Message(stillAsked), "Exit program? (Y/N): N");
  EXPECT_EQ(Book(), (std::vector<std::string>{"F000 L000", "F001 L001", "F002 L002"}));
}

TEST_F(Mouse, AClickOnAFieldOfTheRecordEditedGoesThereAndTheSaveKeepsWhatWasTyped) {
  MakeBook(Numbered(2));
  Script s;
  s.Press(kEnter);
  s.Click(3, 1).Click(5, 5);  // Data entry, Edit current record
  const size_t editing = s.Mark();
  s.Type("Ann").Click(16, 15).Type("Paris");  // first name, then the city
  s.Click(46 + 4, 12).Type("X");              // the last name's fifth cell, just after "L000"
  s.Click(10, 23).Type("!");                  // on no field: the "!" goes after the X
  s.Press(kCtrlEnd);
  const size_t saved = s.Mark();
  s.Press(kEsc).Type("y");
  Play(s);
  EXPECT_EQ(run->Message(editing), "Edit a record");
  EXPECT_EQ(run->Cells(saved, 12, 22, 4), "Ann0");
  EXPECT_EQ(run->Cells(saved, 12, 46, 6), "L000X!");
  EXPECT_EQ(run->Cells(saved, 15, 16, 5), "Paris");
  EXPECT_TRUE(Holds(Bytes("ZANTP.DTA"), std::string_view("Paris\0", 6)));
  EXPECT_TRUE(Holds(Bytes("ZANTP.DTA"), std::string_view("L000X!\0", 7)));
}

// The yes/no question, the save question and a "press any key" each wait on through a
// click, whatever it lands on, and take the key typed after it.
TEST_F(Mouse, NoQuestionAndNoWaitForAKeyTakesAClick) {
  MakeBook({{"Ann", "Smith"}, {"Bob", "Jones"}});
  Script s;
  s.Press(kEnter);
  s.Type("dd").Click(40, 25).Click(5, 3);  // Delete current record: on the answer, on Add
  const size_t deleteAsked = s.Mark();
  s.Press(kEnter);
  s.Type("e").Type("Z").Press(kEsc).Click(30, 25).Click(22, 12);  // the save question
  const size_t saveAsked = s.Mark();
  s.Type("a");
  s.Type("qn").Click(40, 25).Click(28, 1);  // Number of records, from the bar after the abort
  const size_t totalsShown = s.Mark();
  s.Press(kEnter);
  const size_t after = s.Mark();
  s.Press(kEsc).Type("y");
  Play(s);
  EXPECT_EQ(run->Message(deleteAsked).substr(0, 40), "Delete this record. Are you sure (Y/N)?N");
  EXPECT_EQ(run->Message(saveAsked), "Save changes, Abort changes, Continue editing");
  EXPECT_EQ(run->Message(totalsShown).substr(0, 14), "Active records");
  EXPECT_EQ(run->Message(after), "Show the total number of records in this database.");
  EXPECT_EQ(Book(), (std::vector<std::string>{"Bob Jones", "Ann Smith"})) << "nothing deleted or saved";
}

}  // namespace
}  // namespace zantp::app
