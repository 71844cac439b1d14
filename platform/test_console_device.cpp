/*
 * Plays scripted keys and pastes to the code under test and counts its calls, with the suspended
 * flag deciding which calls count.
 */
#include "platform/test_console_device.h"

#include <utility>

namespace zantp::platform {

TestConsoleDevice::TestConsoleDevice(int mode, std::string reason) : mode_(mode), reason_(std::move(reason)) {}

KeyCode TestConsoleDevice::ReadKey(const TextScreen& screen) {
  Present(screen);
  // A key in later is reached only once ahead is empty, and KeyWaiting does not report it.
  std::deque<KeyCode>& from = ahead.empty() ? later : ahead;
  if (from.empty()) throw KeysExhausted();
  KeyCode key = from.front();
  from.pop_front();
  ++reads;
  if (suspended) ++suspended_reads;
  return key;
}

void TestConsoleDevice::Suspend() {
  // A repeated call changes nothing, so suspends counts real switches only.
  if (suspended) return;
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
