// What a command works on: the console, the store, the shell's modes, the record form and
// the field editors. One CommandContext is made by the shell for the run and handed to
// every command; nothing in it is owned by the context.
#pragma once

#include "commands/shell_state.h"
#include "console/console.h"
#include "console/field_editor.h"
#include "forms/form_state.h"
#include "forms/record_form.h"
#include "platform/command_interpreter.h"
#include "store/store.h"

namespace zantp::commands {

struct CommandContext {
  console::Console& console;
  store::Store& store;
  ShellState& shell;
  forms::FormState& form;
  forms::RecordForm& recordForm;
  console::FieldEditor& fields;
  // Runs the shell escape and the "Run " commands: the system's own command interpreter,
  // unless a test puts another in its place.
  platform::CommandInterpreter* interpreter = &platform::PosixCommandInterpreter();
};

// A command: runs to completion; reports its own failures on the message line. action is
// the name it was found by (a "Run " command takes its command line from it).
using CommandFn = void (*)(CommandContext& context, ActionName action);

}  // namespace zantp::commands
