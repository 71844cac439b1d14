// A small file read or replaced whole through a FileSystem: a card, a list, a state file.
// ReplaceFile writes the new bytes beside (as temp), syncs them and renames them over the
// file, so a reader finds the old bytes or the new ones, never a part; the new name is
// durable once the caller syncs the folder.
#pragma once

#include <string>
#include <string_view>

#include "platform/file.h"

namespace zantp::platform {

// The bytes of the regular file at path into *bytes. kNotFoundCode when there is none; an
// error, naming nothing, when it cannot be read or was cut shorter while it was read.
Status ReadWholeFile(FileSystem& fs, const std::string& path, std::string* bytes);

// Puts bytes in the place of path: written to temp (created or truncated), synced, renamed
// over path. A failure leaves temp for the caller to remove or to write again.
Status ReplaceFile(FileSystem& fs, const std::string& temp, const std::string& path, std::string_view bytes);

}  // namespace zantp::platform
