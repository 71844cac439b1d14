/*
 * Checks the progress display by reading cells back from a console over a headless device.
 * ConsoleStoreUi ticks the device once for each clearing, text and counter it really writes, so
 * the tick count shows how many counter values were held back.
 */
#include "commands/console_store_ui.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "platform/test_console_device.h"

namespace zantp::commands {
namespace {

struct StoreProgress : ::testing::Test {
  std::string RowText(int row, int from = 1, int count = 80) const {
    std::string text;
    for (int c = from; c < from + count; ++c) text += static_cast<char>(console.screen().At(c, row).ch);
    return text;
  }
  platform::TestConsoleDevice device;
  console::Console console{device};
};

TEST_F(StoreProgress, GoesToRowTwentyFiveAndTicksTheDevice) {
  ConsoleStoreUi ui(console);
  console.gotoxy(1, 25);
  console.writetext("old text on the line");
  ui.ClearMessageLine();
  EXPECT_EQ(RowText(25), std::string(80, ' '));
  ui.ShowText(1, "Reindexing 120 keys for index file 0 ...");
  ui.ShowText(60, "Counter : 0");
  ui.ShowCounter(70, 50);
  ui.ShowCounter(70, 100);
  EXPECT_EQ(RowText(25, 1, 40), "Reindexing 120 keys for index file 0 ...");
  // The text's own 0 stands in column 70, ten after its start at 60, and the counter overwrites it
  // there.
  EXPECT_EQ(RowText(25, 60, 13), "Counter : 100");
  EXPECT_EQ(console.screen().At(70, 25).attr, 0x07);
  // One tick for the clearing, two for the texts and two for the counters; the direct writetext
  // above adds none.
  EXPECT_EQ(device.ticks, 5);
  EXPECT_EQ(device.presents, 0);
}

TEST_F(StoreProgress, ACounterCountingOnByOneIsWrittenNowAndThenAndItsLastValueOnFlush) {
  ConsoleStoreUi ui(console);
  ui.ShowText(60, "Counter : 0");
  const long ticks = device.ticks;
  for (long n = 0; n < 1000; ++n) ui.ShowCounter(70, n);
  // Written are 0, 1 and then 64, 128 and so on up to 960: 17 ticks, within the bounds of 15 and
  // 18.
  EXPECT_LE(device.ticks - ticks, 1000 / ConsoleStoreUi::kCounterWriteEvery + 3);
  EXPECT_GE(device.ticks - ticks, 1000 / ConsoleStoreUi::kCounterWriteEvery);
  EXPECT_NE(RowText(25, 70, 4), "999 ") << "not yet written";
  ui.Flush();
  EXPECT_EQ(RowText(25, 60, 14), "Counter : 999 ");
  EXPECT_EQ(console.wherex(), 73);

  // A text on the line writes a pending counter first; clearing the line drops it.
  ui.ShowCounter(70, 1000);
  // The run continues from 999 across the Flush, so 1000 and 1001 are both held back until the
  // text comes.
  ui.ShowCounter(70, 1001);
  ui.ShowText(1, "x");
  EXPECT_EQ(RowText(25, 70, 5), "1001 ");
  // 0 and 1 are written and 2 to 4 held back, so a value is pending when the line is cleared.
  for (long n = 0; n < 5; ++n) ui.ShowCounter(70, n);
  ui.ClearMessageLine();
  ui.Flush();
  EXPECT_EQ(RowText(25), std::string(80, ' '));

  // Counters that jump (a rebuild's, every 50 keys) and two values in a row are written
  // at once, and the widest one fits the row.
  for (long n : {50L, 100L, 101L}) {
    ui.ShowCounter(70, n);
    EXPECT_EQ(RowText(25, 70, 4), std::to_string(n) + (n < 100 ? "  " : " "));
  }
  ui.ShowCounter(70, 2147483647);
  EXPECT_EQ(RowText(25, 70, 11), "2147483647 ");
  // Ten digits fill columns 70 to 79, which leaves the cursor in the last column.
  EXPECT_EQ(console.wherex(), 80);
}

TEST_F(StoreProgress, KeyPollSeesBothHalvesOfAnExtendedKey) {
  ConsoleStoreUi ui(console);
  EXPECT_FALSE(ui.KeyWaiting());
  // One key code is read as two characters, the low byte 0 first and then the high byte 0x50.
  device.ahead = {0x5000};
  ASSERT_TRUE(ui.KeyWaiting());
  EXPECT_EQ(ui.ReadCharNoEcho(), 0);
  ASSERT_TRUE(ui.KeyWaiting());
  EXPECT_EQ(ui.ReadCharNoEcho(), 0x50);
  EXPECT_FALSE(ui.KeyWaiting());
}

}  // namespace
}  // namespace zantp::commands
