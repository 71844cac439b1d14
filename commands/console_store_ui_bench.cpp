// Prints what the store's progress display costs: the counter that a search redraws for
// every record, and a progress text, through the console over a headless device.
#include <chrono>
#include <cstdio>

#include "commands/console_store_ui.h"
#include "console/console.h"
#include "platform/test_console_device.h"

int main() {
  zantp::platform::TestConsoleDevice device;
  zantp::console::Console console(device);
  zantp::commands::ConsoleStoreUi ui(console);
  constexpr long kCalls = 2'000'000;
  using Clock = std::chrono::steady_clock;

  auto start = Clock::now();
  for (long i = 0; i < kCalls; ++i) ui.ShowCounter(70, i);
  double counterNs = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kCalls;

  start = Clock::now();
  for (long i = 0; i < kCalls / 10; ++i) ui.ShowText(1, "Criteria Search ongoing. Press Esc to abort.");
  double textNs =
      std::chrono::duration<double, std::nano>(Clock::now() - start).count() / (kCalls / 10);

  std::printf("ShowCounter (\"%%ld\" at column 70 of row 25): %.1f ns per call\n", counterNs);
  std::printf("ShowText (44 characters):                   %.1f ns per call\n", textNs);
  return console.screen().At(70, 25).ch == ' ' ? 1 : 0;
}
