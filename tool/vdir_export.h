// export --vdir: the live records as one vCard file each in a folder, the layout that khard and
// vdirsyncer read (a "vdir"), each file named by its card's UID ("<uid>.vcf").
//
// What it keeps true: a file is replaced or removed only when its bytes are those that zantp
// wrote there. The folder's `.zantp-vdir` lists each file zantp wrote with the CRC-32 of its
// bytes; a card whose file holds other bytes (edited in khard, or a file of someone else's
// that happens to have the name) is left as it is and named, and so is a file of a record no
// longer in the book once it has been changed. A file of a record no longer in the book that
// is as zantp wrote it is removed. Every file is written to `.zantp-vdir.tmp`, synced and
// renamed into its place, so a reader sees the old card or the new one, never a part; the
// folder is synced before the list is, and the list is written the same way, last. An
// export holds the lock of `.zantp-vdir.lock` while it writes, so a second one into the
// same folder is refused rather than sharing the temporary file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file.h"
#include "store/store.h"

namespace zantp::tool {

inline constexpr const char* kVdirListName = ".zantp-vdir";
inline constexpr const char* kVdirTempName = ".zantp-vdir.tmp";
inline constexpr const char* kVdirLockName = ".zantp-vdir.lock";

struct VdirResult {
  store::StoreStatus status = store::kStatusOk;  // of the walk, as ForEachLiveRecord
  long written = 0;    // cards written anew (new or changed records)
  long unchanged = 0;  // cards whose file already held them
  long removed = 0;    // files of records no longer in the book
  long altered = 0;    // cards of records with control characters (see RecordToVcard)
  std::vector<std::string> kept;  // files left alone because their bytes are not zantp's
  std::string failure;            // the first file operation that failed, with its cause; empty when none did
};

// Writes the live records of store into folder (which exists) as described above.
VdirResult ExportVdir(store::Store& store, platform::FileSystem& fs, const std::string& folder);

}  // namespace zantp::tool
