/*
 * Plays a scripted keyboard and mouse to code that expects a console. A read first presents the
 * screen, which may mark, drop or add keys, and then takes one key from the script. Paste texts
 * and mouse reports wait in queues of their own, matched to their keys only by order, so a dropped
 * key must take its partner along.
 */
#include "platform/test_console_device.h"

#include <utility>

#include "platform/key_codes.h"

namespace zantp::platform {

TestConsoleDevice::TestConsoleDevice(int mode, std::string reason) : mode_(mode), reason_(std::move(reason)) {}

void TestConsoleDevice::Present(const TextScreen& screen) {
  if (suspended) return;
  ++presents;
  // Marking comes before the drop and before onPresent, so keys the hook types escape this drop.
  // An unchanged generation keeps the old mark, and keys added since then survive too.
  if (screen.Generation() != shown_generation_) {
    shown_generation_ = screen.Generation();
    marked_ = ahead.size();
  }
  if (drop_pending) DropMarked();
  if (onPresent) onPresent(screen);
}

// Drops the marked keys, each paste with its text, but never a quit event nor anything
// after it.
void TestConsoleDevice::DropMarked() {
  drop_pending = false;
  for (; marked_ > 0 && !ahead.empty() && ahead.front() != key::kQuit; --marked_) {
    if (ahead.front() == key::kPaste && !pastes.empty()) pastes.pop_front();
    if (ahead.front() == key::kMouse && !mice.empty()) mice.pop_front();
    ahead.pop_front();
  }
  marked_ = 0;
}

KeyCode TestConsoleDevice::ReadKey(const TextScreen& screen) {
  Present(screen);
  // Chosen only after Present, whose hook may have added to ahead.
  std::deque<KeyCode>& from = ahead.empty() ? later : ahead;
  if (from.empty()) throw KeysExhausted();
  KeyCode key = from.front();
  from.pop_front();
  if (&from == &ahead && marked_ > 0) --marked_;
  taken_mouse_ = {};
  if (key == key::kMouse && !mice.empty()) {
    taken_mouse_ = mice.front();
    mice.pop_front();
  }
  ++reads;
  if (suspended) ++suspended_reads;
  return key;
}

void TestConsoleDevice::Suspend() {
  if (suspended) return;
  // Present does nothing while suspended, so a pending drop is carried out now, with all the keys
  // in ahead counted as received.
  if (drop_pending) {
    marked_ = ahead.size();
    DropMarked();
  }
  suspended = true;
  ++suspends;
}

void TestConsoleDevice::Resume() {
  if (!suspended) return;
  suspended = false;
  ++resumes;
}

void TestConsoleDevice::WriteSuspended(std::string_view text) {
  if (suspended) normal_screen.append(text);
}

std::string TestConsoleDevice::TakePaste() {
  if (pastes.empty()) return {};
  std::string text = std::move(pastes.front());
  pastes.pop_front();
  return text;
}

}  // namespace zantp::platform

namespace zantp::platform {

bool TestConsoleDevice::KeyWaiting() {
  while (!ahead.empty() && ahead.front() == key::kMouse) {
    ahead.pop_front();
    if (marked_ > 0) --marked_;
    if (!mice.empty()) mice.pop_front();
  }
  return !ahead.empty();
}

MouseEvent TestConsoleDevice::TakeMouse() { return std::exchange(taken_mouse_, {}); }

KeyCode TestConsoleDevice::Click(int column, int row, MouseEvent::Button button, bool pressed) {
  // Reports are handed out in the order of the Click calls, so the returned keys must be read in
  // that order.
  mice.push_back(MouseEvent{button, pressed, column, row});
  return key::kMouse;
}

}  // namespace zantp::platform
