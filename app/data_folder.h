// Where the program's own files lie (the screen file ZANTP.SCR): beside the program in the
// build tree, in the data folder share/zantp beside the bin folder of an install.
#pragma once

#include <string>

namespace zantp::app {

// The folder of the program's own files for a program that lies in programFolder: that
// folder itself when it holds ZANTP.SCR, else the install's data folder as seen from its
// bin folder (../share/zantp). Empty when programFolder is.
std::string DataFolder(const std::string& programFolder);

}  // namespace zantp::app
