// Scripts of keys for the field input's tests: text typed on a US keyboard (each
// character with its scan code) mixed with KeyCodes, and a console to run them on.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/field_editor.h"
#include "console/hot_keys.h"
#include "platform/test_console_device.h"
#include "platform/key_codes.h"

namespace zantp::console::testing {

namespace key = platform::key;

// One step of a script: the keys of a typed text, or one KeyCode.
struct Step {
  std::vector<KeyCode> codes;
  Step(const char* text) {  // NOLINT: a script reads best without the type's name
    for (const char* p = text; *p != '\0'; ++p)
      codes.push_back(static_cast<KeyCode>(key::ScanCodeOf(*p) << 8 | static_cast<uint8_t>(*p)));
  }
  Step(KeyCode code) : codes{code} {}  // NOLINT
};

inline std::vector<KeyCode> Keys(std::initializer_list<Step> steps) {
  std::vector<KeyCode> out;
  for (const Step& s : steps) out.insert(out.end(), s.codes.begin(), s.codes.end());
  return out;
}

// The characters of `count` cells of a row from a column.
inline std::string Cells(const Console& console, int row, int column, int count) {
  std::string text;
  for (int c = column; c < column + count; ++c) text += static_cast<char>(console.screen().At(c, row).ch);
  return text;
}

// Row 25 without its surrounding blanks.
inline std::string MessageText(const Console& console) {
  std::string line = Cells(console, kMessageRow, 1, 80);
  size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

// A console over scripted keys, typed while the program waits (so a message's flush of
// the keys typed ahead does not drop them), and a field editor on it.
struct FieldConsole {
  platform::TestConsoleDevice device;
  Console console{device};
  FieldEditor fields{console};

  void Script(std::initializer_list<Step> steps, std::vector<std::string> pastes = {}) {
    for (KeyCode k : Keys(steps)) device.later.push_back(k);
    for (std::string& p : pastes) device.pastes.push_back(std::move(p));
  }
};

// A hot-key table of the tests' own, with the form's two flags.
struct TestHotKeys : HotKeys {
  struct Binding {
    KeyCode key;
    const char* action;
  };
  std::vector<Binding> table{{0x1E00, "Add"}, {0x3100, "Next"}, {0x1F13, "SearchScr"}};
  bool MenuActive = false;
  std::string PendingAction;
  bool FormDone = false;
  bool EditPass = true;

  bool HotKeysLive() override { return !MenuActive; }
  bool FindHotKey(KeyCode k) override {
    for (const Binding& b : table) {
      if (b.key == k) {
        PendingAction = b.action;
        return true;
      }
    }
    return false;
  }
  void HotKeyEndsForm() override {
    FormDone = true;
    EditPass = false;
  }
};

}  // namespace zantp::console::testing
