// Where the running program lies: the folder of its own files (the build and the install
// put ZANTP.SCR beside the program).
#pragma once

#include <string>

namespace zantp::platform {

// The folder of the running executable, without a trailing slash; empty when it cannot be
// found.
std::string ProgramFolder();

}  // namespace zantp::platform
