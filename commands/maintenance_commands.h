// The maintenance commands: Reindex rebuilds both index files from the data file, Pack
// removes the records marked deleted, Totals shows how many records are active and
// deleted. Reindex and Pack ask first and then show the first record of the current
// index; when they fail they say so with the cause, and the form shows no record that the
// indexes may no longer name.
#pragma once

#include "commands/command_context.h"

namespace zantp::commands {

inline constexpr const char* kReindexQuestion = "Reindex the datafile. Are you sure (Y/N)?";
inline constexpr const char* kPackQuestion = "Pack the datafile. Are you sure (Y/N)?";
inline constexpr const char* kTotalsActive = "Active records : ";
inline constexpr const char* kTotalsDeleted = ", deleted records : ";
inline constexpr const char* kTotalsEnd = ". Press any key...";

void Reindex(CommandContext& context, ActionName action);
void Pack(CommandContext& context, ActionName action);
void Totals(CommandContext& context, ActionName action);

}  // namespace zantp::commands
