// Names of KeyCodes for people ("Alt-A", "Ctrl-PgDn", "'a'") and the list of the keys
// that the program acts on, for the key tester.
#pragma once

#include <span>
#include <string>

#include "platform/console_device.h"

namespace zantp::platform {

std::string KeyName(KeyCode key);

// Every key the program gives a meaning to, in the order a tester would try them.
std::span<const KeyCode> ProgramKeys();

}  // namespace zantp::platform
