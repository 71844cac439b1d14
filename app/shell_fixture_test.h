// The shell over an in-memory address book, a headless console, the plain test field
// editor and menus that hand out a script of choices. Test code only.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/menu_step.h"
#include "app/shell.h"
#include "commands/work_record.h"
#include "commands/console_store_ui.h"
#include "platform/test_console_device.h"
#include "forms/form_test_support.h"
#include "platform/key_codes.h"
#include "platform/test_file_systems.h"
#include "commands/command_fixture_test.h"
#include "store/test_support.h"

namespace zantp::app::testing {

namespace key = platform::key;
using commands::testing::kBook;

// Stands in for the menus: in menu mode (or for a menu name) each call chooses the next
// action of the script, and "Quit" once the script has run out.
class ScriptedMenus final : public MenuStep {
 public:
  explicit ScriptedMenus(commands::ShellState& shell) : shell_(shell) {}
  std::deque<commands::ActionName> choices;
  int calls = 0;

  void menuchoice() override {
    const bool menuName = shell_.PendingAction.starts_with("Menu ");
    if (!shell_.MenuActive && !menuName) return;
    ++calls;
    shell_.MenuActive = 1;
    if (choices.empty()) {
      shell_.PendingAction = commands::kQuitAction;
      return;
    }
    shell_.PendingAction = choices.front();
    choices.pop_front();
  }

 private:
  commands::ShellState& shell_;
};

struct ShellFixture : commands::testing::BookFixture {
  Shell shell{console, store, ""};
  ScriptedMenus menus{shell.state()};
  commands::ShellState& state = shell.state();

  void SetUp() override {
    shell.SetMenus(menus);
  }

  // Writes a book of these records (first name, last name, ...), closed cleanly.
  void MakeBook(const std::vector<std::vector<std::string>>& records) {
    commands::testing::WriteBook(mem, kBook, records);
  }
  // Start-up over that book, the keys answering its messages first.
  void Start(const std::vector<std::vector<std::string>>& records, std::deque<platform::KeyCode> answers = {}) {
    MakeBook(records);
    device.later = std::move(answers);
    ASSERT_TRUE(shell.Initialise());
  }
  // Runs main-loop passes over the keys until the program would end or the keys run out.
  void Passes(std::deque<platform::KeyCode> keys, int passes = 1) {
    device.later.insert(device.later.end(), keys.begin(), keys.end());
    for (int i = 0; i < passes; ++i)
      if (!shell.MainLoopPass()) break;
  }
  void Type(std::deque<platform::KeyCode>& keys, std::string_view text) { forms::testing::TypeText(keys, text); }

  std::vector<uint8_t>& DataFile() { return mem.Bytes(std::string(kBook) + "/ZANTP.DTA"); }
  size_t StoredRecords() { return DataFile().size() / 272; }
  std::string StoredField(size_t recNo, int k) {
    return reinterpret_cast<const char*>(DataFile().data() + recNo * 272 + store::kFieldSlots[k - 1].offset);
  }
  std::string Message() {
    std::string text = forms::testing::RowTrimmed(console, 25);
    size_t start = text.find_first_not_of(' ');
    return start == std::string::npos ? "" : text.substr(start);
  }
  std::string Work(int k) { return store.WorkRecord.Field(k); }
};

}  // namespace zantp::app::testing
