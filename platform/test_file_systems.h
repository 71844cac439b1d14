// File systems for tests, fuzzing and benchmarks:
//  - MemFileSystem keeps every file in memory (fast, no disk), with locks of its own that
//    belong to the file (as flock's do), so that a renamed file keeps its lock; on request it
//    also keeps what a power cut would leave (each file's bytes as of its last sync, the
//    names of a folder as of its last folder sync);
//  - FaultFileSystem forwards to another file system and can fail the n-th write or the
//    n-th sync (counted across all files it opened), run a test's code at every sync, or
//    stop every change from the n-th on
//    (the files then stay as a kill at that moment leaves them), or refuse every mapping (as
//    a file system that cannot map), and counts the calls it forwards;
//  - ReadOnlyFileSystem refuses to write what a read-only file, folder or mount refuses.
// None is used by the program itself.
#pragma once

#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/file_system_wrapper.h"

namespace zantp::platform {

class MemFileSystem final : public FileSystem {
 public:
  MemFileSystem() = default;
  // A copy holds copies of the files' bytes, without the locks: changing one file system
  // leaves the other as it was.
  MemFileSystem(const MemFileSystem& other) { *this = other; }
  MemFileSystem& operator=(const MemFileSystem& other);

  Status Open(const std::string& path, std::unique_ptr<File>* file) override;
  Status OpenReadOnly(const std::string& path, std::unique_ptr<File>* file) override;
  Status Create(const std::string& path, std::unique_ptr<File>* file) override;
  bool Exists(const std::string& path) override;
  Status Remove(const std::string& path) override;
  Status Rename(const std::string& from, const std::string& to) override;
  Status SyncFolder(const std::string& folder) override;
  Status FreeBytes(const std::string& folder, double* bytes) override;
  Status Lock(const std::string& path, std::unique_ptr<FileLock>* lock) override;
  Status LockShared(const std::string& path, std::unique_ptr<FileLock>* lock) override;
  // The files whose path is folder + "/" + a name without "/"; a folder exists once a file is
  // in it, and "" or "." is the folder of the names without "/". The modification time is a
  // count of the changes to the file's bytes, the inode a number given to each file made.
  Status ListFolder(const std::string& folder, std::vector<FolderEntry>* entries) override;

  // Direct access to a file's bytes (created empty when missing).
  std::vector<uint8_t>& Bytes(const std::string& path);
  void SetFreeBytes(double bytes) { free_bytes_ = bytes; }

  // From now on keeps what a power cut would leave; what there is now counts as durable.
  void TrackDurability();
  // The files as a power cut now would leave them, as a new file system: the names that the
  // last folder sync of each folder saw, each with its bytes as of its file's last sync.
  MemFileSystem AfterPowerCut() const;

  // A file: its bytes and the locks held on it, and its bytes as of its last sync when the
  // file system keeps what a power cut would leave.
  struct Node {
    std::vector<uint8_t> bytes;
    int sharedLocks = 0;
    bool exclusiveLock = false;
    bool durabilityTracked = false;
    std::vector<uint8_t> durable;
    uint64_t inode = 0;
    int64_t changes = 0;  // writes, truncations and direct accesses to bytes
  };

 private:
  Status OpenNode(const std::string& path, bool readOnly, std::unique_ptr<File>* file);
  std::shared_ptr<Node> NewNode() const;
  std::map<std::string, std::shared_ptr<Node>> files_;
  bool tracking_ = false;
  std::map<std::string, std::shared_ptr<Node>> durableFiles_;  // the names a power cut keeps
  double free_bytes_ = 1e12;
  mutable uint64_t nextInode_ = 1;
};

class FaultFileSystem final : public FileSystemWrapper {
 public:
  explicit FaultFileSystem(FileSystem& base) : FileSystemWrapper(base) {}

  Status Create(const std::string& path, std::unique_ptr<File>* file) override;
  Status Remove(const std::string& path) override;
  Status Rename(const std::string& from, const std::string& to) override;
  Status SyncFolder(const std::string& folder) override;

  // Fail the n-th write (1-based, counted from now over every file); 0 disables.
  // A failing write writes nothing when torn_bytes is 0, else only its first torn_bytes.
  void FailWriteAt(long n, size_t torn_bytes = 0) {
    fail_write_at_ = writes_ + n;
    torn_bytes_ = torn_bytes;
    if (n == 0) fail_write_at_ = 0;
  }
  // Fail the n-th sync (1-based, counted from now); 0 disables.
  void FailSyncAt(long n) { fail_sync_at_ = n == 0 ? 0 : syncs_ + n; }
  // The n-th write (1-based, counted from now) writes only its first `bytes` bytes, and from
  // then on nothing changes any more: a kill or a power cut in the middle of that write.
  void TearWriteAt(long n, size_t bytes) {
    tear_write_at_ = writes_ + n;
    torn_bytes_ = bytes;
  }
  // Fail every write, sync, create and rename from now on (a full disk that stays full);
  // false ends it.
  void FailAll(bool on) { fail_all_ = on; }
  // From the n-th change on (a write, truncate, sync, create, remove, rename or folder sync;
  // 1-based, counted from now) nothing changes any more: every change fails and does
  // nothing, as if the program had been killed just before it. atStop, when given, runs
  // once at that change first (a crash test kills its process there). 0 disables.
  void StopAt(long n, std::function<void()> atStop = {}) {
    stop_at_ = n == 0 ? 0 : changes_ + n;
    at_stop_ = std::move(atStop);
  }
  // A device that fails for good from the n-th change on (counted as StopAt counts): every
  // change from then on fails with an input/output error and does nothing. 0 disables.
  void FailChangesFrom(long n) {
    StopAt(n);
    failing_ = n != 0;
  }
  bool stopped() const { return stop_at_ != 0 && changes_ >= stop_at_; }
  // Runs before every file sync from now on, as the sync waits on the disk (a test types
  // a key there, or makes the sync slow); an empty function ends it.
  void OnSync(std::function<void()> wait) { on_sync_ = std::move(wait); }
  // Every File::Map fails from now on (false ends it): the callers must read instead.
  void FailMaps(bool on) { fail_maps_ = on; }
  long changes() const { return changes_; }

  long writes() const { return writes_; }
  long syncs() const { return syncs_; }
  long reads() const { return reads_; }

 protected:
  std::unique_ptr<File> WrapFile(const std::string& path, std::unique_ptr<File> file) override;

 private:
  friend class FaultFile;
  // Counts a change; false when it must not happen (StopAt).
  bool Change();
  // What a change that must not happen returns.
  Status Stopped() const;
  long writes_ = 0, syncs_ = 0, reads_ = 0, changes_ = 0, stop_at_ = 0;
  std::function<void()> at_stop_;
  std::function<void()> on_sync_;
  long fail_write_at_ = 0, fail_sync_at_ = 0, tear_write_at_ = 0;
  size_t torn_bytes_ = 0;
  bool fail_all_ = false;
  bool fail_maps_ = false;
  bool failing_ = false;  // the changes stopped fail as a failing device's do
};

// Forwards to another file system as a read-only one does: opening a file for writing fails
// with code (EROFS, a read-only mount; EACCES, a file of another user) where readOnlyFile
// says so, and where the folder is read-only so do creating, removing and renaming files (and
// the exclusive lock, which opens its file for writing). Reading, opening for reading and
// shared locks work; root, to whom file modes mean nothing, gets read-only books so in tests.
class ReadOnlyFileSystem final : public FileSystemWrapper {
 public:
  explicit ReadOnlyFileSystem(FileSystem& base, int code = EROFS) : FileSystemWrapper(base), code_(code) {}
  std::function<bool(const std::string& path)> readOnlyFile = [](const std::string&) { return true; };
  bool readOnlyFolder = true;

  Status Open(const std::string& path, std::unique_ptr<File>* file) override {
    if (readOnlyFile(path) && target().Exists(path)) return Refuse("open", path);
    return FileSystemWrapper::Open(path, file);
  }
  Status Create(const std::string& path, std::unique_ptr<File>* file) override {
    if (readOnlyFolder || (readOnlyFile(path) && target().Exists(path))) return Refuse("create", path);
    return FileSystemWrapper::Create(path, file);
  }
  Status Remove(const std::string& path) override {
    if (readOnlyFolder) return Refuse("remove", path);
    return FileSystemWrapper::Remove(path);
  }
  Status Rename(const std::string& from, const std::string& to) override {
    if (readOnlyFolder) return Refuse("rename " + from + " to", to);
    return FileSystemWrapper::Rename(from, to);
  }
  Status CheckFolderWritable(const std::string& folder) override {
    if (readOnlyFolder) return Refuse("create files in", folder);
    return FileSystemWrapper::CheckFolderWritable(folder);
  }
  Status Lock(const std::string& path, std::unique_ptr<FileLock>* lock) override {
    if (target().Exists(path) ? readOnlyFile(path) : readOnlyFolder) return Refuse("open", path);
    return FileSystemWrapper::Lock(path, lock);
  }

 private:
  Status Refuse(const std::string& what, const std::string& path) const {
    return Status::Error(code_, "cannot " + what + " " + path + (code_ == EROFS ? ": Read-only file system" : ": Permission denied"));
  }
  int code_;
};

}  // namespace zantp::platform
