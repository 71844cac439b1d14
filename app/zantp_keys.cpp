// zantp-keys: shows the KeyCode and name of every key pressed, and the keys of the program
// not seen yet, so a user can find out which keys the terminal delivers; a paste, a
// character that code page 437 cannot store, a mouse report and the quit event show by
// name too (a report with its button and cell). Alt-X
// ends it, and so does the quit event (the terminal closed, SIGHUP or SIGTERM). With a file
// name as its argument it also appends each key to that file as "1E00 Alt-A".

#include <algorithm>
#include <cstdio>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "commands/program_keys.h"
#include "platform/key_codes.h"
#include "platform/cp437.h"
#include "platform/key_names.h"
#include "platform/terminal_device.h"
#include "platform/text_screen.h"
#include "platform/utf8.h"

namespace {

using zantp::platform::KeyCode;
using zantp::platform::TextScreen;

constexpr uint8_t kNormal = 0x07;
constexpr uint8_t kTitle = 0x1F;
constexpr uint8_t kHeading = 0x0E;
constexpr int kLogWidth = 34;
constexpr int kListLeft = 37;

// Writes UTF-8 text into the cells, each character as its code page 437 byte ('?' where
// the code page has none), up to max_cells cells.
void Write(TextScreen& s, int column, int row, std::string_view text, uint8_t attr,
           int max_cells = zantp::platform::kColumns) {
  int end = std::min(zantp::platform::kColumns, column + max_cells - 1);
  for (size_t at = 0; at < text.size() && column <= end;) {
    zantp::platform::Utf8Char c = zantp::platform::DecodeUtf8(text.substr(at));
    at += c.length;
    std::optional<uint8_t> byte;
    if (c.status == zantp::platform::Utf8Status::kCharacter && c.code_point >= 0x20)
      byte = zantp::platform::UnicodeToCp437(c.code_point);
    s.SetCursor(column++, row);
    s.WriteCharAttr(byte.value_or('?'), attr);
  }
}

// The key's name; a paste says how long its text is, a mouse report what happened where.
std::string Describe(KeyCode k, const std::string& paste, const zantp::platform::MouseEvent& mouse) {
  std::string name = zantp::platform::KeyName(k);
  if (k == zantp::platform::key::kPaste) name += ", " + std::to_string(paste.size()) + " characters";
  if (k == zantp::platform::key::kMouse) {
    static constexpr const char* kButtons[] = {"left", "middle", "right", "wheel up", "wheel down", "other"};
    const bool wheel = mouse.button == mouse.kWheelUp || mouse.button == mouse.kWheelDown;
    name += std::string(" ") + kButtons[mouse.button] + (wheel ? "" : mouse.pressed ? " down" : " up") + " " +
            std::to_string(mouse.column) + "," + std::to_string(mouse.row);
  }
  return name;
}

std::string Line(KeyCode k, const std::string& description) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%04X", k);
  return std::string(hex) + "  " + description;
}

void Draw(TextScreen& s, const std::deque<std::string>& log, const std::set<KeyCode>& seen) {
  s.ClearRect(1, 1, 80, 25, kNormal);
  s.ClearRect(1, 1, 80, 1, kTitle);
  Write(s, 2, 1, "zantp-keys: press keys to see what the program receives. Alt-X ends.", kTitle);
  Write(s, 1, 3, "Key   Name", kHeading);
  int row = 4;
  for (const std::string& line : log) Write(s, 1, row++, line, kNormal, kLogWidth);

  Write(s, kListLeft, 3, "Keys of the program not seen yet:", kHeading);
  int column = kListLeft, list_row = 4;
  size_t missing = 0;
  for (KeyCode k : zantp::commands::ProgramKeys()) {
    if (seen.count(k)) continue;
    ++missing;
    std::string name = zantp::platform::KeyName(k);
    if (column + static_cast<int>(name.size()) > 80) {
      column = kListLeft;
      ++list_row;
    }
    if (list_row > 23) break;
    Write(s, column, list_row, name, kNormal);
    column += static_cast<int>(name.size()) + 2;
  }
  std::string status = missing == 0 ? "Every key of the program has arrived."
                                    : std::to_string(missing) + " of " +
                                          std::to_string(zantp::commands::ProgramKeys().size()) + " not seen yet.";
  Write(s, 1, 25, status, kHeading);
  s.SetCursor(1, 25);
}

}  // namespace

int main(int argc, char** argv) {
  std::FILE* log_file = nullptr;
  if (argc > 1) {
    log_file = std::fopen(argv[1], "a");
    if (log_file == nullptr) {
      std::perror(argv[1]);
      return 1;
    }
  }
  zantp::platform::TerminalDevice device;
  if (device.VideoMode() == 0) {
    std::fprintf(stderr, "zantp-keys: %s\n", device.UnsupportedReason().c_str());
    return 1;
  }
  TextScreen screen;
  screen.SetCursorShape(0x20 | 6, 7);  // hidden
  std::deque<std::string> log;
  std::set<KeyCode> seen;
  for (;;) {
    Draw(screen, log, seen);
    KeyCode k = device.ReadKey(screen);
    std::string description = Describe(k, k == zantp::platform::key::kPaste ? device.TakePaste() : "",
                                       device.TakeMouse());
    seen.insert(k);
    log.push_back(Line(k, description));
    if (log.size() > 20) log.pop_front();
    if (log_file != nullptr) {
      std::fprintf(log_file, "%04X %s\n", k, description.c_str());
      std::fflush(log_file);
    }
    if (k == zantp::platform::key::kAltX || k == zantp::platform::key::kQuit) break;
  }
  if (log_file != nullptr) std::fclose(log_file);
  return 0;
}
