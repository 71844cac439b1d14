// The subcommands of zantp-tool as functions over a file system and a folder, writing to
// the given streams and returning the exit status (0 success, 1 failure or problems found).
// import, reindex and pack open the address book with OpenStore, which takes the folder's
// lock, and close it with CloseStore; check and export read the files as they are, opened
// for reading only under a shared lock, and never change them.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tool/book_export.h"
#include "interchange/import_plan.h"
#include "platform/file.h"

namespace zantp::tool {

inline constexpr const char* kLockedMessage = "The address book in this folder is already open.";
inline constexpr const char* kReindexNeeded =
    "The previous run did not end properly (abnormal end), so the indexes cannot be trusted: "
    "run \"zantp-tool reindex\" first.";

// Asked between records of an import, a reindex or a pack: true when the work should stop
// there (an interrupt), and the book be closed as cleanly as what is stored allows.
using StopCheck = std::function<bool()>;

int RunCheck(platform::FileSystem& fs, const std::string& folder, std::ostream& out, std::ostream& err);
// text is the file's contents; name is used in messages only. The file is recognised by its
// content (or taken as options.format says) and mapped, fitted and previewed as options say.
int RunImport(platform::FileSystem& fs, const std::string& folder, std::string_view text, const std::string& name,
              std::ostream& out, std::ostream& err, const StopCheck& stop = {}, const ImportOptions& options = {});
int RunExport(platform::FileSystem& fs, const std::string& folder, ExportFormat format, std::ostream& out,
              std::ostream& err);
// export --vdir: the records as one card file each in vdir (see ExportVdir). makeFolder, when
// given, is called once the book is open to make vdir where it is missing, and returns the
// reason it could not, or "". Exit status 1 also when a file was left alone for not being
// zantp's.
int RunExportVdir(platform::FileSystem& fs, const std::string& folder, const std::string& vdir, std::ostream& out,
                  std::ostream& err, const std::function<std::string()>& makeFolder = {});
// find: the live records whose fields hold every word (see RecordQuery), in the order of
// index (0 "last", 1 "first"), as aligned lines or as export writes them. Exit status 0 when
// a record matched, 1 when none did, 2 on failure, as grep has it.
enum class FindFormat { kLines, kCsv, kVcard };
int RunFind(platform::FileSystem& fs, const std::string& folder, const std::vector<std::string>& words, int index,
            FindFormat format, std::ostream& out, std::ostream& err);
// duplicates: the groups of live records that are probably the same person (see
// FindDuplicates), each with the records' numbers and fields.
int RunDuplicates(platform::FileSystem& fs, const std::string& folder, std::ostream& out, std::ostream& err);
int RunReindex(platform::FileSystem& fs, const std::string& folder, std::ostream& out, std::ostream& err,
               const StopCheck& stop = {});
int RunPack(platform::FileSystem& fs, const std::string& folder, std::ostream& out, std::ostream& err,
            const StopCheck& stop = {});

// sync: the book and the vdir at vdirPath (an absolute path to a folder that exists, unless
// dryRun) brought into step both ways (see SyncWithVdir). Exit status 0 in step, 4 in step
// with conflicts or cards left alone listed, 1 on failure.
int RunSync(platform::FileSystem& fs, const std::string& folder, const std::string& vdirPath, bool dryRun,
            std::ostream& out, std::ostream& err, const StopCheck& stop = {});

}  // namespace zantp::tool
