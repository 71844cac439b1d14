// The headless console device of the tests (never of the program): a scripted keyboard that
// tells keys typed ahead (already received when the program presents the screen, so that
// DropKeysTypedAhead drops them) from keys typed while the program waits (seen only by a
// blocking read, after the screen was presented), a hook that types at the moment a screen
// is presented, a text for each paste event and a report for each mouse event, and counts of presents, ticks, beeps and reads. While suspended it presents
// nothing and keeps what is written to the terminal's normal screen. It can name a video
// mode and the reason why a mode is unsupported. A read with no key left throws KeysExhausted, so that
// a test whose script runs out ends instead of hanging.
#pragma once

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/console_device.h"
#include "platform/key_codes.h"

namespace zantp::platform {

struct KeysExhausted : std::runtime_error {
  KeysExhausted() : std::runtime_error("the script of keys has run out") {}
};

class TestConsoleDevice final : public ConsoleDevice {
 public:
  explicit TestConsoleDevice(int mode = 3, std::string reason = "");

  int VideoMode() override { return mode_; }
  std::string UnsupportedReason() override { return reason_; }
  // A presentation that shows a changed screen marks the keys in `ahead` as received
  // before it; a pending drop then drops the marked ones; then onPresent runs.
  void Present(const TextScreen& screen) override;
  void Tick(const TextScreen&) override {
    if (!suspended) ++ticks;
  }
  // Takes the next key typed ahead, else the next key typed while the program waits.
  KeyCode ReadKey(const TextScreen& screen) override;
  // Mouse events in front of the keys typed ahead are dropped, as the terminal drops them.
  bool KeyWaiting() override;
  void DropKeysTypedAhead() override { drop_pending = true; }
  std::string TakePaste() override;
  MouseEvent TakeMouse() override;
  // A kMouse key for the script, its report (a press unless told) queued in `mice`.
  KeyCode Click(int column, int row, MouseEvent::Button button = MouseEvent::kLeft, bool pressed = true);
  void Beep() override { ++beeps; }
  void Suspend() override;
  void Resume() override;
  void WriteSuspended(std::string_view text) override;

  std::deque<KeyCode> ahead;        // already in the keyboard buffer
  std::deque<KeyCode> later;        // typed while a read waits
  std::deque<std::string> pastes;   // one text for each kPaste in the keys
  // Runs after each presentation: what it adds to `ahead` was typed after the screen was
  // shown (the moment a message appears, say).
  std::function<void(const TextScreen&)> onPresent;
  bool drop_pending = false;
  std::deque<MouseEvent> mice;      // one report for each kMouse in the keys
  long presents = 0, ticks = 0, beeps = 0, reads = 0;
  bool suspended = false;
  long suspends = 0, resumes = 0;
  long suspended_reads = 0;  // keys read while suspended
  // What the normal screen received while suspended: the device's own writes, and what a
  // test's command interpreter appends for the commands it ran.
  std::string normal_screen;

 private:
  void DropMarked();

  int mode_;
  std::string reason_;
  size_t marked_ = 0;  // the first keys of `ahead`, received before the last presentation
  uint64_t shown_generation_ = ~uint64_t{0};
  MouseEvent taken_mouse_{};
};

}  // namespace zantp::platform
