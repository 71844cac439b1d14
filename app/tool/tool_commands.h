// The subcommands of zantp-tool as functions over a file system and a folder, writing to
// the given streams and returning the exit status (0 success, 1 failure or problems found).
// Each opens the address book with OpenStore, which takes the folder's lock, and closes it
// with CloseStore.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "app/tool/book_export.h"
#include "platform/file.h"

namespace zantp::tool {

inline constexpr const char* kLockedMessage = "The address book in this folder is already open.";
inline constexpr const char* kReindexNeeded =
    "The previous run did not end properly (abnormal end), so the indexes cannot be trusted: "
    "run \"zantp-tool reindex\" first.";

int RunCheck(platform::FileSystem& fs, const std::string& folder, std::ostream& out, std::ostream& err);
// csv is the file's contents; name is used in messages only.
int RunImport(platform::FileSystem& fs, const std::string& folder, std::string_view csv, const std::string& name,
              std::ostream& out, std::ostream& err);
int RunExport(platform::FileSystem& fs, const std::string& folder, ExportFormat format, std::ostream& out,
              std::ostream& err);
int RunReindex(platform::FileSystem& fs, const std::string& folder, std::ostream& out, std::ostream& err);
int RunPack(platform::FileSystem& fs, const std::string& folder, std::ostream& out, std::ostream& err);

}  // namespace zantp::tool
