/*
 * Checks ReadTerminalInfo against entries of the installed terminfo database, and
 * WantsDirectColour on plain arguments. InfoOf selects an entry through TERM and hands the result
 * to the tests, which compare exact bytes, so they depend on the database having the types named
 * here. The environment is shared by the whole process, so the test of the RGB capability first
 * clears the variables that would outweigh it.
 */
#include "platform/terminal_info.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/key_codes.h"

namespace zantp::platform {
namespace {

// Unsets an environment variable until the end.
class ScopedEnvFor {
 public:
  // Keeps the pointer, not a copy, so the name must outlive the object, as a literal does. The old
  // value is copied before unsetenv, which may invalidate what getenv returned.
  explicit ScopedEnvFor(const char* name) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    unsetenv(name);
  }
  ~ScopedEnvFor() {
    if (had_()) setenv(name_, old_.c_str(), 1);
  }
  // A copy would put the variable back a second time, at the wrong moment.
  ScopedEnvFor(const ScopedEnvFor&) = delete;
  ScopedEnvFor& operator=(const ScopedEnvFor&) = delete;

 private:
  bool had_() const { return !old_.empty(); }
  const char* name_;
  std::string old_;
};

// Reads the description of a terminal type from the terminfo database.
TerminalInfo InfoOf(const char* term) {
  // ReadTerminalInfo takes no type as an argument, so TERM must be set before the call.
  setenv("TERM", term, 1);
  std::string error;
  auto info = ReadTerminalInfo(&error);
  EXPECT_TRUE(info.has_value()) << term << ": " << error;
  // On failure the expectation above is recorded and the caller gets a default TerminalInfo, so
  // its own checks still run.
  return info.value_or(TerminalInfo{});
}

TEST(TerminalInfo, TakesTheKeypadAltAndPasteModesAndGivesThemBack) {
  struct Case {
    const char* term;
    std::string take, give_back;
  };
  const Case cases[] = {
      {"xterm-256color", "\x1b[?1h\x1b=\x1b[?1036s\x1b[?1036h\x1b[?2004h", "\x1b[?2004l\x1b[?1036r\x1b[?1l\x1b>"},
      {"st-256color", "\x1b[?1h\x1b=\x1b[?1036s\x1b[?1036h\x1b[?2004h", "\x1b[?2004l\x1b[?1036r\x1b[?1l\x1b>"},
      {"linux", "\x1b[?1036s\x1b[?1036h\x1b[?2004h", "\x1b[?2004l\x1b[?1036r"},  // no keypad modes
  };
  for (const Case& c : cases) {
    TerminalInfo info = InfoOf(c.term);
    EXPECT_EQ(info.take_keyboard, c.take) << c.term;
    EXPECT_EQ(info.give_back_keyboard, c.give_back) << c.term;
    // Only the start of restore is compared: what follows are the terminal's own strings for plain
    // text, cursor and screen.
    EXPECT_EQ(info.restore.substr(0, c.give_back.size()), c.give_back) << c.term;
  }
}

TEST(TerminalInfo, SendsTwentyFourBitColourWhereTheTerminalSaysItTakesItOrWhereForced) {
  struct Case {
    const char *zantp_color, *colorterm;
    bool described, direct;
  };
  // "16" wins over both signs of support. "" and "256" force nothing, so the first follows
  // COLORTERM to true and the second, with no sign of support, ends false.
  const Case cases[] = {
      {nullptr, nullptr, false, false},    {nullptr, "truecolor", false, true}, {nullptr, "24bit", false, true},
      {nullptr, "yes", false, false},      {nullptr, nullptr, true, true},      {"16", "truecolor", true, false},
      {"truecolor", nullptr, false, true}, {"", "truecolor", false, true},      {"256", nullptr, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WantsDirectColour(c.zantp_color, c.colorterm, c.described), c.direct)
        << (c.zantp_color ? c.zantp_color : "-") << " " << (c.colorterm ? c.colorterm : "-") << " " << c.described;
  }
}

TEST(TerminalInfo, ReadsTheRgbCapabilityOfADirectColourDescription) {
  // COLORTERM=truecolor left over from the developer's terminal would make xterm-256color direct
  // too, and ZANTP_COLOR=16 would turn xterm-direct off.
  ScopedEnvFor colorterm("COLORTERM");
  ScopedEnvFor forced("ZANTP_COLOR");
  EXPECT_TRUE(InfoOf("xterm-direct").direct_colour);
  EXPECT_FALSE(InfoOf("xterm-256color").direct_colour);
}

TEST(TerminalInfo, NamesTheKeypadTransmitStringsForTheDecoder) {
  TerminalInfo info = InfoOf("xterm-256color");
  auto named = [&](KeyCode key) {
    for (const KeyString& k : info.keys)
      if (k.key == key) return k.bytes;
    return std::string();
  };
  // These are the application-mode strings (Esc O A, not Esc [ A), which the terminal sends once
  // take_keyboard has switched the keypad to transmit.
  EXPECT_EQ(named(key::kUp), "\x1bOA");
  EXPECT_EQ(named(key::kHome), "\x1bOH");
  EXPECT_EQ(named(key::kCtrlPgDn), "\x1b[6;5~");
}

TEST(TerminalInfo, SaysWhenTheTerminalTypeIsUnknownOrCannotMoveTheCursor) {
  struct Case {
    const char* term;
    const char* error;
  };
  // The first type fails in setupterm; "dumb" loads but has no cup, so it reaches the second
  // refusal. With TERM unset both refusals give the same text, so the case holds whether or not
  // the database has an "unknown" entry.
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
