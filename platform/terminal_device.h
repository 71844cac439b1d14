// The console device for the Linux terminal: presents the 80x25 TextScreen through
// ncursesw (code page 437 glyphs as Unicode, PC colours as terminal colours, the cursor
// with its shape) and reads keys as raw bytes through our own KeyDecoder. Where the
// terminal takes 24-bit colour it sends the PC's colours as their RGB values itself.
//
// A terminal of 24 rows shows screen rows 1 to 23 and row 25 on its last row (row 24 is not
// shown); a smaller one shows a notice instead of the screen, and the keys typed then are
// dropped with a beep, Ctrl-C excepted, which gives key::kQuit as a closed terminal does.
//
// Constructing it only looks at the terminal; it is taken over at the first Present,
// Tick or ReadKey, and put back as it was when the device is destroyed or at exit. SIGHUP,
// SIGTERM and a terminal that goes away make ReadKey give key::kQuit (and KeyWaiting
// true) from then on, so that the owner can save and end; SIGINT, SIGQUIT and the fatal
// signals put the terminal back at once and are raised again. While it has the terminal,
// the keypad is in transmit mode, Alt comes as an Esc prefix and pastes come bracketed;
// and, unless turned off, the terminal reports mouse clicks and the wheel (modes 1000 and
// 1006 only: no drag or motion reports, so that Shift and a drag still select text in the
// terminals that keep Shift for themselves). A report is delivered with the cell of the
// 80x25 screen that the terminal shows at the cell clicked; one beside or below the
// screen, or while the screen is not shown, is dropped.
// Each presentation that draws then reads what the terminal has sent, so that the keys
// received before it can be told from those after (DropKeysTypedAhead). Ctrl-Z, which raw
// mode delivers as a key, is never delivered: it stops the job as the suspend key does, the
// terminal given back meanwhile, and at `fg` the modes and the whole screen come back.
// While suspended the terminal is in the modes the program found it in, on its normal
// screen: WriteSuspended writes there and ReadKey reads a single key there, no more.
// Only one TerminalDevice may exist at a time.
#pragma once

#include <memory>
#include <string>

#include "platform/console_device.h"

namespace zantp::platform {

struct TerminalOptions {
  bool mouse = true;  // ask the terminal for mouse reports while the program has it
};

class TerminalDevice final : public ConsoleDevice {
 public:
  explicit TerminalDevice(TerminalOptions options = {});
  ~TerminalDevice() override;
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  int VideoMode() override;
  std::string UnsupportedReason() override;
  void Present(const TextScreen& screen) override;
  void Tick(const TextScreen& screen) override;
  KeyCode ReadKey(const TextScreen& screen) override;
  bool KeyWaiting() override;
  void DropKeysTypedAhead() override;
  std::string TakePaste() override;
  MouseEvent TakeMouse() override;
  void Beep() override;
  void Suspend() override;
  void Resume() override;
  void WriteSuspended(std::string_view text) override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace zantp::platform
