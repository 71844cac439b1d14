// Measures what a long search pays for showing its progress: a counter redrawn for every
// record with Tick (presenting at most about 30 times a second), against presenting every
// change. Run it in a terminal; the figures go to the file named as its argument (the
// screen is the program's while it runs).

#include <chrono>
#include <memory>
#include <cstdio>
#include <string>

#include "platform/terminal_device.h"
#include "platform/text_screen.h"

using zantp::platform::TextScreen;

namespace {

void Counter(TextScreen& s, long n) {
  std::string text = "Record " + std::to_string(n);
  int column = 1;
  for (char c : text) {
    s.SetCursor(column++, 25);
    s.WriteCharAttr(static_cast<uint8_t>(c), 0x07);
  }
}

template <typename F>
double MicrosPerRecord(long records, F&& each) {
  auto start = std::chrono::steady_clock::now();
  for (long n = 0; n < records; ++n) each(n);
  std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
  return took.count() / records;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: terminal_bench FIGURES-FILE\n");
    return 2;
  }
  auto owned = std::make_unique<zantp::platform::TerminalDevice>();
  auto& device = *owned;
  if (device.VideoMode() == 0) {
    std::fprintf(stderr, "terminal_bench: %s\n", device.UnsupportedReason().c_str());
    return 1;
  }
  TextScreen s;
  device.Present(s);
  const long kRecords = 1'000'000, kPresented = 20'000;
  double nothing = MicrosPerRecord(kRecords, [&](long n) { Counter(s, n); });
  double ticked = MicrosPerRecord(kRecords, [&](long n) {
    Counter(s, n);
    device.Tick(s);
  });
  double polled = MicrosPerRecord(kRecords, [&](long n) {
    Counter(s, n);
    device.Tick(s);
    (void)device.KeyWaiting();
  });
  double presented = MicrosPerRecord(kPresented, [&](long n) {
    Counter(s, n);
    device.Present(s);
  });
  owned.reset();  // puts the terminal back before the figures are written
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) return 1;
  std::fprintf(out, "counter drawn, nothing shown:        %8.3f us per record\n", nothing);
  std::fprintf(out, "counter drawn, Tick:                 %8.3f us per record\n", ticked);
  std::fprintf(out, "counter drawn, Tick and KeyWaiting:  %8.3f us per record\n", polled);
  std::fprintf(out, "counter drawn, Present every record: %8.3f us per record\n", presented);
  std::fclose(out);
  return 0;
}
