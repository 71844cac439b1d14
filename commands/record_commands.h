// The commands that start or end the life of a record. Add, Copy and Edit write nothing:
// they put the record form into form mode with the right EditMode and WorkRecord, and the
// record editing loop saves what the user leaves. Delete asks first and then removes the
// current record through the store.
#pragma once

#include "commands/command_context.h"

namespace zantp::commands {

inline constexpr const char* kDeleteQuestion = "Delete this record. Are you sure (Y/N)?";
inline constexpr const char* kCannotDeleteBlank = "Cannot delete blank record";

void Add(CommandContext& context, ActionName action);
void Copy(CommandContext& context, ActionName action);
void Edit(CommandContext& context, ActionName action);
void Delete(CommandContext& context, ActionName action);

}  // namespace zantp::commands
