// A back end that presents a TextScreen and delivers keys: the terminal for the program,
// a headless one for tests. KeyCodes are 16-bit as the PC keyboard BIOS delivers them:
// scan code in the high byte, character in the low byte (Enter 0x1C0D, Alt-A 0x1E00).
#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>

#include "platform/text_screen.h"

namespace zantp::platform {

using KeyCode = uint16_t;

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
  // Waits for a key and returns its KeyCode (presenting the screen first).
  virtual KeyCode ReadKey(const TextScreen& screen) = 0;
  // True when a key is waiting; never waits.
  virtual bool KeyWaiting() = 0;
  // The text of the paste whose kPaste key was just read, in code page 437 bytes: a
  // character that the code page cannot store comes as 0x00, line ends and tabs as their
  // control bytes. Empty when no paste is waiting.
  virtual std::string TakePaste() { return {}; }
  // The 900 Hz, 100 ms tone.
  virtual void Beep() = 0;
  // Hands the terminal back as the program found it (before a shell or a command runs)
  // and takes it again afterwards; the next Present then draws the whole screen.
  virtual void Suspend() {}
  virtual void Resume() {}
};

// Thrown by the headless device when a test's script of keys has run out.
struct KeysExhausted : std::runtime_error {
  KeysExhausted() : std::runtime_error("the script of keys has run out") {}
};

// No terminal: keys come from a script, presenting counts, beeps are counted.
class HeadlessDevice final : public ConsoleDevice {
 public:
  explicit HeadlessDevice(int mode = 3) : mode_(mode) {}
  int VideoMode() override { return mode_; }
  void Present(const TextScreen&) override { ++presents; }
  KeyCode ReadKey(const TextScreen& screen) override {
    Present(screen);
    if (keys.empty()) throw KeysExhausted();
    KeyCode k = keys.front();
    keys.pop_front();
    return k;
  }
  bool KeyWaiting() override { return !keys.empty(); }
  std::string TakePaste() override {
    if (pastes.empty()) return {};
    std::string text = std::move(pastes.front());
    pastes.pop_front();
    return text;
  }
  void Beep() override { ++beeps; }

  std::deque<KeyCode> keys;
  std::deque<std::string> pastes;  // one text for each kPaste in keys
  long presents = 0;
  long beeps = 0;

 private:
  int mode_;
};

}  // namespace zantp::platform
