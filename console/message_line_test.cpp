/*
 * Checks how the console uses row 25: where a text lands, its colours and cursor, when it beeps,
 * which waiting keys survive, and how the shown flag, the standing prompt and quiet input change.
 * Each test starts with a fresh device and console, calls the console directly, and then reads
 * cells back from the screen or keys back through readkey. Expected columns follow from (80 -
 * length) / 2 in whole numbers, with columns counted from 1.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/console.h"
#include "platform/test_console_device.h"

namespace zantp::console {
namespace {

using platform::TestConsoleDevice;

std::string Line(const Console& console, int from = 1, int count = 80) {
  std::string text;
  for (int c = from; c < from + count; ++c) text += static_cast<char>(console.screen().At(c, 25).ch);
  return text;
}

struct MessageLine : ::testing::Test {
  // Declared before the console, which is built on it: members are constructed in order of
  // declaration.
  TestConsoleDevice device;
  Console console{device};
  const std::string blanks = std::string(80, ' ');
};

TEST_F(MessageLine, CentresTheTextAtEightyMinusLengthHalved) {
  struct Case {
    size_t length;
    int start;
  };
  // Odd lengths round down: 45 gives 35 / 2 = 17, and 1 gives 79 / 2 = 39. Length 78 gives column
  // 1, the leftmost start.
  for (Case c : {Case{40, 20}, Case{44, 18}, Case{45, 17}, Case{78, 1}, Case{1, 39}}) {
    std::string text(c.length, 'm');
    console.showmessage(text.c_str());
    EXPECT_EQ(Line(console, c.start, static_cast<int>(c.length)), text) << c.length;
    EXPECT_EQ(console.screen().At(c.start - 1, 25).ch, ' ') << c.length;
    EXPECT_EQ(console.screen().At(c.start + static_cast<int>(c.length), 25).ch, ' ') << c.length;
    EXPECT_EQ(console.wherex(), c.start + static_cast<int>(c.length)) << c.length;
    EXPECT_EQ(console.wherey(), 25);
  }
}

TEST_F(MessageLine, MessageIsLightGreyOnBlackWithTheCursorVisibleAfterIt) {
  // Starting from other colours and a hidden cursor shows that showmessage sets both itself.
  console.setcolors(15, 1);
  console.hidecursor();
  console.showmessage("Move beyond bottom record");
  EXPECT_EQ(console.TextAttr, 0x07);
  EXPECT_TRUE(console.screen().CursorVisible());
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(console.screen().At(c, 25).attr, 0x07) << c;
  EXPECT_EQ(console.MessageShown, 1);
  EXPECT_EQ(device.beeps, 1);
}

TEST_F(MessageLine, EmptyMessageBlanksTheLineAndLeavesTheCursorAtColumnForty) {
  console.showmessage("an older and much longer text than the next one");
  console.showmessage("");
  EXPECT_EQ(Line(console), blanks);
  // Length 0 gives 80 / 2 = 40, and writing no text leaves the cursor there.
  EXPECT_EQ(console.wherex(), 40);
}

TEST_F(MessageLine, ShorterMessageLeavesNoTailOfTheLongerOne) {
  console.showmessage(std::string(70, 'L').c_str());
  console.showmessage("short");
  // Five characters start at 75 / 2 = 37, so 36 blanks stand before them and 39 after, 80 in all.
  EXPECT_EQ(Line(console), std::string(36, ' ') + "short" + std::string(39, ' '));
}

TEST_F(MessageLine, ANoteKeepsTheKeysTypedAheadAndAQuestionDropsThem) {
  device.ahead = {0x1E61, 0x011B};
  console.showquietmessage("Wait...");
  EXPECT_EQ(console.readkey(), 0x1E61);
  EXPECT_EQ(console.readkey(), 0x011B);
  // A Y typed before the question was on the screen does not answer it.
  device.ahead = {0x1559};
  // Keys in later arrive only once the program waits for one, so the question's flush does not
  // drop this one.
  device.later = {0x314E};
  console.beginquestion("Delete this record. Are you sure (Y/N)?");
  EXPECT_EQ(console.readkey(), 0x314E);
  EXPECT_TRUE(device.ahead.empty());
}

TEST_F(MessageLine, QuietMessageIsSilentAndPutsTheBeepFlagBack) {
  console.showquietmessage("Wait...");
  EXPECT_EQ(device.beeps, 0);
  EXPECT_EQ(console.MessageBeep, 1);
  // Seven characters start at 73 / 2 = 36.
  EXPECT_EQ(Line(console, 36, 7), "Wait...");
  // With the flag already 0, a quiet message must leave it 0; putting back a fixed 1 would fail
  // here.
  console.MessageBeep = 0;
  console.showmessage("Wait...");
  console.showquietmessage("Wait...");
  EXPECT_EQ(device.beeps, 0);
  EXPECT_EQ(console.MessageBeep, 0);
  console.MessageBeep = 1;
  console.beep();
  EXPECT_EQ(device.beeps, 1);
}

TEST_F(MessageLine, ClearmessageActsOnlyWhileAMessageIsShown) {
  console.showmessage("No such record found");
  console.setcolors(15, 1);
  console.clearmessage();
  EXPECT_EQ(Line(console), blanks);
  EXPECT_EQ(console.MessageShown, 0);
  EXPECT_EQ(console.TextAttr, 0x07);
  // Written straight to the row, so MessageShown stays 0 and the second clearmessage returns
  // without blanking.
  console.gotoxy(1, 25);
  console.writetext("progress");
  console.clearmessage();
  EXPECT_EQ(Line(console, 1, 8), "progress");
}

TEST_F(MessageLine, ClearmessagelineAlwaysBlanksAndKeepsTheFlag) {
  console.setcolors(15, 1);
  console.gotoxy(1, 25);
  console.writetext("progress");
  console.clearmessageline();
  EXPECT_EQ(Line(console), blanks);
  EXPECT_EQ(console.screen().At(1, 25).attr, 0x07);
  EXPECT_EQ(console.MessageShown, 0);
  // The flag is now 1, and blanking the row alone must not reset it; the check above covered the
  // flag at 0.
  console.showmessage("x");
  console.clearmessageline();
  EXPECT_EQ(console.MessageShown, 1);
}

TEST_F(MessageLine, DismissalBlanksATransientMessageWhenNoPromptStands) {
  console.showmessage("Invalid date");
  console.dismissmessage();
  EXPECT_EQ(Line(console), blanks);
  EXPECT_EQ(console.MessageShown, 0);
}

TEST_F(MessageLine, DismissalBringsTheStandingPromptBackSilentlyAndOnlyOnce) {
  console.SetStandingPrompt("Criteria Search: Esc to leave");
  console.showmessage("Invalid date");
  ASSERT_EQ(device.beeps, 1);
  device.ahead = {0x1E61};  // typed while the prompt is re-shown: kept, the prompt asks nothing
  console.dismissmessage();
  // The prompt has 29 characters, so it starts at 51 / 2 = 25.
  EXPECT_EQ(Line(console, 25, 29), "Criteria Search: Esc to leave");
  // Still the one beep of the message itself; the prompt came back through showquietmessage.
  EXPECT_EQ(device.beeps, 1);
  EXPECT_EQ(console.MessageShown, 0);
  EXPECT_EQ(console.readkey(), 0x1E61);
  console.dismissmessage();  // the next key leaves the prompt standing
  EXPECT_EQ(Line(console, 25, 29), "Criteria Search: Esc to leave");
}

TEST_F(MessageLine, DismissalWithNothingShownLeavesTheLineAlone) {
  // Even with a prompt set, nothing is redrawn unless a message was showing.
  console.SetStandingPrompt("prompt");
  console.gotoxy(1, 25);
  console.writetext("progress");
  console.dismissmessage();
  EXPECT_EQ(Line(console, 1, 8), "progress");
  EXPECT_EQ(device.beeps, 0);
}

TEST_F(MessageLine, StandingPromptIsCutToItsBuffer) {
  std::string longText(100, 'p');
  console.SetStandingPrompt(longText.c_str());
  // The copy stops one short of the buffer's size, leaving room for the terminator.
  EXPECT_EQ(std::strlen(console.StandingPrompt), 80u);
}

TEST_F(MessageLine, QuestionLeavesTheAnswerFieldAfterItInQuietInput) {
  const char* question = "Delete this record. Are you sure (Y/N)?";  // 39 characters
  int column = 0, row = 0;
  console.askquestion(
      question,
      [&](int c, int r) {
        column = c;
        row = r;
        // These checks run inside the callback, while the question is still open; endquestion
        // resets QuietInput only after it returns.
        EXPECT_EQ(console.MessageShown, 0);
        EXPECT_EQ(console.QuietInput, 1);
        EXPECT_EQ(Line(console, 20, 39), question);
      },
      true);
  // 39 characters start at 41 / 2 = 20 and end at column 58, so the answer field begins at 59.
  EXPECT_EQ(column, 59);
  EXPECT_EQ(row, 25);
  EXPECT_EQ(console.QuietInput, 0);
  EXPECT_EQ(Line(console), blanks);
}

TEST_F(MessageLine, NumberQuestionKeepsTheLineAfterTheAnswer) {
  const char* question = "Enter no. of records to skip (+ or -):";
  console.askquestion(question, [](int, int) {}, false);
  // 38 characters start at 42 / 2 = 21. With yesNoAnswer false, endquestion resets QuietInput but
  // does not blank the row.
  EXPECT_EQ(Line(console, 21, 38), question);
  EXPECT_EQ(console.QuietInput, 0);
}

}  // namespace
}  // namespace zantp::console
