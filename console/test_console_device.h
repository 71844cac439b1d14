// A scripted keyboard for the console's tests that tells keys typed ahead (waiting before
// the program asks, so a flush drops them) from keys typed while the program waits (seen
// only by a blocking read). Counts beeps and presents; can name a video mode and a reason.
#pragma once

#include <deque>
#include <string>

#include "platform/console_device.h"

namespace zantp::console {

class TestConsoleDevice final : public platform::ConsoleDevice {
 public:
  explicit TestConsoleDevice(int mode = 3, std::string reason = "")
      : mode_(mode), reason_(std::move(reason)) {}

  int VideoMode() override { return mode_; }
  std::string UnsupportedReason() override { return reason_; }
  void Present(const platform::TextScreen&) override { ++presents; }
  void Tick(const platform::TextScreen&) override { ++ticks; }
  platform::KeyCode ReadKey(const platform::TextScreen& screen) override {
    Present(screen);
    std::deque<platform::KeyCode>& from = ahead.empty() ? later : ahead;
    if (from.empty()) throw platform::KeysExhausted();
    platform::KeyCode key = from.front();
    from.pop_front();
    ++reads;
    return key;
  }
  bool KeyWaiting() override { return !ahead.empty(); }
  std::string TakePaste() override {
    if (pastes.empty()) return {};
    std::string text = std::move(pastes.front());
    pastes.pop_front();
    return text;
  }
  void Beep() override { ++beeps; }

  std::deque<std::string> pastes;  // one text for each kPaste in the keys

  std::deque<platform::KeyCode> ahead;  // already in the keyboard buffer
  std::deque<platform::KeyCode> later;  // typed while a read waits
  long presents = 0, ticks = 0, beeps = 0, reads = 0;

 private:
  int mode_;
  std::string reason_;
};

}  // namespace zantp::console
