/*
 * Runs ReadTerminalInfo on entries of the system's terminfo database, choosing each through TERM,
 * and compares the strings and error texts exactly. TERM belongs to the whole process and keeps
 * its last value, so each case sets it before reading.
 */
#include "platform/terminal_info.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/key_codes.h"

namespace zantp::platform {
namespace {

// Reads the description of a terminal type from the terminfo database.
TerminalInfo InfoOf(const char* term) {
  setenv("TERM", term, 1);
  std::string error;
  auto info = ReadTerminalInfo(&error);
  EXPECT_TRUE(info.has_value()) << term << ": " << error;
  // A failed EXPECT does not end the test, so an empty description stands in and the caller's
  // checks can go on.
  return info.value_or(TerminalInfo{});
}

TEST(TerminalInfo, TakesTheKeypadAltAndPasteModesAndGivesThemBack) {
  struct Case {
    const char* term;
    std::string take, give_back;
  };
  // The leading ?1h and = are the entry's smkx, and the closing ?1l and > its rmkx; the linux
  // entry has neither.
  const Case cases[] = {
      {"xterm-256color", "\x1b[?1h\x1b=\x1b[?1036s\x1b[?1036h\x1b[?2004h", "\x1b[?2004l\x1b[?1036r\x1b[?1l\x1b>"},
      {"st-256color", "\x1b[?1h\x1b=\x1b[?1036s\x1b[?1036h\x1b[?2004h", "\x1b[?2004l\x1b[?1036r\x1b[?1l\x1b>"},
      {"linux", "\x1b[?1036s\x1b[?1036h\x1b[?2004h", "\x1b[?2004l\x1b[?1036r"},  // no keypad modes
  };
  for (const Case& c : cases) {
    TerminalInfo info = InfoOf(c.term);
    EXPECT_EQ(info.take_keyboard, c.take) << c.term;
    EXPECT_EQ(info.give_back_keyboard, c.give_back) << c.term;
    // Only the start of restore is compared, since what follows differs between terminals.
    EXPECT_EQ(info.restore.substr(0, c.give_back.size()), c.give_back) << c.term;
  }
}

TEST(TerminalInfo, NamesTheKeypadTransmitStringsForTheDecoder) {
  TerminalInfo info = InfoOf("xterm-256color");
  auto named = [&](KeyCode key) {
    for (const KeyString& k : info.keys)
      if (k.key == key) return k.bytes;
    return std::string();
  };
  // In transmit mode the arrows send Esc O, not Esc [, so these must be the strings that match
  // smkx.
  EXPECT_EQ(named(key::kUp), "\x1bOA");
  EXPECT_EQ(named(key::kHome), "\x1bOH");
  EXPECT_EQ(named(key::kCtrlPgDn), "\x1b[6;5~");
}

TEST(TerminalInfo, SaysWhenTheTerminalTypeIsUnknownOrCannotMoveTheCursor) {
  struct Case {
    const char* term;
    const char* error;
  };
  // The first type fails in setupterm, while dumb loads but has no cup. An unset TERM gives the
  // same text whichever of the two checks stops it.
  const Case cases[] = {
      {"no-such-terminal-type", "The terminal type \"no-such-terminal-type\" is not known here."},
      {"dumb", "The terminal type \"dumb\" cannot move the cursor, which zantp needs."},
      {nullptr, "TERM is not set, so the terminal type is not known."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term == nullptr ? "TERM unset" : c.term);
    if (c.term == nullptr) unsetenv("TERM");
    else setenv("TERM", c.term, 1);
    std::string error;
    EXPECT_FALSE(ReadTerminalInfo(&error).has_value());
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace zantp::platform
