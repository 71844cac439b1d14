// Steps that several commands share. Moving the current record without losing it: where
// it stands (its number and its entry in the current index), putting both back after a
// failure, and loading the record a move has reached; a move or a read that fails (kStatusIoError) is
// never silent and changes nothing the user sees: the form, CurrentRecNo and the index
// position stay on the record shown before. And the waits: the quit event and a yes/no
// question.
#pragma once

#include "commands/command_context.h"

namespace zantp::commands {

struct RecordPlace {
  store::RecNo recNo = 0;
  store::IndexPosition position;
};

// The current record's place in the current index.
RecordPlace PlaceOf(const store::Store& store);
void PutBack(store::Store& store, const RecordPlace& place);

// What the form shows and where it stands, for a command that uses the record buffers as
// it goes (a rebuild, a search) and must put them back when it fails part-way.
struct ShownRecord {
  store::DataRecord work, current;
  RecordPlace place;
};
ShownRecord Snapshot(const store::Store& store);
void Restore(store::Store& store, const ShownRecord& shown);

// Reads record CurrentRecNo into WorkRecord and CurrentRecord after a move from `before`.
// When it cannot be read: back to `before`, the cause shown and waited on; false.
bool LoadMovedRecord(CommandContext& context, const RecordPlace& before);

// The result of a move that is not kStatusOk: a failure (a negative status) goes back to
// `before` and shows the cause; the others show their texts (ShowStatus). Both wait for a
// key.
void ShowMoveStatus(CommandContext& context, store::StoreStatus status, const RecordPlace& before);

// With no active record: "Data file is empty" shown and waited on, and true.
bool SaysBookIsEmpty(CommandContext& context);

// The quit event (the terminal went away, SIGHUP, SIGTERM) or Alt-X ended a wait of a
// command: the command stops as on Esc and the program then saves and ends.
bool QuitAsked(CommandContext& context);

// The yes/no question of a command on the message line, N preset: true only for a yes
// that was not left with Esc (nor by the quit event). The line is cleared afterwards.
bool Confirm(CommandContext& context, const char* question);

}  // namespace zantp::commands
