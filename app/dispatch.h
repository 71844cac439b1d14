// DispatchAction: runs the command that PendingAction names, found in one table in the
// order of the dispatch rules. A name without a command (a menu name, "No_Action", a
// command not built yet) runs nothing. Each command runs to completion before
// DispatchAction returns; PendingAction is left as it is.
#pragma once

#include <span>

#include "commands/command_context.h"

namespace zantp::app {

using commands::ActionName;

struct DispatchRule {
  ActionName name;
  bool prefix;            // the name only begins with `name` ("Run " and its command line)
  commands::CommandFn run;  // nullptr: nothing to run
};

// Every name the dispatcher knows, in the order it compares them.
std::span<const DispatchRule> DispatchTable();

// The rule for action (the first that matches), or nullptr.
const DispatchRule* FindRule(ActionName action);

// Runs the command of context.shell.PendingAction, if any.
void DispatchAction(commands::CommandContext& context);

// Runs the command named action through the same table (the editing loop's "Next" and
// "Prev"); false when there is none to run.
bool RunCommand(commands::CommandContext& context, ActionName action);

}  // namespace zantp::app
