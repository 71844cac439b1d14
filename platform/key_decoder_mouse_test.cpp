/*
 * Checks that mouse reports in terminal input come out as key::kMouse entries, each paired with
 * its own event and in order among typed keys. Four of the tests go through one helper that feeds
 * the bytes, settles the decoder, then pops each key and takes its event at once. The last test
 * drives the decoder directly, because it depends on how feeding, popping and taking interleave.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "platform/key_decoder.h"

namespace zantp::platform {
namespace {

using Button = MouseEvent::Button;

struct Delivered {
  KeyCode key;
  MouseEvent mouse;
  bool operator==(const Delivered&) const = default;
};

// Every key delivered for the bytes, fed in one piece or a byte at a time, with the mouse
// report that belongs to each.
std::vector<Delivered> Decode(const std::string& bytes, bool bytewise = false) {
  KeyDecoder d;
  // Fed bytewise, each prefix of a report has to be held as incomplete; a prefix decoded too early
  // would show up as extra keys.
  if (bytewise)
    for (char c : bytes) d.Feed(std::string(1, c));
  else
    d.Feed(bytes);
  // Without this, a cut-off report or a final lone Esc would stay pending and never reach the
  // queue.
  d.Settle();
  std::vector<Delivered> out;
  while (d.HasKey()) {
    KeyCode k = d.PopKey();
    // The event must be taken before the next PopKey, which resets it; after an ordinary key it is
    // a default MouseEvent.
    out.push_back({k, d.TakeMouse()});
  }
  return out;
}

Delivered Report(Button b, bool pressed, int column, int row) { return {key::kMouse, {b, pressed, column, row}}; }

TEST(MouseReport, SgrReportsDecodeToTheButtonTheCellAndPressOrRelease) {
  struct Case {
    const char* name;
    std::string bytes;
    MouseEvent event;
  };
  // Button 20 is 16 (Ctrl) + 4 (Shift) + 0, so the low two bits still say left. Column 300 needs
  // the decimal form: one byte less 32 reaches at most 223.
  const std::vector<Case> cases = {
      {"left press", "\x1b[<0;10;1M", {Button::kLeft, true, 10, 1}},
      {"left release", "\x1b[<0;10;1m", {Button::kLeft, false, 10, 1}},
      {"middle press", "\x1b[<1;80;25M", {Button::kMiddle, true, 80, 25}},
      {"right press", "\x1b[<2;1;1M", {Button::kRight, true, 1, 1}},
      {"wheel up", "\x1b[<64;40;12M", {Button::kWheelUp, true, 40, 12}},
      {"wheel down", "\x1b[<65;40;12M", {Button::kWheelDown, true, 40, 12}},
      {"wheel sideways", "\x1b[<66;40;12M", {Button::kOther, true, 40, 12}},
      {"Ctrl and Shift with the left button", "\x1b[<20;3;4M", {Button::kLeft, true, 3, 4}},
      {"motion with the left button down", "\x1b[<32;5;6M", {Button::kOther, true, 5, 6}},
      {"button 8", "\x1b[<128;5;6M", {Button::kOther, true, 5, 6}},
      {"beyond column 223", "\x1b[<0;300;2M", {Button::kLeft, true, 300, 2}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.bytes), (std::vector<Delivered>{{key::kMouse, c.event}})) << c.name;
    EXPECT_EQ(Decode(c.bytes, true), (std::vector<Delivered>{{key::kMouse, c.event}})) << c.name << ", bytewise";
  }
}

TEST(MouseReport, OlderReportsOfThreeBytesDecodeAlikeAndTypeNothing) {
  // 32 + button, 32 + column, 32 + row; button 3 is a release.
  EXPECT_EQ(Decode("\x1b[M *!"), (std::vector<Delivered>{Report(Button::kLeft, true, 10, 1)}));
  EXPECT_EQ(Decode("\x1b[M#*!"), (std::vector<Delivered>{Report(Button::kOther, false, 10, 1)}));
  // 'a' is 97 - 32 = 65, wheel bit 64 plus 1, so wheel down; '(' gives column 8 and ',' row 12.
  EXPECT_EQ(Decode("\x1b[Ma(,", true), (std::vector<Delivered>{Report(Button::kWheelDown, true, 8, 12)}));
  // Cut short by the wait: nothing of it is a key.
  EXPECT_TRUE(Decode("\x1b[M *").empty());
}

TEST(MouseReport, BrokenReportsAreSwallowedWholeAndTheKeysAroundThemStay) {
  // The scan code is in the high byte and the character in the low byte.
  const KeyCode a = 0x1E61, b = 0x3062;
  // In turn: too few fields, too many, column 0 (cells count from 1), an empty button, a colon in
  // a number, a trailing semicolon.
  for (const std::string broken : {"\x1b[<0;10M", "\x1b[<0;10;1;4M", "\x1b[<0;0;1M", "\x1b[<;10;1M",
                                   "\x1b[<0;1:2;1M", "\x1b[<0;10;1;M"}) {
    // If too few bytes were swallowed, the rest of the report would appear as keys between a and
    // b.
    std::vector<Delivered> got = Decode("a" + broken + "b");
    std::vector<KeyCode> keys;
    for (const Delivered& d : got) keys.push_back(d.key);
    EXPECT_EQ(keys, (std::vector<KeyCode>{a, b})) << broken.substr(1);
  }
  // Cut off by the wait.
  EXPECT_TRUE(Decode("\x1b[<0;10;1").empty());
}

TEST(MouseReport, SitsInItsPlaceAmongKeysAndEachKeepsItsOwnEvent) {
  std::vector<Delivered> got = Decode("x\x1b[<0;3;4M\x1b[<0;3;4my\x1b\x1b[<65;7;8M");
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got[0].key, 0x2D78);  // x
  EXPECT_EQ(got[1], Report(Button::kLeft, true, 3, 4));
  EXPECT_EQ(got[2], Report(Button::kLeft, false, 3, 4));
  EXPECT_EQ(got[3].key, 0x1579);  // y
  // An Esc just before a report stays an Esc: no Alt form swallows the report.
  EXPECT_EQ(got[4].key, key::kEsc);
  EXPECT_EQ(got[5], Report(Button::kWheelDown, true, 7, 8));
  EXPECT_EQ(got[0].mouse, MouseEvent{}) << "a key has no mouse event";
}

TEST(MouseReport, EventIsTakenOnceAndOnlyForItsOwnKey) {
  KeyDecoder d;
  d.Feed("\x1b[<0;3;4Mz");
  ASSERT_EQ(d.PopKey(), key::kMouse);
  EXPECT_EQ(d.TakeMouse().column, 3);
  EXPECT_EQ(d.TakeMouse(), MouseEvent{});
  // This report is queued while z still waits, so popping z must not hand out its event.
  d.Feed("\x1b[<2;5;6M");
  ASSERT_EQ(d.PopKey(), 0x2C7A);  // z
  EXPECT_EQ(d.TakeMouse(), MouseEvent{});
  // NextKey only looks; the event becomes available with the PopKey that follows.
  ASSERT_EQ(d.NextKey(), key::kMouse);
  d.PopKey();
  EXPECT_EQ(d.TakeMouse(), (MouseEvent{Button::kRight, true, 5, 6}));
}

}  // namespace
}  // namespace zantp::platform
