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
  EXPECT_EQ(RowText(25, 60, 13), "Counter : 100");
  EXPECT_EQ(console.screen().At(70, 25).attr, 0x07);
  EXPECT_EQ(device.ticks, 5);
  EXPECT_EQ(device.presents, 0);
}

TEST_F(StoreProgress, KeyPollSeesBothHalvesOfAnExtendedKey) {
  ConsoleStoreUi ui(console);
  EXPECT_FALSE(ui.KeyWaiting());
  device.ahead = {0x5000};
  ASSERT_TRUE(ui.KeyWaiting());
  EXPECT_EQ(ui.ReadCharNoEcho(), 0);
  ASSERT_TRUE(ui.KeyWaiting());
  EXPECT_EQ(ui.ReadCharNoEcho(), 0x50);
  EXPECT_FALSE(ui.KeyWaiting());
}

}  // namespace
}  // namespace zantp::commands
