/*
 * Drives a Console over a scripted test device, then checks the screen cells, the cursor, the keys
 * delivered and the device's counters. Output tests place the cursor, write, and read the cells
 * back; positions count from 1, column before row. Keyboard tests queue key codes in the device:
 * `ahead` holds keys already received, `later` those that come once a read waits for them.
 * Flushing, suspending and pastes depend on the order of calls, so those tests check the state
 * between steps as well as at the end.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "platform/test_console_device.h"
#include "platform/key_codes.h"

namespace zantp::console {
namespace {

using platform::TestConsoleDevice;

// The characters of a row from column `from` for `count` cells.
std::string RowText(const Console& console, int row, int from = 1, int count = 80) {
  // The defaults cover a whole row of 80 cells, and only the characters are returned; attributes
  // have to be checked through At.
  std::string text;
  for (int c = from; c < from + count; ++c) text += static_cast<char>(console.screen().At(c, row).ch);
  return text;
}

// The device has to stay declared before the console: members are built in declaration order and
// destroyed in reverse, so the device exists for the console's whole life. googletest builds a
// fresh fixture for each test, so no keys or cells carry over.
struct ConsoleFixture : ::testing::Test {
  TestConsoleDevice device;
  Console console{device};
};

// The terminal shows a cursor taller than two lines of the character cell as a block, and
// a lower one as an underline: insert mode must look different from overwrite mode.
TEST(ConsoleCursor, InsertModeIsABlockAndOverwriteAnUnderlineOnTheCellsBottom) {
  for (int mode : {3, 7}) {
    TestConsoleDevice device(mode);
    Console console(device);
    uint16_t segment = 0;
    ASSERT_TRUE(console.initvideo(segment));
    // Cursor lines count from 0 at the top of the cell, and the expected bottom line depends on
    // the mode: 12 in mode 7, 7 in mode 3.
    int bottom = mode == 7 ? 12 : 7;
    console.insertcursor();
    EXPECT_GT(console.screen().CursorEnd() - console.screen().CursorStart() + 1, 2) << "mode " << mode;
    EXPECT_EQ(console.screen().CursorEnd(), bottom) << "mode " << mode;
    console.normalcursor();
    EXPECT_EQ(console.screen().CursorEnd() - console.screen().CursorStart() + 1, 2) << "mode " << mode;
    EXPECT_EQ(console.screen().CursorEnd(), bottom) << "mode " << mode;
    EXPECT_TRUE(console.screen().CursorVisible());
  }
}

TEST_F(ConsoleFixture, HiddenCursorStaysHiddenThroughAShapeChange) {
  console.insertcursor();
  console.hidecursor();
  EXPECT_EQ(console.screen().CursorStart(), 0x33);
  console.normalcursor();
  EXPECT_FALSE(console.screen().CursorVisible());
  // While the cursor is hidden its start line reads 0x30 higher, and a shape change still gets
  // through: 0x36 here becomes 6 once shown, and the end line stays 7.
  EXPECT_EQ(console.screen().CursorStart(), 0x36);
  EXPECT_EQ(console.screen().CursorEnd(), 7);
  console.showcursor();
  EXPECT_TRUE(console.screen().CursorVisible());
  EXPECT_EQ(console.screen().CursorStart(), 6);
  EXPECT_EQ(console.screen().CursorEnd(), 7);
}

TEST(ConsoleVideo, AcceptsTheTextModesOnly) {
  // Refused modes print a message, so the console gets a temporary file to write it to.
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  for (int mode : {0, 1, 2, 3, 4, 7}) {
    TestConsoleDevice device(mode);
    Console console(device, out);
    uint16_t segment = 0;
    EXPECT_EQ(console.initvideo(segment), mode == 2 || mode == 3 || mode == 7) << mode;
  }
  // Closed only after the loop, because each console in it is given this same stream.
  std::fclose(out);
}

TEST(ConsoleVideo, UnsupportedModeIsReportedOnRealStandardOutput) {
  TestConsoleDevice device(1, "the terminal has fewer than 80 columns");
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  Console console(device, out);
  // A preset value, so that the check after the call can tell that a refused mode leaves the
  // caller's segment untouched.
  uint16_t segment = 0x1234;
  EXPECT_FALSE(console.initvideo(segment));
  EXPECT_EQ(segment, 0x1234);
  // A stream that was just written must be repositioned before it is read; this also goes back to
  // the start of the message.
  std::rewind(out);
  char buf[200] = {};
  size_t n = std::fread(buf, 1, sizeof buf - 1, out);
  std::fclose(out);
  EXPECT_EQ(std::string(buf, n), "Invalid Video Mode 1\nthe terminal has fewer than 80 columns\n");
  // Two lines were printed, each ended by a line feed, which leaves the cursor at the start of row
  // 3.
  EXPECT_EQ(console.wherex(), 1);
  EXPECT_EQ(console.wherey(), 3);
}

TEST_F(ConsoleFixture, ClearwindowBlanksOnlyItsRectangleAndHomesTheCursor) {
  console.gotoxy(1, 1);
  // The attribute is background * 16 + foreground: 0 on 7 gives 0x70, and 15 on 1 below gives
  // 0x1F.
  console.setcolors(0, 7);
  for (int r = 1; r <= 25; ++r) {
    console.gotoxy(1, r);
    // Each row needs its own gotoxy, since writing column 80 does not move the cursor on to the
    // next row.
    for (int c = 0; c < 80; ++c) console.writechar('x');
  }
  console.setcolors(15, 1);
  // Left, top, right, bottom, with the edges included: cells (10,5) and (20,8) are blanked, while
  // columns 9 and 21 and rows 4 and 9 keep their x.
  console.setclearwindow(10, 5, 20, 8);
  console.gotoxy(15, 6);
  console.clearwindow();
  EXPECT_EQ(console.wherex(), 1);
  EXPECT_EQ(console.wherey(), 1);
  EXPECT_EQ(console.screen().At(10, 5), (platform::Cell{' ', 0x1F}));
  EXPECT_EQ(console.screen().At(20, 8), (platform::Cell{' ', 0x1F}));
  EXPECT_EQ(console.screen().At(9, 5), (platform::Cell{'x', 0x70}));
  EXPECT_EQ(console.screen().At(21, 8), (platform::Cell{'x', 0x70}));
  EXPECT_EQ(console.screen().At(10, 4), (platform::Cell{'x', 0x70}));
  EXPECT_EQ(console.screen().At(10, 9), (platform::Cell{'x', 0x70}));
  // Row 25 lay outside the small rectangle and still holds x, so its blanks show that the window
  // is the full screen again.
  console.fullclearwindow();
  console.clearwindow();
  EXPECT_EQ(RowText(console, 25), std::string(80, ' '));
}

TEST_F(ConsoleFixture, WritecharAtColumnEightyLeavesTheCursorThere) {
  console.setcolors(14, 1);
  console.gotoxy(79, 3);
  EXPECT_EQ(console.writechar('a'), 'a');
  EXPECT_EQ(console.wherex(), 80);
  // This fills the last cell. The cursor has nowhere to go in the row and must not wrap, which the
  // blank at column 1 of row 4 confirms.
  console.writechar('b');
  EXPECT_EQ(console.wherex(), 80);
  EXPECT_EQ(console.wherey(), 3);
  EXPECT_EQ(console.screen().At(79, 3), (platform::Cell{'a', 0x1E}));
  EXPECT_EQ(console.screen().At(80, 3), (platform::Cell{'b', 0x1E}));
  EXPECT_EQ(console.screen().At(1, 4).ch, ' ');
}

TEST_F(ConsoleFixture, WritetextUsesTextAttrAndStopsAtTheRowsEnd) {
  console.setcolors(0, 7);
  console.gotoxy(5, 2);
  console.writetext("Hello");
  EXPECT_EQ(RowText(console, 2, 5, 5), "Hello");
  EXPECT_EQ(console.screen().At(9, 2).attr, 0x70);
  EXPECT_EQ(console.wherex(), 10);
  // Only columns 77 to 80 are left, so "abcd" fits and "ef" is lost; it neither wraps to row 3 nor
  // overwrites the d in column 80.
  console.gotoxy(77, 2);
  console.writetext("abcdef");
  EXPECT_EQ(RowText(console, 2, 77, 4), "abcd");
  EXPECT_EQ(RowText(console, 3, 1, 2), "  ");
  EXPECT_EQ(console.wherex(), 80);
}

TEST_F(ConsoleFixture, CursorPlacementOutsideTheScreenIsIgnored) {
  console.gotoxy(10, 12);
  // Each pair breaks one bound by one and keeps the other coordinate valid, so all four limits are
  // tested separately.
  for (auto [c, r] : {std::pair{0, 5}, {81, 5}, {5, 0}, {5, 26}}) {
    console.gotoxy(c, r);
    EXPECT_EQ(console.wherex(), 10);
    EXPECT_EQ(console.wherey(), 12);
  }
}

TEST_F(ConsoleFixture, FormattedConsoleOutputIsATeletypeInTextAttr) {
  console.setcolors(14, 0);
  console.gotoxy(70, 25);
  console.cprintf("%ld", 120L);
  EXPECT_EQ(RowText(console, 25, 70, 3), "120");
  EXPECT_EQ(console.screen().At(70, 25).attr, 0x0E);
  console.gotoxy(5, 4);
  console.cprintf("a\nb");
  EXPECT_EQ(console.screen().At(5, 4).ch, 'a');
  EXPECT_EQ(console.screen().At(6, 5).ch, 'b');  // line feed only: no return to column 1
}

TEST_F(ConsoleFixture, StandardOutputStartsNewLinesAtColumnOneAndKeepsAttributes) {
  console.setcolors(0, 7);
  console.gotoxy(1, 2);
  console.writetext("xxxx");
  // The colours differ from those of the x cells so that the checks can tell them apart: stdprintf
  // must leave 0x70 where text stood and 0x07 on the untouched row 3, never 0x1F.
  console.setcolors(15, 1);
  console.gotoxy(3, 2);
  console.stdprintf("ab\ncd");
  EXPECT_EQ(RowText(console, 2, 1, 4), "xxab");
  EXPECT_EQ(console.screen().At(3, 2).attr, 0x70);
  EXPECT_EQ(RowText(console, 3, 1, 2), "cd");
  EXPECT_EQ(console.screen().At(1, 3).attr, 0x07);
}

TEST_F(ConsoleFixture, StandardOutputScrollsAtTheBottomRowSetAndLeavesTheRowsBelow) {
  console.gotoxy(1, 25);
  console.writetext("message");
  console.setstdoutbottom(24);
  console.gotoxy(1, 1);
  for (int line = 1; line <= 30; ++line) console.stdprintf("line %d\n", line);
  EXPECT_EQ(RowText(console, 23, 1, 7), "line 30");
  EXPECT_EQ(RowText(console, 24, 1, 7), "       ") << "the cursor's line";
  EXPECT_EQ(console.wherey(), 24);
  EXPECT_EQ(RowText(console, 1, 1, 7), "line 8 ");
  EXPECT_EQ(RowText(console, 25, 1, 7), "message");
  console.setstdoutbottom(25);
  console.stdprintf("\n");
  EXPECT_EQ(console.wherey(), 25) << "down to row 25 again";
}

using ConsoleKeyboard = ConsoleFixture;

TEST_F(ConsoleKeyboard, ReadkeyDeliversKeyCodesUntranslated) {
  // The low byte is the character and the high byte the scan code; 0x4B00 has no character, and
  // readkey still returns it whole.
  device.later = {0x1C0D, 0x4B00, 0x1F13};
  EXPECT_EQ(console.readkey(), 0x1C0D);
  EXPECT_EQ(console.readkey(), 0x4B00);
  EXPECT_EQ(console.readkey(), 0x1F13);
  EXPECT_EQ(console.screen().At(1, 1).ch, ' ');  // nothing echoed
}

TEST_F(ConsoleKeyboard, FlushkeysDropsOnlyTheKeysReceivedBeforeTheScreenIsShown) {
  console.flushkeys();
  EXPECT_EQ(device.reads, 0);
  // Received before the screen was shown: dropped; typed the moment it is shown: kept.
  device.ahead = {0x1E61, 0x3062};
  device.later = {0x011B};
  bool typed = false;
  device.onPresent = [&](const platform::TextScreen&) {
    // std::exchange lets only the first showing type the key; otherwise each later showing would
    // queue another and upset the reads below.
    if (!std::exchange(typed, true)) device.ahead.push_back(0x2E63);
  };
  console.gotoxy(1, 25);
  console.writetext("Are you sure?");
  console.flushkeys();
  EXPECT_EQ(console.readkey(), 0x2E63);
  EXPECT_EQ(console.readkey(), 0x011B);
  // Nothing changed since the screen was shown: a key received since is typed after it.
  device.ahead = {0x1559};
  // The screen has not changed since it was shown, so this flush must spare the waiting key.
  console.flushkeys();
  EXPECT_EQ(console.readkey(), 0x1559);
}

TEST_F(ConsoleKeyboard, ADroppedPasteTakesItsTextAlong) {
  device.ahead = {platform::key::kPaste};
  device.later = {platform::key::kPaste};
  // Texts are queued in the order of their paste keys. If the flush dropped only the first key,
  // TakePaste would hand out "typed ahead" for the second.
  device.pastes = {"typed ahead", "typed after"};
  console.flushkeys();
  EXPECT_EQ(console.readkey(), platform::key::kPaste);
  EXPECT_EQ(console.TakePaste(), "typed after");
}

TEST_F(ConsoleKeyboard, SuspendingDropsTheKeysTypedAheadAtOnce) {
  device.ahead = {0x1E61};
  console.flushkeys();
  // Suspend settles the flush without waiting for a readkey, so keys typed before the handover do
  // not linger in the device.
  console.Suspend();
  EXPECT_TRUE(device.ahead.empty());
  console.Resume();
}

TEST_F(ConsoleKeyboard, ExtendedKeyReadsAsZeroThenItsScanCode) {
  // 0x4B00 takes two reads, 0 and then 0x4B. The other two have a character in the low byte and
  // take one read each: 0x13 and 27.
  device.ahead = {0x4B00, 0x1F13, 0x011B};
  EXPECT_EQ(console.readcharnoecho(), 0);
  EXPECT_TRUE(console.keywaiting());
  EXPECT_EQ(console.readcharnoecho(), 0x4B);
  EXPECT_EQ(console.readcharnoecho(), 0x13);
  EXPECT_EQ(console.readcharnoecho(), 27);
  EXPECT_FALSE(console.keywaiting());
}

TEST_F(ConsoleKeyboard, FlushDropsTheSecondHalfOfAnExtendedKey) {
  device.ahead = {0x4800};
  // The key has left the device by now and its scan code is still owed, so the flush must clear
  // that too, or 0x48 would later read as a character.
  EXPECT_EQ(console.readcharnoecho(), 0);
  console.flushkeys();
  EXPECT_FALSE(console.keywaiting());
}

TEST_F(ConsoleKeyboard, QuitEventStaysPendingThroughReadsFlushesAndPolls) {
  device.ahead = {0x1E61, platform::key::kQuit, 0x3062};
  console.flushkeys();  // drops 'a', keeps the quit event and reads nothing past it
  for (int i = 0; i < 3; ++i) EXPECT_EQ(console.readkey(), platform::key::kQuit);
  EXPECT_TRUE(console.QuitPending());
  // The key behind the quit event is still in the device: repeated reads return the same event and
  // fetch nothing more.
  EXPECT_EQ(device.ahead.size(), 1u);
  EXPECT_TRUE(console.keywaiting());
  EXPECT_EQ(console.readcharnoecho(), 27);  // a poll for Esc ends on it
  EXPECT_EQ(device.ahead.size(), 1u);
}

TEST_F(ConsoleKeyboard, PasteTextComesWithItsKey) {
  device.later = {platform::key::kPaste};
  device.pastes = {"Smith"};
  EXPECT_EQ(console.readkey(), platform::key::kPaste);
  EXPECT_EQ(console.TakePaste(), "Smith");
  // A paste is handed out once; asking again gives an empty text.
  EXPECT_EQ(console.TakePaste(), "");
}

// A click is no key: every wait but the few that ask for clicks passes over it, and a poll
// for a waiting key does not count it (a search polling for Esc must not then block).
TEST_F(ConsoleKeyboard, MouseReportsAreNoKeysExceptWhereClicksAreAskedFor) {
  device.later = {device.Click(3, 4), device.Click(5, 6, platform::MouseEvent::kLeft, false), 0x1559};
  EXPECT_EQ(console.readkey(), 0x1559);
  EXPECT_TRUE(device.mice.empty());
  // Clicks skipped by readkey are discarded, so none is left over to be mistaken for a later one.
  EXPECT_EQ(console.TakeMouse(), platform::MouseEvent{});

  device.ahead = {device.Click(7, 8)};
  EXPECT_FALSE(console.keywaiting());
  device.ahead = {device.Click(7, 8), 0x011B};
  EXPECT_TRUE(console.keywaiting());
  EXPECT_EQ(console.readcharnoecho(), 27);

  device.later = {device.Click(9, 10), 0x1C0D};
  EXPECT_EQ(console.ReadKeyOrClick(), platform::key::kMouse);
  EXPECT_EQ(console.TakeMouse(), (platform::MouseEvent{platform::MouseEvent::kLeft, true, 9, 10}));
  EXPECT_EQ(console.ReadKeyOrClick(), 0x1C0D);
}

// Around a command the terminal is the user's: the program's screen stays in memory, and
// its words and its wait for a key happen on the normal screen.
TEST_F(ConsoleKeyboard, WhileSuspendedWritesGoToTheNormalScreenAndTheKeyIsReadThere) {
  console.writenormal("dropped: the program has the terminal");
  console.Suspend();
  console.Suspend();  // once handed over, it stays so
  EXPECT_TRUE(console.Suspended());
  device.later = {0x1E61, 0x3062};
  // Counted after the handover, so that a showing made while suspended is the only thing that can
  // change it.
  const long presents = device.presents;
  console.writenormal("Press any key");
  EXPECT_EQ(console.readkey(), 0x1E61);
  EXPECT_EQ(device.presents, presents) << "the program's screen is not shown over the normal one";
  console.Resume();
  EXPECT_FALSE(console.Suspended());
  console.writenormal("dropped again");
  // The suspended read took just one key, so 0x3062 is still there for the program's own screen.
  EXPECT_EQ(console.readkey(), 0x3062) << "the next key comes after the return";
  EXPECT_EQ(device.normal_screen, "Press any key");
  EXPECT_EQ(device.suspended_reads, 1);
  EXPECT_EQ(device.suspends, 1);
  EXPECT_EQ(device.resumes, 1);
}

}  // namespace
}  // namespace zantp::console
