#include "platform/test_console_device.h"

#include <utility>

namespace zantp::platform {

TestConsoleDevice::TestConsoleDevice(int mode, std::string reason) : mode_(mode), reason_(std::move(reason)) {}

KeyCode TestConsoleDevice::ReadKey(const TextScreen& screen) {
  Present(screen);
  std::deque<KeyCode>& from = ahead.empty() ? later : ahead;
  if (from.empty()) throw KeysExhausted();
  KeyCode key = from.front();
  from.pop_front();
  ++reads;
  return key;
}

std::string TestConsoleDevice::TakePaste() {
  if (pastes.empty()) return {};
  std::string text = std::move(pastes.front());
  pastes.pop_front();
  return text;
}

}  // namespace zantp::platform
