// A back end that presents a TextScreen and delivers keys: the terminal for the program,
// a headless one for tests (platform/test_console_device.h). KeyCodes are 16-bit as the PC
// keyboard BIOS delivers them: scan code in the high byte, character in the low byte
// (Enter 0x1C0D, Alt-A 0x1E00).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text_screen.h"

namespace zantp::platform {

using KeyCode = uint16_t;

// A mouse report (key::kMouse): the button, whether it went down or up, and the cell it
// happened on, column and row from 1. The decoder gives the terminal's cell; the device
// gives the cell of the 80x25 screen it presents there.
struct MouseEvent {
  enum Button : uint8_t { kLeft, kMiddle, kRight, kWheelUp, kWheelDown, kOther };
  Button button = kOther;
  bool pressed = false;
  int column = 0, row = 0;
  bool operator==(const MouseEvent&) const = default;
};

class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;
  // 3 for a colour text screen, 7 for a monochrome one, anything else is unsupported;
  // UnsupportedReason then says why in a line for the user.
  virtual int VideoMode() = 0;
  virtual std::string UnsupportedReason() { return ""; }
  // Shows the screen's changes now (the program calls this before it waits for a key;
  // during long work the back end may present on its own at a bounded rate via Tick).
  virtual void Present(const TextScreen& screen) = 0;
  // Called often during long work: presents at most about 30 times a second.
  virtual void Tick(const TextScreen& screen) { (void)screen; }
  // Waits for a key and returns its KeyCode (presenting the screen first). While the
  // device is suspended it draws nothing and reads the key from the terminal as the user
  // has it, without echo; the bytes of keys typed after it are kept for later reads.
  virtual KeyCode ReadKey(const TextScreen& screen) = 0;
  // True when a key is waiting; never waits. Mouse reports do not count: those waiting
  // in front of the next key are dropped.
  virtual bool KeyWaiting() = 0;
  // Drops the keys typed before the screen as it now stands was on the terminal: every key
  // received up to the presentation that shows it (the next one that draws, or the last
  // one when nothing has changed since), with the key whose bytes were still coming then.
  // Keys received after that presentation stay; a quit event is never dropped. Suspend
  // drops them at once.
  virtual void DropKeysTypedAhead() = 0;
  // The text of the paste whose kPaste key was just read, in code page 437 bytes: a
  // character that the code page cannot store comes as 0x00, line ends and tabs as their
  // control bytes. Empty when no paste is waiting.
  virtual std::string TakePaste() { return {}; }
  // The mouse report whose key::kMouse was just read, on a cell of the screen (a report
  // off the screen is never delivered). A default event when none is waiting.
  virtual MouseEvent TakeMouse() { return {}; }
  // The 900 Hz, 100 ms tone.
  virtual void Beep() = 0;
  // Hands the terminal back as the program found it (before a shell or a command runs)
  // and takes it again afterwards; the next Present then draws the whole screen.
  virtual void Suspend() {}
  virtual void Resume() {}
  // While suspended: writes code page 437 text to the terminal's normal screen, after
  // whatever a command wrote there ("\n" ends a line). Does nothing at other times.
  virtual void WriteSuspended(std::string_view text) { (void)text; }
};

}  // namespace zantp::platform
