// The search commands: SearchScr lets the user type criteria into the search-criteria form
// and goes to the first matching record; TopSrch goes to the first matching record in the
// order of the current index; NextSrch and PrevSrch go to the next or previous matching
// record from the current one, which itself is never reported. The criteria stay in memory
// for the whole run. A search that cannot read a record says so and leaves the form,
// CurrentRecNo and the index position on the record shown before the command.
#pragma once

#include "commands/command_context.h"

namespace zantp::commands {

inline constexpr const char* kCriteriaPrompt =
    "Set search criteria. Press Esc when finished, "
    "Alt-C to clear criteria.";

void SearchScr(CommandContext& context, ActionName action);
void TopSrch(CommandContext& context, ActionName action);
void NextSrch(CommandContext& context, ActionName action);
void PrevSrch(CommandContext& context, ActionName action);

}  // namespace zantp::commands
