// Draws a screen of known characters, colours and cursor through the terminal back end and
// waits for a key, so a test can compare what the terminal shows with what was drawn.
// With "--suspend FILE" the first key hands the terminal back, runs "stty -g >FILE" as a
// shell command would, takes the terminal again and waits for a second key. With "--cursor"
// the first key turns the cursor into a hidden underline, and a second key ends it. With
// "--overflow" the first key overflows the stack. With "--key-between FILE" the first key
// hands the terminal back, prints a line and a prompt on the normal screen, reads one key
// there, takes the terminal again and reads one more key; both KeyCodes go to FILE. With "--ignore-hup" SIGHUP is ignored once
// the terminal is taken, so that only the terminal's going away can end the wait. The quit
// event ends it as a key does (exit status 0).
// ZANTP_PROBE_PID_FILE names a file to write the process id to, for tests that signal it.

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "platform/key_codes.h"
#include "platform/terminal_device.h"
#include "platform/text_screen.h"

using zantp::platform::TextScreen;

namespace {

volatile int g_never = -1;

// Deeper and deeper until the stack runs out (g_never keeps the compiler from seeing that
// it never returns).
[[gnu::noinline]] int Overflow(int depth) {
  volatile char frame[4096];
  frame[0] = static_cast<char>(depth);
  if (depth == g_never) return 0;
  return Overflow(depth + 1) + frame[0];
}

void Put(TextScreen& s, int column, int row, std::initializer_list<uint8_t> bytes, uint8_t attr) {
  for (uint8_t b : bytes) {
    s.SetCursor(column++, row);
    s.WriteCharAttr(b, attr);
  }
}

}  // namespace

int main(int argc, char** argv) {
  zantp::platform::TerminalDevice device;
  if (device.VideoMode() == 0) {
    std::fprintf(stderr, "terminal_probe: %s\n", device.UnsupportedReason().c_str());
    return 1;
  }
  if (const char* pid_file = std::getenv("ZANTP_PROBE_PID_FILE")) {
    if (std::FILE* f = std::fopen(pid_file, "w")) {
      std::fprintf(f, "%d\n", static_cast<int>(getpid()));
      std::fclose(f);
    }
  }
  TextScreen s;
  Put(s, 1, 1, {'A', 'B', 'C'}, 0x07);
  Put(s, 1, 2, {0xC9, 0xCD, 0xCD, 0xBB, 0xB3, 0xC4, 0xDA, 0xD9}, 0x1F);  // white on blue
  Put(s, 1, 3, {0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDF}, 0x4E);              // yellow on red
  Put(s, 1, 4, {0x01, 0x02, 0x03, 0x04, 0x10, 0x1A, 0x7F}, 0x70);        // black on grey
  Put(s, 1, 5, {0x82, 0x9A, 0x9C, 0xE1, 0xE3, 0xF8, 0xFE}, 0x0A);        // light green
  Put(s, 1, 6, {'d', 'i', 'm'}, 0x08);                                   // dark grey
  Put(s, 1, 7, {'b', 'l', 'i', 'n', 'k'}, 0x9E);                         // blink bit: ignored
  Put(s, 1, 8, {'u'}, 0x01);                                             // blue: underlined in mono
  std::string mode = "mode " + std::to_string(device.VideoMode());
  for (size_t i = 0; i < mode.size(); ++i) Put(s, 1 + static_cast<int>(i), 9, {static_cast<uint8_t>(mode[i])}, 0x07);
  s.SetBorder(4);
  s.SetCursor(10, 5);
  s.SetCursorShape(3, 7);  // insert mode: a block
  bool ignore_hup = argc == 2 && std::strcmp(argv[1], "--ignore-hup") == 0;
  device.Present(s);
  if (ignore_hup) std::signal(SIGHUP, SIG_IGN);
  if (device.ReadKey(s) == zantp::platform::key::kQuit) return 0;
  if (argc == 2 && std::strcmp(argv[1], "--overflow") == 0) return Overflow(0);
  if (argc == 3 && std::strcmp(argv[1], "--suspend") == 0) {
    device.Suspend();
    std::string command = std::string("stty -g >") + argv[2] + "; echo between-the-screens; sleep 1";
    if (std::system(command.c_str()) != 0) return 3;
    device.Resume();
    device.ReadKey(s);
  }
  if (argc == 3 && std::strcmp(argv[1], "--key-between") == 0) {
    device.Suspend();
    device.WriteSuspended("output of the command\nPress any key \x1A ");
    zantp::platform::KeyCode between = device.ReadKey(s);
    device.WriteSuspended("\n");
    device.Resume();
    zantp::platform::KeyCode after = device.ReadKey(s);
    if (std::FILE* f = std::fopen(argv[2], "w")) {
      std::fprintf(f, "%04X\n%04X\n", between, after);
      std::fclose(f);
    }
  }
  if (argc == 2 && std::strcmp(argv[1], "--cursor") == 0) {
    s.SetCursorShape(0x20 | 6, 7);  // only the cursor changes: no cell does
    device.ReadKey(s);
  }
  return 0;
}
