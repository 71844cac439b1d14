// The application shell: start-up (the notice, the memory test, the console, the key
// bindings and the store), the main loop of six steps, and the shut-down. One Shell runs
// the program once over the console, the store, the field editors and the menus it is
// given; it owns the shell's state, the key tables, the form's state and the record form.
//
// The program ends only through a pass whose PendingAction is "Quit": Alt-X, the menu
// item, the yes answer to the exit question, or the quit event (the terminal went away,
// SIGHUP, SIGTERM), which is taken as Alt-X at the next wait for a key.
#pragma once

#include <string>

#include "app/key_bindings.h"
#include "app/menu_step.h"
#include "app/record_editing.h"
#include "commands/command_context.h"
#include "commands/shell_state.h"
#include "console/console.h"
#include "console/field_editor.h"
#include "console/hot_keys.h"
#include "forms/form_state.h"
#include "forms/record_form.h"
#include "menus/menus.h"
#include "store/store.h"

namespace zantp::app {

inline constexpr const char* kNoMemory = "There is not enough memory to run the program!";
inline constexpr const char* kReindexAdvice = "Reindex before going on strongly recommended. ";
inline constexpr const char* kPressAnyKeyToContinue = "Press any key to continue...";
inline constexpr const char* kNoticePrompt = "Press any key to Continue....";

class Shell final : public console::HotKeys {
 public:
  // programFolder: where the screen file is looked for when the current folder has none.
  // allocate gives the memory that saves the screen under each open menu.
  Shell(console::Console& console, store::Store& store, std::string programFolder,
        menus::CellAllocator allocate = menus::HeapCellAllocator());
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // Puts another menu choice in place of the menus (for tests of the editing loop).
  void SetMenus(MenuStep& menus) { menuStep_ = &menus; }

  // Start-up, the main loop and the shut-down; the exit status.
  int Run();
  // A line for standard error once the terminal is given back: why the program ended
  // without running (the store could not be opened) or what went wrong at the end.
  const std::string& Farewell() const { return farewell_; }

  // The field editor's hot keys: live in form mode; a key of HotKeyTable sets
  // PendingAction, and the quit event stands for Alt-X ("Quit"); either ends the form.
  bool HotKeysLive() override { return state_.MenuActive == 0; }
  bool FindHotKey(platform::KeyCode key) override;
  void HotKeyEndsForm() override { recordForm_.EndByHotKey(); }

  // ---- the pieces of Run, for tests -----------------------------------------------------
  void ShowNotice();
  bool MemoryTest();
  // Initialisation and the store's start-up; false when the store cannot be opened.
  bool Initialise();
  // One pass of the main loop; false once the program is to end.
  bool MainLoopPass();
  void ShutDown();

  commands::ShellState& state() { return state_; }
  KeyBindings& bindings() { return bindings_; }
  forms::FormState& form() { return form_; }
  forms::RecordForm& recordForm() { return recordForm_; }
  commands::CommandContext& context() { return context_; }
  RecordEditing& editing() { return editing_; }
  menus::Menus& menus() { return menus_; }

 private:
  bool StartStore();
  // "Reindex before going on strongly recommended. Press any key to continue...", and a key.
  void ShowReindexAdvice();
  void MenuChoice();
  menus::MenuShell MenusView();
  // The screen as it stands without menus: the form's background and the record.
  void RedrawScreen();

  console::Console& console_;
  store::Store& store_;
  commands::ShellState state_;
  console::FieldEditor fields_{console_, this};
  KeyBindings bindings_{state_};
  forms::FormState form_;
  forms::RecordForm recordForm_;
  commands::CommandContext context_;
  RecordEditing editing_{context_};
  menus::Menus menus_;
  MenuStep* menuStep_ = nullptr;
  std::string farewell_;
};

}  // namespace zantp::app
