/*
 * Turns a KeyCode into readable text by trying the narrowest match first. Whole codes with a name
 * of their own come before the table of keys with modifiers, and only then are the scan code (high
 * byte) and character (low byte) judged separately. A code that fits nothing still gets a generic
 * name, so the result is never empty.
 */
#include "platform/key_names.h"

#include <cstdio>

#include "platform/cp437.h"
#include "platform/key_codes.h"
#include "platform/utf8.h"

namespace zantp::platform {
namespace {

// The letter whose key has this scan code, or 0.
char LetterOfScan(uint8_t scan) {
  for (char c = 'A'; c <= 'Z'; ++c)
    if (key::ScanCodeOf(c) == scan) return c;
  return 0;
}

}  // namespace

std::string KeyName(KeyCode k) {
  uint8_t scan = k >> 8, ch = k & 0xFF;
  switch (k) {
    case key::kEsc: return "Esc";
    case key::kEnter: return "Enter";
    case key::kTab: return "Tab";
    case key::kBackspace: return "Backspace";
    case 0x0100: return "Alt-Esc";
    case 0x1C00: return "Alt-Enter";
    case 0x0E00: return "Alt-Backspace";
    case 0x3920: return "Space";
    case 0x0300: return "Ctrl-@";
    case 0x342E: return "'.' (decimal point)";
    case 0x532E: return "keypad '.'";
    case 0xE00D: return "keypad Enter";
    case key::kQuit: return "quit event";
    case key::kPaste: return "paste";
    case key::kUnstorable: return "unstorable character";
    case key::kMouse: return "mouse";
    default: break;
  }
  // Must precede the zero-character test below: F10 is 0x4400, which would otherwise end as
  // "unnamed key".
  for (const key::ModifiedKey& m : key::kModifiedKeys) {
    std::string name = m.name;
    if (k == m.plain) return name;
    if (k == m.ctrl) return "Ctrl-" + name;
    if (k == m.alt) return "Alt-" + name;
    if (k == m.shift) return "Shift-" + name;
  }
  if (ch == 0) {
    if (char c = LetterOfScan(scan)) return std::string("Alt-") + c;
    // Scan codes 0x78 to 0x80 run from 1 to 9, so 0x7A gives '1' + 2, "Alt-3"; zero follows at
    // 0x81.
    if (scan >= 0x78 && scan <= 0x80) return std::string("Alt-") + static_cast<char>('1' + scan - 0x78);
    if (scan == 0x81) return "Alt-0";
    if (scan == 0x82) return "Alt--";
    if (scan == 0x83) return "Alt-=";
    return "unnamed key";
  }
  if (scan == 0) {
    std::string name = "character '";
    AppendUtf8(Cp437ToUnicode(ch), name);
    return name + "'";
  }
  // Enter, Tab and Backspace also lie below 0x20, so the switch must catch them first; 0x1C0D
  // would read "Ctrl-M" here.
  if (ch < 0x20) {
    if (char c = LetterOfScan(scan)) return std::string("Ctrl-") + c;
    return "Ctrl-" + std::string(1, static_cast<char>(ch + 0x40));
  }
  if (ch < 0x7F && key::ScanCodeOf(static_cast<char>(ch)) == scan) return std::string("'") + static_cast<char>(ch) + "'";
  char buf[32];
  std::snprintf(buf, sizeof buf, "keypad '%c'", ch >= 0x20 && ch < 0x7F ? ch : '?');
  return buf;
}

}  // namespace zantp::platform
