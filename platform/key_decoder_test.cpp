#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_codes.h"

namespace zantp::platform {
namespace {

// Feeds the bytes in one piece, then lets the wait pass, and returns every key delivered.
std::vector<KeyCode> Keys(const std::string& bytes, const KeyDecoderOptions& options = {}) {
  // A fresh decoder per call keeps bytes held back by one case from reaching the next.
  KeyDecoder d(options);
  d.Feed(bytes);
  // Has to come before the keys are collected: a lone Esc, for one, becomes a key only here.
  d.Settle();
  std::vector<KeyCode> out;
  while (d.HasKey()) out.push_back(d.PopKey());
  return out;
}

// The same bytes one at a time, as a slow line delivers them, settling only at the end.
std::vector<KeyCode> KeysBytewise(const std::string& bytes, const KeyDecoderOptions& options = {}) {
  KeyDecoder d(options);
  // No Settle between the bytes, so a prefix of a sequence has to stay held. A decoder that
  // decided too early would deliver Esc and then the rest as letters.
  for (char c : bytes) d.Feed(std::string(1, c));
  d.Settle();
  std::vector<KeyCode> out;
  while (d.HasKey()) out.push_back(d.PopKey());
  return out;
}

// One row of the table: the bytes sent and the single key they must give. The name appears in the
// failure message.
struct Case {
  const char* name;
  std::string bytes;
  KeyCode key;
};

// Every key the program uses, as tmux sends it (normal cursor-key mode) and as xterm
// sends it in keypad-transmit mode where that differs.
const std::vector<Case> kTableKeys = {
    {"Esc", "\x1b", 0x011B},
    {"Enter (CR)", "\r", 0x1C0D},
    {"Enter (LF)", "\n", 0x1C0D},
    {"Tab", "\t", 0x0F09},
    {"Shift-Tab", "\x1b[Z", 0x0F00},
    {"Backspace (DEL)", "\x7f", 0x0E08},
    {"Backspace (BS)", "\x08", 0x0E08},
    {"Up", "\x1b[A", 0x4800},
    {"Down", "\x1b[B", 0x5000},
    {"Left", "\x1b[D", 0x4B00},
    {"Right", "\x1b[C", 0x4D00},
    {"Up (SS3)", "\x1bOA", 0x4800},
    {"Down (SS3)", "\x1bOB", 0x5000},
    {"Left (SS3)", "\x1bOD", 0x4B00},
    {"Right (SS3)", "\x1bOC", 0x4D00},
    {"Home", "\x1b[1~", 0x4700},
    {"End", "\x1b[4~", 0x4F00},
    {"Home (xterm)", "\x1b[H", 0x4700},
    {"End (xterm)", "\x1b[F", 0x4F00},
    {"Home (SS3)", "\x1bOH", 0x4700},
    {"End (SS3)", "\x1bOF", 0x4F00},
    {"Home (rxvt)", "\x1b[7~", 0x4700},
    {"End (rxvt)", "\x1b[8~", 0x4F00},
    {"PgUp", "\x1b[5~", 0x4900},
    {"PgDn", "\x1b[6~", 0x5100},
    {"Ins", "\x1b[2~", 0x5200},
    {"Del", "\x1b[3~", 0x5300},
    {"Ctrl-Left", "\x1b[1;5D", 0x7300},
    {"Ctrl-Right", "\x1b[1;5C", 0x7400},
    {"Ctrl-Home", "\x1b[1;5H", 0x7700},
    {"Ctrl-End", "\x1b[1;5F", 0x7500},
    {"Ctrl-PgUp", "\x1b[5;5~", 0x8400},
    {"Ctrl-PgDn", "\x1b[6;5~", 0x7600},
    {"Ctrl-Up", "\x1b[1;5A", 0x8D00},
    {"Ctrl-Down", "\x1b[1;5B", 0x9100},
    {"F1", "\x1bOP", 0x3B00},
    {"F2", "\x1bOQ", 0x3C00},
    {"F3", "\x1bOR", 0x3D00},
    {"F4", "\x1bOS", 0x3E00},
    {"F5", "\x1b[15~", 0x3F00},
    {"F6", "\x1b[17~", 0x4000},
    {"F7", "\x1b[18~", 0x4100},
    {"F8", "\x1b[19~", 0x4200},
    {"F9", "\x1b[20~", 0x4300},
    {"F10", "\x1b[21~", 0x4400},
    {"F11", "\x1b[23~", 0x8500},
    {"F12", "\x1b[24~", 0x8600},
    {"Alt-A", "\x1b" "a", 0x1E00},
    {"Alt-B", "\x1b" "b", 0x3000},
    {"Alt-C", "\x1b" "c", 0x2E00},
    {"Alt-D", "\x1b" "d", 0x2000},
    {"Alt-E", "\x1b" "e", 0x1200},
    {"Alt-F", "\x1b" "f", 0x2100},
    {"Alt-I", "\x1b" "i", 0x1700},
    {"Alt-K", "\x1b" "k", 0x2500},
    {"Alt-N", "\x1b" "n", 0x3100},
    {"Alt-O", "\x1b" "o", 0x1800},
    {"Alt-P", "\x1b" "p", 0x1900},
    {"Alt-T", "\x1b" "t", 0x1400},
    {"Alt-X", "\x1b" "x", 0x2D00},
    {"Alt-Y", "\x1b" "y", 0x1500},
    {"Alt-Shift-X", "\x1b" "X", 0x2D00},
    {"Ctrl-N", "\x0e", 0x310E},
    {"Ctrl-P", "\x10", 0x1910},
    {"Ctrl-S", "\x13", 0x1F13},
    {"Ctrl-T", "\x14", 0x1414},
    {"Ctrl-C", "\x03", 0x2E03},
    {"Ctrl-Q", "\x11", 0x1011},
    {"Ctrl-Z", "\x1a", 0x2C1A},
    {"decimal point", ".", 0x342E},
    {"Space", " ", 0x3920},
    // The Linux console.
    {"F1 (Linux)", "\x1b[[A", 0x3B00},
    {"F2 (Linux)", "\x1b[[B", 0x3C00},
    {"F5 (Linux)", "\x1b[[E", 0x3F00},
    // Modifiers in other places: xterm's SS3 with a modifier, rxvt's Ctrl forms.
    {"Shift-F1", "\x1b[1;2P", 0x5400},
    {"Ctrl-F10", "\x1b[21;5~", 0x6700},
    {"Alt-F1", "\x1b[1;3P", 0x6800},
    {"Alt-Up", "\x1b[1;3A", 0x9800},
    {"Ctrl-Shift-Left", "\x1b[1;6D", 0x7300},
    {"Shift-Up", "\x1b[1;2A", 0x4800},
    {"Ctrl-Right (old xterm)", "\x1bO5C", 0x7400},
    {"Ctrl-Left (rxvt)", "\x1bOd", 0x7300},
    {"Ctrl-PgDn (rxvt)", "\x1b[6^", 0x7600},
    {"Alt-Up (Esc prefix)", "\x1b\x1b[A", 0x9800},
    {"Alt-Enter", "\x1b\r", 0x1C00},
    {"Alt-Backspace", "\x1b\x7f", 0x0E00},
    {"Alt-1", "\x1b" "1", 0x7800},
    {"Alt-0", "\x1b" "0", 0x8100},
    {"Alt-minus", "\x1b-", 0x8200},
    {"keypad decimal point", "\x1bOn", 0x532E},
    {"keypad Enter", "\x1bOM", 0xE00D},
    {"Ctrl-S (modifyOtherKeys)", "\x1b[27;5;115~", 0x1F13},
    {"Alt-X (CSI u)", "\x1b[120;3u", 0x2D00},
};

TEST(KeyDecoder, DeliversEveryKeyAsTheKeyboardBiosWould) {
  for (const Case& c : kTableKeys) {
    // Comparing with a one-element vector also catches a sequence that yields its key plus
    // leftovers.
    EXPECT_EQ(Keys(c.bytes), std::vector<KeyCode>{c.key}) << c.name;
  }
}

TEST(KeyDecoder, DeliversTheSameKeysWhenSequencesArriveByteByByte) {
  for (const Case& c : kTableKeys) {
    // For ESC [ 1 ; 5 D this means five feeds that deliver nothing and a sixth that gives
    // Ctrl-Left.
    EXPECT_EQ(KeysBytewise(c.bytes), std::vector<KeyCode>{c.key}) << c.name;
  }
}

TEST(KeyDecoder, GivesPrintableCharactersTheScanCodeOfTheirKey) {
  // Both characters of a key share its scan code and differ in the low byte: 1 is 0x0231 and ! is
  // 0x0221. The pairs follow the US layout, where @ sits on the 2 key.
  const std::vector<std::pair<char, KeyCode>> cases = {
      {'a', 0x1E61}, {'A', 0x1E41}, {'z', 0x2C7A}, {'Q', 0x1051}, {'1', 0x0231},
      {'0', 0x0B30}, {'!', 0x0221}, {')', 0x0B29}, {'-', 0x0C2D}, {'_', 0x0C5F},
      {'=', 0x0D3D}, {'+', 0x0D2B}, {'[', 0x1A5B}, {'}', 0x1B7D}, {';', 0x273B},
      {':', 0x273A}, {'\'', 0x2827}, {'"', 0x2822}, {'`', 0x2960}, {'~', 0x297E},
      {'\\', 0x2B5C}, {'|', 0x2B7C}, {',', 0x332C}, {'<', 0x333C}, {'/', 0x352F},
      {'?', 0x353F}, {'>', 0x343E}, {'@', 0x0340}, {'^', 0x075E}, {'m', 0x326D},
  };
  for (auto [c, k] : cases) EXPECT_EQ(Keys(std::string(1, c)), std::vector<KeyCode>{k}) << c;
}

TEST(KeyDecoder, GivesEveryAltLetterAndCtrlLetterItsScanCode) {
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  // Scan codes in the order of the letters string, so both are read with the same index. They
  // follow the rows of the keyboard, not the alphabet, and cannot be computed from the letter.
  const uint8_t scans[] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                           0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  for (size_t i = 0; i < letters.size(); ++i) {
    char c = letters[i];
    // An Alt letter has no character, so its low byte stays 0: a gives 0x1E00.
    EXPECT_EQ(Keys(std::string("\x1b") + c), std::vector<KeyCode>{KeyCode(scans[i] << 8)}) << c;
    // Ctrl-H, Ctrl-I, Ctrl-J and Ctrl-M send the bytes of Backspace, Tab and Enter.
    if (c == 'h' || c == 'i' || c == 'j' || c == 'm') continue;
    // Ctrl with a letter sends its place in the alphabet, and that byte is also the low byte of
    // the code. For n, i is 13, the byte is 0x0E and the code 0x310E.
    EXPECT_EQ(Keys(std::string(1, char(c - 'a' + 1))), std::vector<KeyCode>{KeyCode(scans[i] << 8 | (i + 1))}) << c;
  }
}

TEST(KeyDecoder, HoldsALoneEscUntilTheWaitHasPassed) {
  KeyDecoder d;
  d.Feed("\x1b");
  EXPECT_FALSE(d.HasKey());
  // Holding is how the caller learns that it must wait and then call Settle; without it the Esc
  // would stay stuck.
  EXPECT_TRUE(d.Holding());
  d.Settle();
  ASSERT_TRUE(d.HasKey());
  EXPECT_EQ(d.PopKey(), key::kEsc);
  EXPECT_FALSE(d.Holding());
}

TEST(KeyDecoder, CompletesASequenceFedInPiecesBeforeTheWaitEnds) {
  KeyDecoder d;
  d.Feed("\x1b[6");
  EXPECT_FALSE(d.HasKey());
  d.Feed(";5");
  EXPECT_FALSE(d.HasKey());
  // The read that ends the sequence also carries the next key. ESC [ 6 ; 5 ~ becomes Ctrl-PgDn and
  // the x after it must be decoded in the same Feed, leaving nothing held.
  d.Feed("~x");
  ASSERT_TRUE(d.HasKey());
  EXPECT_EQ(d.PopKey(), key::kCtrlPgDn);
  EXPECT_EQ(d.PopKey(), 0x2D78);
  EXPECT_FALSE(d.Holding());
}

TEST(KeyDecoder, ReadsEscOAfterTheWaitAsAltO) {
  // ESC O and ESC [ open the longer SS3 and CSI sequences, so they count as Alt keys only once the
  // wait shows that nothing follows.
  EXPECT_EQ(Keys("\x1bO"), std::vector<KeyCode>{key::kAltO});
  EXPECT_EQ(Keys("\x1b["), std::vector<KeyCode>{key::kAltBracket});
}

TEST(KeyDecoder, SeparatesKeysThatArriveTogether) {
  EXPECT_EQ(Keys("ab\x1b[Ac\r"), (std::vector<KeyCode>{0x1E61, 0x3062, 0x4800, 0x2E63, 0x1C0D}));
  // Two Escs might still grow into an Alt-prefixed sequence such as ESC ESC [ A, which is Alt-Up.
  // When none follows, the first Esc stands alone and the second is free to pair with the next
  // byte, as in Esc, Alt-X.
  EXPECT_EQ(Keys("\x1b\x1b"), (std::vector<KeyCode>{key::kEsc, key::kEsc}));
  EXPECT_EQ(Keys("\x1b\x1bx"), (std::vector<KeyCode>{key::kEsc, key::kAltX}));
}

TEST(KeyDecoder, SwallowsUnknownSequencesWhole) {
  const std::vector<std::string> unknown = {
      "\x1b[99~",          // a number no key has
      "\x1b[<0;12;5;7M",   // a mouse report of four numbers
      "\x1b[?1;2c",        // a device attribute reply
      "\x1b[1;5E",         // keypad 5
      "\x1b[[Z",           // past the Linux console's F5
      "\x1b[201~",         // the end of a bracketed paste that never began
      "\x1bOz",            // SS3 with a letter no key has
      "\x1b[12;1$x",       // intermediates
  };
  for (const std::string& s : unknown) {
    EXPECT_EQ(Keys(s + "q"), std::vector<KeyCode>{0x1071}) << s.substr(1);
    EXPECT_EQ(KeysBytewise(s + "q"), std::vector<KeyCode>{0x1071}) << s.substr(1);
  }
}

TEST(KeyDecoder, DropsASequenceCutOffByTheWaitOrByAnotherByte) {
  // Once a parameter has come, the wait drops the held bytes altogether, unlike a bare ESC [,
  // which becomes Alt-[.
  EXPECT_EQ(Keys("\x1b[1;5"), std::vector<KeyCode>{});
  // A control byte cannot be part of a sequence: the broken start goes, the byte counts.
  EXPECT_EQ(Keys("\x1b[1;\r"), std::vector<KeyCode>{key::kEnter});
}

TEST(KeyDecoder, TurnsUtf8CharactersOfTheCodePageIntoTheirBytes) {
  // A character outside ASCII carries its code page 437 byte with a scan code of 0: é is U+00E9,
  // byte 0x82, so 0x0082.
  EXPECT_EQ(Keys("\xc3\xa9"), std::vector<KeyCode>{0x0082});          // é
  EXPECT_EQ(Keys("\xc3\x9c" "a"), (std::vector<KeyCode>{0x009A, 0x1E61}));  // Ü
  EXPECT_EQ(Keys("\xe2\x96\x91"), std::vector<KeyCode>{0x00B0});      // light shade
  EXPECT_EQ(KeysBytewise("\xc3\xb1"), std::vector<KeyCode>{0x00A4});  // ñ
  // The prefix and both bytes of é go together; neither an Esc nor a plain é may be left over.
  EXPECT_EQ(Keys("\x1b\xc3\xa9"), std::vector<KeyCode>{});            // Alt-é: no such key
}

TEST(KeyDecoder, TakesACharacterTheCodePageLacksAsUnstorable) {
  // Characters of three, two and four bytes, to show that one character gives one kUnstorable
  // however many bytes it takes. The b after it must survive.
  const std::pair<const char*, std::string> cases[] = {
      {"euro sign", "\xe2\x82\xac"},
      {"L with stroke", "\xc5\x81"},
      {"emoji", "\xf0\x9f\x98\x80"},
  };
  for (const auto& [what, bytes] : cases) {
    EXPECT_EQ(Keys(bytes + "b"), (std::vector<KeyCode>{key::kUnstorable, 0x3062})) << what;
    EXPECT_EQ(KeysBytewise(bytes + "b"), (std::vector<KeyCode>{key::kUnstorable, 0x3062})) << what;
  }
}

TEST(KeyDecoder, DropsBrokenUtf8Whole) {
  // The bytes have the shape of a three-byte character but encode U+D800, which UTF-8 forbids.
  // They must go as a unit and not be read one by one as Alt keys.
  EXPECT_EQ(Keys("\xed\xa0\x80" "b"), std::vector<KeyCode>{0x3062});  // a surrogate
  EXPECT_EQ(Keys("\xc0\x80" "b"), std::vector<KeyCode>{0x3062});      // overlong NUL
  // A continuation byte has followed the lead byte, so this is a broken character and not an Alt
  // key with the eighth bit set.
  EXPECT_EQ(Keys("\xe2\x82"), std::vector<KeyCode>{});                // cut off by the wait
}

// Some terminals send Alt as the eighth bit on the key's byte (xterm in a C locale, or
// with metaSendsEscape off and eightBitInput on): a byte that begins no UTF-8 sequence.
TEST(KeyDecoder, ReadsTheEighthBitAsAltWhereNoUtf8SequenceFollows) {
  // Clearing the eighth bit gives the key: 0xF8 becomes 0x78, which is x.
  EXPECT_EQ(Keys("\xf8"), std::vector<KeyCode>{key::kAltX});
  // 0xE1 could open a three-byte character, but b is no continuation byte. So 0xE1 is read as 0x61
  // with Alt, and b stays a key of its own.
  EXPECT_EQ(Keys("\xe1" "b"), (std::vector<KeyCode>{0x1E00, 0x3062}));
  EXPECT_EQ(Keys("\xe1\xf8"), (std::vector<KeyCode>{0x1E00, key::kAltX}));
  // Here 0xE1 has to be held until 0xF8 arrives and rules out a UTF-8 character.
  EXPECT_EQ(KeysBytewise("\xe1\xf8"), (std::vector<KeyCode>{0x1E00, key::kAltX}));
  // 0xB1 is a continuation byte with no lead before it, so it too is read as Alt: 0xB1 less the
  // eighth bit is 0x31, the digit 1.
  EXPECT_EQ(Keys("\xb1"), std::vector<KeyCode>{0x7800});  // Alt-1
}

TEST(KeyDecoder, PrefersTheTerminalDescriptionsStrings) {
  KeyDecoderOptions linux_console;
  // ESC Tab is the telling entry: the built-in rules read the same bytes as Alt-Tab, so the result
  // shows which of the two was asked first.
  linux_console.terminal_keys = {{"\x1b\t", key::kShiftTab}, {"\x1b[[A", key::Fn(1)},
                                 {"\x1b[25~", 0x5600}};
  EXPECT_EQ(Keys("\x1b\t", linux_console), std::vector<KeyCode>{key::kShiftTab});
  EXPECT_EQ(Keys("\x1b\t"), std::vector<KeyCode>{0xA500});  // elsewhere Alt-Tab
  EXPECT_EQ(Keys("\x1b[25~", linux_console), std::vector<KeyCode>{0x5600});
  EXPECT_EQ(KeysBytewise("\x1b[25~", linux_console), std::vector<KeyCode>{0x5600});

  // A named string that is longer than a sequence the families know is waited for.
  KeyDecoderOptions odd;
  odd.terminal_keys = {{"\x1bOPx", key::kCtrlPgDn}};
  // After ESC O P the decoder already has a complete F1, yet must hold it because the named string
  // could still follow.
  EXPECT_EQ(KeysBytewise("\x1bOPx", odd), std::vector<KeyCode>{key::kCtrlPgDn});
  // Here the x never comes, so the wait settles the same three bytes as F1.
  EXPECT_EQ(Keys("\x1bOP", odd), std::vector<KeyCode>{key::Fn(1)});
}

TEST(KeyDecoder, DecodeKeyReportsLengthAndNeedForMoreBytes) {
  KeyDecoderOptions none;
  // Calls the pure function directly. The length covers the six bytes of ESC [ 5 ; 5 ~ and leaves
  // "rest" for the caller to decode next.
  DecodeResult r = DecodeKey("\x1b[5;5~rest", none, false);
  EXPECT_EQ(r.status, DecodeStatus::kKey);
  EXPECT_EQ(r.length, 6u);
  EXPECT_EQ(r.key, key::kCtrlPgUp);
  EXPECT_EQ(DecodeKey("\x1b[5;", none, false).status, DecodeStatus::kIncomplete);
  // The first two bytes of a three-byte character, such as the light shade E2 96 91.
  EXPECT_EQ(DecodeKey("\xe2\x96", none, false).status, DecodeStatus::kIncomplete);
  // The same four bytes as above, now with the wait over: settled turns kIncomplete into
  // kSwallowed, and the length tells the caller to drop all four.
  r = DecodeKey("\x1b[5;", none, true);
  EXPECT_EQ(r.status, DecodeStatus::kSwallowed);
  EXPECT_EQ(r.length, 4u);
}


// The keys a decoder holds when its bytes came in these pieces, with Mark after the
// pieces marked "|", DropMarked at "DROP" and a key taken at "POP"; the keys left and the
// text of each paste are taken at the end.
std::vector<std::string> AfterDrop(const std::vector<std::string>& pieces) {
  KeyDecoder d;
  for (const std::string& p : pieces) {
    if (p == "|")
      d.Mark();
    else if (p == "DROP")
      d.DropMarked();
    else if (p == "POP")
      d.PopKey();
    else
      d.Feed(p);
  }
  d.Settle();
  std::vector<std::string> out;
  while (d.HasKey()) {
    KeyCode k = d.PopKey();
    out.push_back(k == key::kPaste ? "paste:" + d.TakePaste() : std::string(1, static_cast<char>(k & 0xFF)));
  }
  return out;
}

TEST(KeyDecoder, DropsOnlyTheKeysReceivedUpToTheMark) {
  using V = std::vector<std::string>;
  struct DropCase {
    const char* what;
    std::vector<std::string> pieces;
    V kept;
  };
  const DropCase cases[] = {
      {"keys before the mark go, keys after it stay", {"ab", "|", "c", "DROP", "d"}, V{"c", "d"}},
      {"a drop at once after the mark", {"ab", "|", "DROP", "cd"}, V{"c", "d"}},
      {"a later mark moves the mark on", {"a", "|", "b", "|", "c", "DROP"}, V{"c"}},
      {"nothing marked drops nothing", {"DROP", "ab"}, V{"a", "b"}},
      {"an arrow cut by the mark goes whole", {"a\x1b[", "|", "DROP", "Ab"}, V{"b"}},
      {"a paste in progress goes with its text", {"\x1b[200~Jo", "|", "DROP", "hn\x1b[201~x"}, V{"x"}},
      {"a paste complete before the mark goes",
       {"\x1b[200~John\x1b[201~", "|", "\x1b[200~Ann\x1b[201~", "DROP"},
       V{"paste:Ann"}},
      {"keys popped after the mark are not dropped twice", {"ab", "|", "POP", "DROP", "c"}, V{"c"}},
  };
  for (const DropCase& c : cases) EXPECT_EQ(AfterDrop(c.pieces), c.kept) << c.what;
}

}  // namespace
}  // namespace zantp::platform
