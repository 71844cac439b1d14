/*
 * Checks the message on row 25 and what happens to the keyboard around it. The device's ahead
 * queue holds keys typed before the call, which a shown message discards, and later holds keys
 * that arrive once the program waits, of which one is taken.
 */
#include "commands/show_status.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/console.h"
#include "platform/test_console_device.h"

namespace zantp::commands {
namespace {

std::string Line(const console::Console& console, int from = 1, int count = 80) {
  std::string text;
  for (int c = from; c < from + count; ++c) text += static_cast<char>(console.screen().At(c, 25).ch);
  return text;
}

struct StatusMessage : ::testing::Test {
  platform::TestConsoleDevice device;
  console::Console console{device};
  const std::string blanks = std::string(80, ' ');
};

TEST_F(StatusMessage, ShowsTheTextAndWaitsForOneKey) {
  struct Case {
    store::StoreStatus code;
    const char* text;
  };
  const Case cases[] = {
      {store::kStatusNotFound, "No such record found; press any key to continue..."},
      {static_cast<store::StoreStatus>(1), "; press any key to continue..."},  // an empty slot
      {store::kStatusNoSpace, "Not enough space for file(s) expansion; press any key to continue..."},
  };
  for (const Case& c : cases) {
    // A fresh device and console hide the fixture's, so beeps and keys are counted per case.
    platform::TestConsoleDevice device;
    console::Console console(device);
    device.ahead = {0x1E61};
    device.later = {0x1C0D, 0x011B};
    // Colours other than the default, so that 0x07 afterwards shows that the attribute was changed
    // by the call.
    console.setcolors(15, 1);
    ShowStatus(console, c.code);
    size_t length = std::strlen(c.text);
    // The message is centred: 50 characters start at column 15, 30 at column 25.
    int start = static_cast<int>((80 - length) / 2);
    EXPECT_EQ(Line(console, start, static_cast<int>(length)), c.text) << c.code;
    EXPECT_TRUE(device.ahead.empty());
    EXPECT_EQ(device.later.size(), 1u) << "one key waited for";
    EXPECT_EQ(device.beeps, 1);
    EXPECT_EQ(console.TextAttr, 0x07);
    EXPECT_TRUE(console.screen().CursorVisible());
  }
}

TEST_F(StatusMessage, TakesAnExtendedKeyWhole) {
  device.later = {0x4800};
  ShowStatus(console, store::kStatusBeyondBottom);
  // Nothing is left over that the next read could mistake for a key.
  EXPECT_FALSE(console.keywaiting());
}

TEST_F(StatusMessage, IgnoresCodesOutsideOneToTwelve) {
  // 0 and 13 are the nearest values on either side of the table.
  for (int16_t value : {0, 13, -1, -2, 100, 104, 111}) {
    const auto code = static_cast<store::StoreStatus>(value);
    device.ahead = {0x1E61};
    ShowStatus(console, code);
    EXPECT_EQ(Line(console), blanks) << code;
    EXPECT_EQ(device.ahead.size(), 1u) << code;
    EXPECT_EQ(device.beeps, 0) << code;
  }
}

}  // namespace
}  // namespace zantp::commands
