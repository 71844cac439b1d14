// The console device for the Linux terminal: presents the 80x25 TextScreen through
// ncursesw (code page 437 glyphs as Unicode, PC colours as terminal colours, the cursor
// with its shape) and reads keys as raw bytes through our own KeyDecoder.
//
// Constructing it only looks at the terminal; it is taken over at the first Present,
// Tick or ReadKey, and put back as it was when the device is destroyed, at exit, on
// SIGTERM, SIGHUP and SIGINT, and on a fatal signal (which is then raised again). Only one
// TerminalDevice may exist at a time.
#pragma once

#include <memory>
#include <string>

#include "platform/console_device.h"

namespace zantp::platform {

class TerminalDevice final : public ConsoleDevice {
 public:
  TerminalDevice();
  ~TerminalDevice() override;
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  int VideoMode() override;
  std::string UnsupportedReason() override;
  void Present(const TextScreen& screen) override;
  void Tick(const TextScreen& screen) override;
  KeyCode ReadKey(const TextScreen& screen) override;
  bool KeyWaiting() override;
  void Beep() override;
  void Suspend() override;
  void Resume() override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace zantp::platform
