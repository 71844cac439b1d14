/*
 * Drives the dialog with scripted keys and checks the screen cells, the answers and how many keys
 * were read. Type queues the codes of each step in the test device, and Ask then runs the dialog
 * over them on the fixture's console. A script must end exactly where the dialog does, so an empty
 * queue afterwards shows that the dialog did not end early.
 */
#include "commands/report_dialog.h"

#include <gtest/gtest.h>

#include "console/field_test_keys.h"

namespace zantp::commands {
namespace {

using console::testing::Cells;
using console::testing::Step;
namespace key = platform::key;

struct ReportDialog : ::testing::Test {
  platform::TestConsoleDevice device;
  console::Console console{device};
  console::FieldEditor fields{console};
  ReportAnswers answers;

  void Type(const std::vector<Step>& steps) {
    // Appends to the queue, so a test that runs several scripts has to clear it first.
    for (const Step& s : steps) device.later.insert(device.later.end(), s.codes.begin(), s.codes.end());
  }
  bool Ask(const std::vector<Step>& steps) {
    Type(steps);
    return AskReportQuestions(console, fields, answers);
  }
};

TEST_F(ReportDialog, ShowsTheFourQuestionsWithTheirInitialAnswersAtColumn57) {
  console.setcolors(15, 0);
  ASSERT_TRUE(Ask({key::kEnter, key::kEnter, key::kEnter, key::kEnter}));
  EXPECT_TRUE(device.later.empty()) << "Enter on the third question does not end the dialog";
  EXPECT_EQ(Cells(console, 18, 1, 78), kReportSection);
  EXPECT_EQ(Cells(console, 19, 1, 56), std::string(kStartQuestion) + " ");
  EXPECT_EQ(Cells(console, 22, 1, 55), kOutputQuestion);
  EXPECT_EQ(Cells(console, 23, 1, 80), std::string(78, '-') + "  ");
  // 0x0F is colour 15 on background 0, as set above; the answers below show 0x70, which is colour
  // 0 on background 7 (7 * 16 + 0).
  EXPECT_EQ(console.screen().At(1, 19).attr, 0x0F) << "the questions in white on black";
  EXPECT_EQ(Cells(console, 19, 57, 1), "T");
  // The count stands at the right of its ten columns: nine blanks, then the 0.
  EXPECT_EQ(Cells(console, 20, 57, 10), "         0");
  EXPECT_EQ(Cells(console, 21, 57, 1), "N");
  EXPECT_EQ(Cells(console, 22, 57, 1), "S");
  for (int row = 19; row <= 22; ++row) EXPECT_EQ(console.screen().At(57, row).attr, 0x70) << row;
  EXPECT_EQ(answers.start, 'T');
  EXPECT_EQ(answers.count, 0);
  EXPECT_EQ(answers.deleted, 0);
  EXPECT_EQ(answers.output, 'S');
}

// Each script ends the dialog with its last key and reads every key before it.
TEST_F(ReportDialog, MovesBetweenTheQuestionsByTheKeyThatEndedEach) {
  struct Case {
    const char* what;
    std::vector<Step> keys;
    char start;
    int32_t count;
    uint16_t deleted;
    char output;
  };
  // In the wrapping case PgDn goes to question 4, Down to 1, "c" moves on to 2, Up returns to 1,
  // Right goes to 2, "5" is typed, and PgUp goes to 1 with the 5 kept. Four times Enter then
  // passes questions 1 to 4.
  const Case cases[] = {
      {"a letter other than T or C is asked again", {"x", "c", key::kEnter, key::kEnter, key::kEnter}, 'C', 0, 0, 'S'},
      {"a blank first answer is asked again", {key::kBackspace, key::kEnter, "t", key::kEnter, key::kEnter, key::kEnter},
       'T', 0, 0, 'S'},
      {"a negative count is asked again", {key::kEnter, "-3", key::kEnter, "7", key::kEnter, key::kEnter, key::kEnter},
       'T', 7, 0, 'S'},
      {"Up from the first goes to the last", {key::kUp, "p", key::kEnter}, 'T', 0, 0, 'P'},
      {"PgDn goes to the last", {key::kPgDn, "a", key::kEnter}, 'T', 0, 0, 'A'},
      {"an output other than P, S or A is asked again", {key::kPgDn, "q", "a", key::kEnter}, 'T', 0, 0, 'A'},
      {"Esc moves on, and stays on the last", {key::kEsc, key::kEsc, "y", key::kEsc, key::kEnter}, 'T', 0, 1, 'S'},
      {"Down from the last wraps to the first, Right moves on, PgUp goes back",
       {key::kPgDn, key::kDown, "c", key::kUp, key::kRight, "5", key::kPgUp, key::kEnter, key::kEnter, key::kEnter,
        key::kEnter},
       'C', 5, 0, 'S'},
      {"Up from the second question goes back to the first", {key::kEnter, key::kUp, "c", key::kPgDn, key::kEnter},
       'C', 0, 0, 'S'},
  };
  for (const Case& c : cases) {
    // The dialog starts from the answers it is given, so those of the case before must be reset.
    answers = ReportAnswers{};
    device.later.clear();
    ASSERT_TRUE(Ask(c.keys)) << c.what;
    EXPECT_TRUE(device.later.empty()) << c.what;
    EXPECT_EQ(answers.start, c.start) << c.what;
    EXPECT_EQ(answers.count, c.count) << c.what;
    EXPECT_EQ(answers.deleted, c.deleted) << c.what;
    EXPECT_EQ(answers.output, c.output) << c.what;
  }
}

TEST_F(ReportDialog, TheQuitEventEndsItInAnyQuestionEvenWithAnAnswerNotAdmitted) {
  // The first two scripts quit after an answer was refused ("x" for the start, -4 for the count);
  // the third quits on the last question.
  const std::vector<Step> scripts[] = {{"x", key::kQuit}, {key::kEnter, "-4", key::kEnter, key::kQuit},
                                        {key::kPgDn, key::kQuit}};
  for (const std::vector<Step>& keys : scripts) {
    // A new console for each script, so that no state from the quit before carries over.
    console::Console fresh{device};
    console::FieldEditor freshFields{fresh};
    device.later.clear();
    Type(keys);
    EXPECT_FALSE(AskReportQuestions(fresh, freshFields, answers));
    EXPECT_TRUE(device.later.empty());
  }
}

TEST_F(ReportDialog, ClearsTheMessageLineAfterEachQuestion) {
  console.showmessage("left over");
  // PgDn and Enter is the shortest way through: question 1, then 4, with the line cleared after
  // each.
  ASSERT_TRUE(Ask({key::kPgDn, key::kEnter}));
  EXPECT_EQ(Cells(console, 25, 1, 80), std::string(80, ' '));
}

}  // namespace
}  // namespace zantp::commands
