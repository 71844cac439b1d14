// Shows a store result on the message line: its text in StatusMessages (slots 1 to
// kStatusNotFound) followed by "; press any key to continue...", then waits for one key.
// Every other value (kStatusOk, the failures below it, anything past the table) shows
// nothing.
#pragma once

#include "console/console.h"
#include "store/record.h"

namespace zantp::commands {

void ShowStatus(console::Console& console, store::StoreStatus code);

}  // namespace zantp::commands
