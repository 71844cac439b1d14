// Reading the file that the user names for an import: only a regular file is read (a
// folder, a device such as /dev/zero or a pipe is refused with a message that says so, never
// read without end or thrown over), following symbolic links, as the user's own path may.
#pragma once

#include <string>

namespace zantp::tool {

// The whole file into *text; false with *why (a sentence naming the file) when it is not a
// regular file or cannot be read.
bool ReadInputFile(const std::string& path, std::string* text, std::string* why);

}  // namespace zantp::tool
