// KeyCodes of the keys that have no printable character, as the PC keyboard BIOS delivers
// them (scan code in the high byte, character in the low byte), and the scan code of every
// printable ASCII character on a US keyboard.
#pragma once

#include <cstdint>

#include "platform/console_device.h"

namespace zantp::platform::key {

inline constexpr KeyCode kEsc = 0x011B;
inline constexpr KeyCode kEnter = 0x1C0D;
inline constexpr KeyCode kTab = 0x0F09;
inline constexpr KeyCode kShiftTab = 0x0F00;
inline constexpr KeyCode kBackspace = 0x0E08;
inline constexpr KeyCode kUp = 0x4800;
inline constexpr KeyCode kDown = 0x5000;
inline constexpr KeyCode kLeft = 0x4B00;
inline constexpr KeyCode kRight = 0x4D00;
inline constexpr KeyCode kHome = 0x4700;
inline constexpr KeyCode kEnd = 0x4F00;
inline constexpr KeyCode kPgUp = 0x4900;
inline constexpr KeyCode kPgDn = 0x5100;
inline constexpr KeyCode kIns = 0x5200;
inline constexpr KeyCode kDel = 0x5300;
inline constexpr KeyCode kCtrlLeft = 0x7300;
inline constexpr KeyCode kCtrlRight = 0x7400;
inline constexpr KeyCode kCtrlHome = 0x7700;
inline constexpr KeyCode kCtrlEnd = 0x7500;
inline constexpr KeyCode kCtrlZ = 0x2C1A;  // stops the job (the terminal's suspend key)
inline constexpr KeyCode kCtrlPgUp = 0x8400;
inline constexpr KeyCode kCtrlPgDn = 0x7600;
inline constexpr KeyCode kCtrlUp = 0x8D00;
inline constexpr KeyCode kCtrlDown = 0x9100;
inline constexpr KeyCode kF1 = 0x3B00;  // F1..F10 are 0x3B00..0x4400
inline constexpr KeyCode kF10 = 0x4400;
inline constexpr KeyCode kF11 = 0x8500;
inline constexpr KeyCode kF12 = 0x8600;
inline constexpr KeyCode kAltO = 0x1800;
inline constexpr KeyCode kAltBracket = 0x1A00;  // Alt-[
inline constexpr KeyCode kAltX = 0x2D00;

// Events that come through the keyboard but are no key of a PC keyboard; their scan codes
// (0xFC..0xFF) lie beyond those of every real key, so no key table can mistake them.
//  - kQuit: the terminal went away, or SIGHUP or SIGTERM arrived. The program saves what
//    it holds and ends as Alt-X does. Once delivered it stays pending: every later read
//    returns it at once, so that nothing waits for a key on a terminal that is gone.
//  - kPaste: a bracketed paste arrived; its text is taken with TakePaste().
//  - kUnstorable: a character was typed that code page 437 cannot store (as UTF-8).
//  - kMouse: a mouse button went down or up, or the wheel turned; the report is taken with
//    TakeMouse().
inline constexpr KeyCode kQuit = 0xFF00;
inline constexpr KeyCode kPaste = 0xFE00;
inline constexpr KeyCode kUnstorable = 0xFD00;
inline constexpr KeyCode kMouse = 0xFC00;

inline constexpr KeyCode Fn(int n) {  // F1..F12
  return n <= 10 ? static_cast<KeyCode>(kF1 + (n - 1) * 0x100) : (n == 11 ? kF11 : kF12);
}

// A key without a character and what Shift, Ctrl and Alt make of it.
struct ModifiedKey {
  const char* name;
  KeyCode plain, shift, ctrl, alt;
};
inline constexpr ModifiedKey kModifiedKeys[] = {
    {"Up", kUp, kUp, kCtrlUp, 0x9800},
    {"Down", kDown, kDown, kCtrlDown, 0xA000},
    {"Left", kLeft, kLeft, kCtrlLeft, 0x9B00},
    {"Right", kRight, kRight, kCtrlRight, 0x9D00},
    {"Home", kHome, kHome, kCtrlHome, 0x9700},
    {"End", kEnd, kEnd, kCtrlEnd, 0x9F00},
    {"PgUp", kPgUp, kPgUp, kCtrlPgUp, 0x9900},
    {"PgDn", kPgDn, kPgDn, kCtrlPgDn, 0xA100},
    {"Ins", kIns, kIns, 0x9200, 0xA200},
    {"Del", kDel, kDel, 0x9300, 0xA300},
    {"Shift-Tab", kShiftTab, kShiftTab, 0x9400, 0xA500},
    {"F1", 0x3B00, 0x5400, 0x5E00, 0x6800},
    {"F2", 0x3C00, 0x5500, 0x5F00, 0x6900},
    {"F3", 0x3D00, 0x5600, 0x6000, 0x6A00},
    {"F4", 0x3E00, 0x5700, 0x6100, 0x6B00},
    {"F5", 0x3F00, 0x5800, 0x6200, 0x6C00},
    {"F6", 0x4000, 0x5900, 0x6300, 0x6D00},
    {"F7", 0x4100, 0x5A00, 0x6400, 0x6E00},
    {"F8", 0x4200, 0x5B00, 0x6500, 0x6F00},
    {"F9", 0x4300, 0x5C00, 0x6600, 0x7000},
    {"F10", 0x4400, 0x5D00, 0x6700, 0x7100},
    {"F11", kF11, 0x8700, 0x8900, 0x8B00},
    {"F12", kF12, 0x8800, 0x8A00, 0x8C00},
};

// Scan code of a printable ASCII character (0x20..0x7E) on a US keyboard, 0 for others.
uint8_t ScanCodeOf(char c);

}  // namespace zantp::platform::key
