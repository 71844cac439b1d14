/*
 * Maps action names to commands through one constant table. DispatchAction takes the pending name
 * from the shared shell state and hands it to RunCommand, which asks FindRule for the first match
 * and calls its function with the context and the whole name. Small adapters give the page turns
 * and the shell calls the signature that the table needs.
 */
#include "app/dispatch.h"

#include "commands/maintenance_commands.h"
#include "commands/navigation_commands.h"
#include "commands/record_commands.h"
#include "commands/report.h"
#include "commands/search_commands.h"
#include "forms/form_layout.h"
#include "menus/dos_shell.h"

namespace zantp::app {

namespace {

// The action name is unused, but the parameter must stay for the function to fit in the table.
void NextPageCommand(commands::CommandContext& c, ActionName) {
  c.form.CurrentPage = forms::NextPage(c.form.CurrentPage);
}

void PrevPageCommand(commands::CommandContext& c, ActionName) {
  c.form.CurrentPage = forms::PrevPage(c.form.CurrentPage);
}

// The shell escape and a "Run " command leave a cleared screen: the form is drawn again.
void DosShellCommand(commands::CommandContext& c, ActionName) {
  menus::dosshell(c.console, *c.interpreter);
  c.form.FormShown = 0;
}

// The action arrives whole, with "Run " still in front of the command line, and is passed on like
// that.
void RunCommandLine(commands::CommandContext& c, ActionName action) {
  menus::runcommand(c.console, *c.interpreter, action);
  c.form.FormShown = 0;
}

// The navigation, search, maintenance and report commands join here as they are built.
constexpr DispatchRule kRules[] = {
    {"Add", false, commands::Add},
    {"Copy", false, commands::Copy},
    {"Edit", false, commands::Edit},
    {"Delete", false, commands::Delete},
    {"SetIndex", false, commands::SetIndex},
    {"FastFind", false, commands::FastFind},
    {"Next", false, commands::Next},
    {"Prev", false, commands::Prev},
    {"Skip", false, commands::Skip},
    {"Top", false, commands::Top},
    {"Bottom", false, commands::Bottom},
    {"SearchScr", false, commands::SearchScr},
    {"TopSrch", false, commands::TopSrch},
    {"NextSrch", false, commands::NextSrch},
    {"PrevSrch", false, commands::PrevSrch},
    {"Reindex", false, commands::Reindex},
    {"Pack", false, commands::Pack},
    {"Totals", false, commands::Totals},
    {"Quit", false, nullptr},
    {"NextPage", false, NextPageCommand},
    {"PrevPage", false, PrevPageCommand},
    {"Report", false, commands::Report},
    {"Run ", true, RunCommandLine},
    {"DosShell", false, DosShellCommand},
};

}  // namespace

std::span<const DispatchRule> DispatchTable() { return kRules; }

const DispatchRule* FindRule(ActionName action) {
  if (action.empty()) return nullptr;
  for (const DispatchRule& rule : kRules) {
    // "Run DIR" matches the prefix rule "Run "; the exact comparison keeps "NextPage" from being
    // taken by the earlier "Next".
    if (rule.prefix ? action.starts_with(rule.name) : action == rule.name) return &rule;
  }
  return nullptr;
}

bool RunCommand(commands::CommandContext& context, ActionName action) {
  const DispatchRule* rule = FindRule(action);
  // "Quit" has a rule without a function, so it gives false just as an unknown name does.
  if (rule == nullptr || rule->run == nullptr) return false;
  rule->run(context, action);
  return true;
}

void DispatchAction(commands::CommandContext& context) {
  RunCommand(context, context.shell.PendingAction);
}

}  // namespace zantp::app
