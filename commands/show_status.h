// Shows a store result on the message line: the text of codes 1 to 12 followed by
// "; press any key to continue...", then waits for one key. Every other code (success,
// input/output failures, the opening results of 100 and above) shows nothing.
#pragma once

#include "console/console.h"
#include "store/record.h"

namespace zantp::commands {

void ShowStatus(console::Console& console, store::StoreStatus code);

}  // namespace zantp::commands
