// The keys that the program gives a meaning to, in the order a tester would try them: the
// key tester lists those that have not arrived yet.
#pragma once

#include <span>

#include "platform/console_device.h"

namespace zantp::commands {

std::span<const platform::KeyCode> ProgramKeys();

}  // namespace zantp::commands
