/*
 * Copies what the program needs from the terminfo entry named by TERM into strings and numbers of
 * its own, so that the entry can be freed before returning. ReadTerminalInfo loads the entry,
 * refuses one that cannot place the cursor, then gathers colours, key strings and mode strings.
 * Its queries work on curses' global cur_term, so they must fall between setupterm and
 * del_curterm. WantsDirectColour needs no loaded entry, since its inputs come as arguments.
 */
#include "platform/terminal_info.h"

#include <curses.h>
#include <term.h>

#include <cstdlib>

#include "platform/key_codes.h"

namespace zantp::platform {
namespace {

// tigetstr gives null for a missing capability and -1 for a name that is no string capability;
// both become empty, so that pieces can be joined unchecked.
std::string Str(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return "";
  return s;
}

}  // namespace

bool WantsDirectColour(const char* zantp_color, const char* colorterm, bool described) {
  const std::string forced = zantp_color == nullptr ? "" : zantp_color;
  if (forced == "truecolor") return true;
  if (forced == "16") return false;
  const std::string said = colorterm == nullptr ? "" : colorterm;
  return said == "truecolor" || said == "24bit" || described;
}

std::optional<TerminalInfo> ReadTerminalInfo(std::string* error) {
  int err = 0;
  // Given a place for the error code, setupterm returns on failure; given null it would print a
  // message and end the process.
  if (setupterm(nullptr, 1, &err) != OK) {
    const char* term = std::getenv("TERM");
    *error = term == nullptr || *term == '\0'
                 ? "TERM is not set, so the terminal type is not known."
                 : std::string("The terminal type \"") + term + "\" is not known here.";
    return std::nullopt;
  }
  // A hardcopy or glass terminal (TERM=dumb, say) would get every row of the screen run
  // into one line: the program says so instead.
  if (Str("cup").empty() || tigetflag("hc") > 0) {
    // With TERM unset ncurses reads the type "unknown", where there is one, which has no cup.
    const char* term = std::getenv("TERM");
    *error = term == nullptr || *term == '\0'
                 ? "TERM is not set, so the terminal type is not known."
                 : std::string("The terminal type \"") + term + "\" cannot move the cursor, which zantp needs.";
    del_curterm(cur_term);
    cur_term = nullptr;
    return std::nullopt;
  }
  TerminalInfo info;
  // tigetnum is negative for a missing number, which counts as 0 here.
  info.colors = std::max(0, tigetnum("colors"));
  info.color_pairs = std::max(0, tigetnum("pairs"));
  // RGB may be a flag or a number, so both are asked; the query of the wrong type gives a negative
  // value and fails the test.
  const bool described = tigetflag("RGB") > 0 || tigetnum("RGB") > 0 || tigetflag("Tc") > 0;
  info.direct_colour = WantsDirectColour(std::getenv("ZANTP_COLOR"), std::getenv("COLORTERM"), described);

  struct Named {
    const char* cap;
    KeyCode key;
  };
  static constexpr Named kNamed[] = {
      {"kcuu1", key::kUp},        {"kcud1", key::kDown},       {"kcub1", key::kLeft},
      {"kcuf1", key::kRight},     {"khome", key::kHome},       {"kend", key::kEnd},
      {"kpp", key::kPgUp},        {"knp", key::kPgDn},         {"kich1", key::kIns},
      {"kdch1", key::kDel},       {"kcbt", key::kShiftTab},    {"kf1", key::Fn(1)},
      {"kf2", key::Fn(2)},        {"kf3", key::Fn(3)},         {"kf4", key::Fn(4)},
      {"kf5", key::Fn(5)},        {"kf6", key::Fn(6)},         {"kf7", key::Fn(7)},
      {"kf8", key::Fn(8)},        {"kf9", key::Fn(9)},         {"kf10", key::Fn(10)},
      {"kf11", key::Fn(11)},      {"kf12", key::Fn(12)},       {"kHOM5", key::kCtrlHome},
      {"kEND5", key::kCtrlEnd},   {"kPRV5", key::kCtrlPgUp},   {"kNXT5", key::kCtrlPgDn},
      {"kLFT5", key::kCtrlLeft},  {"kRIT5", key::kCtrlRight},  {"kUP5", key::kCtrlUp},
      {"kDN5", key::kCtrlDown},
  };
  for (const Named& n : kNamed) {
    std::string s = Str(n.cap);
    // A one-byte string (a Backspace-like kcub1) would steal a key of its own.
    if (s.size() >= 2 && s[0] == '\x1b') info.keys.push_back({s, n.key});
  }

  if (std::string ss = Str("Ss"); !ss.empty()) {
    // Parameter 2 is the steady block and 4 the steady underline. tiparm reuses its buffer, so
    // each result is copied before the next call.
    info.block_cursor = tiparm(ss.c_str(), 2);
    info.underline_cursor = tiparm(ss.c_str(), 4);
    info.reset_cursor = Str("Se");
    if (info.reset_cursor.empty()) info.reset_cursor = tiparm(ss.c_str(), 0);
  }
  // The old value of mode 1036 must be saved (s) before it is set (h), or the restore (r) would
  // bring back our own setting.
  info.take_keyboard = Str("smkx") + "\x1b[?1036s\x1b[?1036h" + "\x1b[?2004h";
  info.give_back_keyboard = "\x1b[?2004l" "\x1b[?1036r" + Str("rmkx");
  info.restore = info.give_back_keyboard + Str("sgr0") + Str("cnorm") + Str("rmcup") + info.reset_cursor;

  del_curterm(cur_term);
  cur_term = nullptr;
  return info;
}

}  // namespace zantp::platform
