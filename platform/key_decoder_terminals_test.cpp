// The bytes that twelve terminal emulators send for the keys of the program, each with its
// default settings, as the key tester received them, and the KeyCode each must become.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "platform/key_decoder.h"

namespace zantp::platform {
namespace {

using namespace key;

struct Sent {
  const char* key;
  std::string bytes;
  KeyCode code;
};

// What every terminal tried sends alike (in a UTF-8 locale, keypad in either mode).
const std::vector<Sent> kCommon = {
    {"Enter", "\r", kEnter},           {"Tab", "\t", kTab},
    {"Shift-Tab", "\x1b[Z", kShiftTab}, {"Backspace", "\x7f", kBackspace},
    {"PgUp", "\x1b[5~", kPgUp},        {"PgDn", "\x1b[6~", kPgDn},
    {"F8", "\x1b[19~", Fn(8)},         {"F9", "\x1b[20~", Fn(9)},
    {"F10", "\x1b[21~", Fn(10)},       {"Ctrl-N", "\x0e", 0x310E},
    {"Ctrl-P", "\x10", 0x1910},        {"Ctrl-S", "\x13", 0x1F13},
    {"Ctrl-T", "\x14", 0x1414},        {"Esc", "\x1b", kEsc},
    {"a", "a", 0x1E61},                {"A", "A", 0x1E41},
    {".", ".", 0x342E},                {"e-acute", "\xc3\xa9", 0x0082},
};

// The cursor keys with the keypad in its normal mode and in transmit mode.
const std::vector<Sent> kArrowsNormal = {
    {"Up", "\x1b[A", kUp}, {"Down", "\x1b[B", kDown}, {"Left", "\x1b[D", kLeft}, {"Right", "\x1b[C", kRight}};
const std::vector<Sent> kArrowsTransmit = {
    {"Up", "\x1bOA", kUp}, {"Down", "\x1bOB", kDown}, {"Left", "\x1bOD", kLeft}, {"Right", "\x1bOC", kRight}};

// The Alt letters of the program, as an Esc prefix (every terminal once xterm's "meta sends
// escape" mode is set; inside tmux and screen as the outer terminal sends them).
const std::vector<Sent> kAltAsEsc = {{"Alt-C", "\x1b" "c", 0x2E00}, {"Alt-A", "\x1b" "a", 0x1E00},
                                     {"Alt-N", "\x1b" "n", 0x3100}, {"Alt-O", "\x1b" "o", 0x1800},
                                     {"Alt-P", "\x1b" "p", 0x1900}};

// xterm and the terminals that send as it does: mlterm, the VTE ones (xfce4-terminal,
// lxterminal, sakura), konsole, kitty, alacritty.
const std::vector<Sent> kXtermKeys = {
    {"Home", "\x1b[H", kHome},          {"End", "\x1b[F", kEnd},
    {"Ins", "\x1b[2~", kIns},           {"Del", "\x1b[3~", kDel},
    {"Ctrl-Left", "\x1b[1;5D", kCtrlLeft}, {"Ctrl-Right", "\x1b[1;5C", kCtrlRight},
    {"Ctrl-Home", "\x1b[1;5H", kCtrlHome}, {"Ctrl-End", "\x1b[1;5F", kCtrlEnd},
    {"Ctrl-PgUp", "\x1b[5;5~", kCtrlPgUp}, {"Ctrl-PgDn", "\x1b[6;5~", kCtrlPgDn},
    {"F1", "\x1bOP", Fn(1)},            {"F2", "\x1bOQ", Fn(2)},
};

const std::vector<Sent> kUrxvtKeys = {
    {"Home", "\x1b[7~", kHome},        {"End", "\x1b[8~", kEnd},
    {"Ins", "\x1b[2~", kIns},          {"Del", "\x1b[3~", kDel},
    {"Ctrl-Left", "\x1bOd", kCtrlLeft}, {"Ctrl-Right", "\x1bOc", kCtrlRight},
    {"Ctrl-Home", "\x1b[7^", kCtrlHome}, {"Ctrl-End", "\x1b[8^", kCtrlEnd},
    {"Ctrl-PgUp", "\x1b[5^", kCtrlPgUp}, {"Ctrl-PgDn", "\x1b[6^", kCtrlPgDn},
    {"F1", "\x1b[11~", Fn(1)},         {"F2", "\x1b[12~", Fn(2)},
};

// st with its keypad in transmit mode, as the console sets it. Its Ctrl-Home sends the
// bytes of Home, so it arrives as Home.
const std::vector<Sent> kStTransmitKeys = {
    {"Home", "\x1b[H", kHome},          {"End", "\x1b[4~", kEnd},
    {"Ins", "\x1b[2~", kIns},           {"Del", "\x1b[3~", kDel},
    {"Ctrl-Left", "\x1b[1;5D", kCtrlLeft}, {"Ctrl-Right", "\x1b[1;5C", kCtrlRight},
    {"Ctrl-Home", "\x1b[1~", kHome},    {"Ctrl-End", "\x1b[1;5F", kCtrlEnd},
    {"Ctrl-PgUp", "\x1b[5;5~", kCtrlPgUp}, {"Ctrl-PgDn", "\x1b[6;5~", kCtrlPgDn},
    {"F1", "\x1bOP", Fn(1)},            {"F2", "\x1bOQ", Fn(2)},
};

// st with its keypad in normal mode sends editing commands for Ins, Del and Ctrl-End.
const std::vector<Sent> kStNormalKeys = {
    {"Home", "\x1b[H", kHome},       {"End", "\x1b[4~", kEnd},
    {"Ins", "\x1b[4h", kIns},        {"Del", "\x1b[P", kDel},
    {"Ctrl-Home", "\x1b[H", kHome},  {"Ctrl-End", "\x1b[J", kCtrlEnd},
    {"F1", "\x1bOP", Fn(1)},
};

// screen and tmux inside xterm.
const std::vector<Sent> kMultiplexerKeys = {
    {"Home", "\x1b[1~", kHome},         {"End", "\x1b[4~", kEnd},
    {"Ins", "\x1b[2~", kIns},           {"Del", "\x1b[3~", kDel},
    {"Ctrl-Left", "\x1b[1;5D", kCtrlLeft}, {"Ctrl-Right", "\x1b[1;5C", kCtrlRight},
    {"Ctrl-Home", "\x1b[1;5H", kCtrlHome}, {"Ctrl-End", "\x1b[1;5F", kCtrlEnd},
    {"Ctrl-PgUp", "\x1b[5;5~", kCtrlPgUp}, {"Ctrl-PgDn", "\x1b[6;5~", kCtrlPgDn},
    {"F1", "\x1bOP", Fn(1)},            {"F2", "\x1bOQ", Fn(2)},
};

// xterm in application cursor mode (its transmit mode) sends Home and End as SS3 too.
const std::vector<Sent> kXtermTransmitHomeEnd = {{"Home", "\x1bOH", kHome}, {"End", "\x1bOF", kEnd}};

// Keys that only a C locale changes. xterm, st, mlterm and screen send é as the single
// byte 0xE9, which is xterm's Alt-I there too; xterm and screen send Alt with a letter as
// one byte with the eighth bit set. alacritty, kitty, konsole and sakura keep UTF-8.
const std::vector<Sent> kCLocaleEightBit = {
    {"Alt-A", "\xe1", 0x1E00}, {"Alt-C", "\xe3", 0x2E00}, {"Alt-N", "\xee", 0x3100},
    {"Alt-O", "\xef", 0x1800}, {"Alt-P", "\xf0", 0x1900}, {"e-acute", "\xe9", 0x1700},
};
const std::vector<Sent> kCLocaleUtf8 = {{"e-acute", "\xc3\xa9", 0x0082}};

struct Terminal {
  const char* name;
  std::vector<const std::vector<Sent>*> parts;
};

const Terminal kTerminals[] = {
    {"xterm", {&kCommon, &kArrowsNormal, &kXtermKeys, &kAltAsEsc}},
    {"xterm, keypad transmit", {&kCommon, &kArrowsTransmit, &kXtermKeys, &kXtermTransmitHomeEnd, &kAltAsEsc}},
    {"mlterm", {&kCommon, &kArrowsNormal, &kXtermKeys, &kAltAsEsc}},
    {"xfce4-terminal, lxterminal, sakura", {&kCommon, &kArrowsNormal, &kXtermKeys, &kAltAsEsc}},
    {"konsole, kitty, alacritty", {&kCommon, &kArrowsNormal, &kXtermKeys, &kAltAsEsc}},
    {"rxvt-unicode", {&kCommon, &kArrowsNormal, &kUrxvtKeys, &kAltAsEsc}},
    {"rxvt-unicode, keypad transmit", {&kCommon, &kArrowsTransmit, &kUrxvtKeys, &kAltAsEsc}},
    {"st, keypad transmit", {&kCommon, &kArrowsTransmit, &kStTransmitKeys, &kAltAsEsc}},
    {"st, keypad normal", {&kCommon, &kArrowsNormal, &kStNormalKeys, &kAltAsEsc}},
    {"screen and tmux in xterm", {&kCommon, &kArrowsNormal, &kMultiplexerKeys, &kAltAsEsc}},
    {"tmux, keypad transmit", {&kCommon, &kArrowsTransmit, &kMultiplexerKeys, &kAltAsEsc}},
    {"xterm and screen, C locale", {&kCommon, &kArrowsNormal, &kXtermKeys, &kCLocaleEightBit}},
    {"alacritty, kitty, konsole, sakura, C locale", {&kCommon, &kArrowsNormal, &kXtermKeys, &kCLocaleUtf8}},
};

std::vector<KeyCode> Decode(const std::vector<std::string>& reads) {
  KeyDecoder d;
  std::vector<KeyCode> out;
  for (const std::string& r : reads) {
    d.Feed(r);
    d.Settle();
    while (d.HasKey()) out.push_back(d.PopKey());
  }
  return out;
}

TEST(KeysOfRealTerminals, ArriveAsTheirKeyCodes) {
  for (const Terminal& t : kTerminals)
    for (const auto* part : t.parts)
      for (const Sent& s : *part)
        EXPECT_EQ(Decode({s.bytes}), std::vector<KeyCode>{s.code}) << t.name << ": " << s.key;
}

// A user typing fast: every key of a terminal in one read, and then byte by byte as a slow
// line delivers them, with no wait between the keys (an Esc alone still needs one).
TEST(KeysOfRealTerminals, ArriveTheSameWhenTypedTogetherOrByteByByte) {
  for (const Terminal& t : kTerminals) {
    std::string all;
    std::vector<KeyCode> want;
    for (const auto* part : t.parts)
      for (const Sent& s : *part) {
        if (s.bytes == "\x1b") continue;
        all += s.bytes;
        want.push_back(s.code);
      }
    EXPECT_EQ(Decode({all}), want) << t.name;
    KeyDecoder d;
    std::vector<KeyCode> got;
    for (char c : all) {
      d.Feed(std::string(1, c));
      while (d.HasKey()) got.push_back(d.PopKey());
    }
    d.Settle();
    while (d.HasKey()) got.push_back(d.PopKey());
    EXPECT_EQ(got, want) << t.name;
  }
}

}  // namespace
}  // namespace zantp::platform
