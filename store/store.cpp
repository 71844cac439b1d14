// The store context: construction, paths and error recording.
#include "store/store.h"

#include "store/internal/data_file.h"
#include "store/internal/index_file_state.h"
#include "store/internal/journal.h"
#include "store/internal/page_cache.h"

namespace zantp::store {

Store::Store(platform::FileSystem& fs, std::string folder, StoreUi& ui)
    : fs_(fs), folder_(std::move(folder)), ui_(ui), pageCache_(std::make_unique<PageCache>()) {
  // The array's pointers start out null, so each index gets its state object here.
  for (auto& state : index_) state = std::make_unique<IndexFileState>();
}

// Defined here, where the headers above are included, because store.h only forward-declares the
// classes its unique_ptr members must delete.
Store::~Store() = default;

// Resets the index table and the current index and record in memory; no file is touched, and the
// counts and IndexesValid keep their values.
void Store::InitStore() {
  static const char* const kFileNames[kIndexCount] = {"I1ZANTP.INX", "I2ZANTP.INX"};
  static const char* const kNames[kIndexCount] = {"last", "first"};
  for (int i = 0; i < kIndexCount; ++i) {
    IndexDef& d = Indexes[i];
    d.fileName = kFileNames[i];
    d.name = kNames[i];
    d.root = 0;
    // Slot -1 on page 0 stands on no entry.
    d.position = IndexPosition{-1, 0};
    d.maxKeys = static_cast<int16_t>(kIndexShapes[i].maxKeys);
    d.lastPage = 0;
    d.entrySize = static_cast<int16_t>(kIndexShapes[i].entrySize);
  }
  CurrentIndex = 0;
  CurrentRecNo = 0;
}

// An empty folder must add no slash: "/ZANTP.DTA" would name a file in the root directory.
std::string BookFilePath(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

StoreStatus LockBook(platform::FileSystem& fs, const std::string& folder, bool shared,
                     std::unique_ptr<platform::FileLock>* lock, std::string* why) {
  const std::string path = BookFilePath(folder, kDataFileName);
  platform::Status s = shared ? fs.LockShared(path, lock) : fs.Lock(path, lock);
  if (s.ok()) return kStatusOk;
  // A failed call leaves the caller's pointer empty, whatever it held before.
  lock->reset();
  if (s.code() == platform::FileSystem::kLockedCode) {
    *why = "The address book in this folder is already open.";
    return kStatusLocked;
  }
  // Only a reader gets this answer; for a writer the same code falls through to kStatusIoError
  // with the system's message.
  if (shared && s.code() == platform::FileSystem::kNotFoundCode) {
    *why = "There is no address book in " + (folder.empty() ? std::string("this folder") : folder) + " (no " +
           kDataFileName + ").";
    return kStatusNoBook;
  }
  *why = s.message();
  return kStatusIoError;
}

std::string Store::Path(const std::string& name) const { return BookFilePath(folder_, name); }

StoreStatus Store::Fail(std::string what) {
  LastError = std::move(what);
  IndexesValid = 0;
  return kStatusIoError;
}

}  // namespace zantp::store
