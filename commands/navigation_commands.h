// The commands that change which record is current, in the order of the current index:
// Next, Prev, Top, Bottom and Skip step through the records, FastFind jumps to the first
// record whose key begins with a typed text, SetIndex chooses the index that orders them.
// Each moves through the store, shows a status that is not kStatusOk, and otherwise loads the new
// current record into the form (WorkRecord and CurrentRecord). A move that fails leaves
// the form, CurrentRecNo and the index position on the record shown before.
#pragma once

#include <array>
#include <cstdint>

#include "commands/command_context.h"

namespace zantp::commands {

inline constexpr const char* kSkipPrompt = "Enter no. of records to skip (+ or -):";
inline constexpr const char* kFastFindPrompt = "Find a record. Press Enter to start search, Esc to abort";
inline constexpr const char* kCurrentIndexText = "Current index: ";
inline constexpr const char* kSelectIndexText = ". Arrow keys select new, Enter accepts ";
inline constexpr int32_t kSkipPreset = 5;
inline constexpr int kSkipWidth = 8;

// Where the key field of each index lies on the record form.
struct IndexKeyField {
  const char* name;
  int16_t row, column, length, page, field;
};
inline constexpr std::array<IndexKeyField, 2> kIndexKeyFields = {{
    {"last", 12, 46, 26, 1, 2},
    {"first", 12, 22, 13, 1, 1},
}};

void Next(CommandContext& context, ActionName action);
void Prev(CommandContext& context, ActionName action);
void Top(CommandContext& context, ActionName action);
void Bottom(CommandContext& context, ActionName action);
void Skip(CommandContext& context, ActionName action);
void FastFind(CommandContext& context, ActionName action);
void SetIndex(CommandContext& context, ActionName action);

}  // namespace zantp::commands
