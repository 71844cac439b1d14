// In-memory and fault-injecting file systems for tests.
#include "platform/test_file_systems.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zantp::platform {

namespace {

Status NotFound(const std::string& path) {
  return Status::Error(FileSystem::kNotFoundCode, "cannot open " + path + ": No such file or directory");
}

// The bytes of a file in memory, as far as they reach the mapped length.
class MemMapping final : public FileMapping {
 public:
  MemMapping(std::shared_ptr<MemFileSystem::Node> node, size_t length) : node_(std::move(node)), length_(length) {}
  // Asked of the vector each time, because a write that grows the file may move its bytes and
  // leave an older pointer invalid.
  const uint8_t* data() const override { return node_->bytes.data(); }
  // A file cut shorter after mapping shows only what is left: mapped at 100 bytes and then
  // truncated to 40, its size is 40.
  size_t size() const override { return std::min(length_, node_->bytes.size()); }

 private:
  std::shared_ptr<MemFileSystem::Node> node_;
  size_t length_;
};

// An open file holds the node rather than the path, so it goes on reading and writing the same
// bytes after the path is renamed or removed.
class MemFile final : public File {
 public:
  MemFile(std::shared_ptr<MemFileSystem::Node> node, bool readOnly) : node_(std::move(node)), readOnly_(readOnly) {}

  Status Read(uint64_t offset, void* buf, size_t n, size_t* got) override {
    const std::vector<uint8_t>& bytes = node_->bytes;
    *got = 0;
    // Reading at or past the end is no error and yields 0 bytes; the check also keeps the
    // subtraction below from wrapping. In a 10-byte file, 8 bytes asked for at offset 6 give 4.
    if (offset >= bytes.size()) return Status::Ok();
    size_t avail = bytes.size() - static_cast<size_t>(offset);
    *got = n < avail ? n : avail;
    std::memcpy(buf, bytes.data() + offset, *got);
    return Status::Ok();
  }
  Status Write(uint64_t offset, const void* buf, size_t n) override {
    if (readOnly_) return ReadOnly("write");
    std::vector<uint8_t>& bytes = node_->bytes;
    // A write past the end grows the file and leaves zeros in the gap: 4 bytes at offset 12 of a
    // 10-byte file make it 16 long, with bytes 10 and 11 zero.
    if (offset + n > bytes.size()) bytes.resize(static_cast<size_t>(offset + n));
    if (n) std::memcpy(bytes.data() + offset, buf, n);
    ++node_->changes;
    return Status::Ok();
  }
  Status Length(uint64_t* length) override {
    *length = node_->bytes.size();
    return Status::Ok();
  }
  Status Truncate(uint64_t length) override {
    if (readOnly_) return ReadOnly("truncate");
    node_->bytes.resize(static_cast<size_t>(length));
    ++node_->changes;
    return Status::Ok();
  }
  Status Sync() override {
    if (readOnly_) return ReadOnly("sync");
    // Only a sync copies the bytes to durable, so AfterPowerCut does not see later writes until
    // the next one.
    if (node_->durabilityTracked) node_->durable = node_->bytes;
    return Status::Ok();
  }
  Status Map(uint64_t length, std::unique_ptr<FileMapping>* mapping) override {
    if (length == 0 || length > node_->bytes.size())
      return Status::Error(EINVAL, "cannot map " + std::to_string(length) + " of " + std::to_string(node_->bytes.size()) + " bytes");
    *mapping = std::make_unique<MemMapping>(node_, static_cast<size_t>(length));
    return Status::Ok();
  }

 private:
  static Status ReadOnly(const char* what) {
    return Status::Error(EBADF, std::string("cannot ") + what + ": the file is open for reading only");
  }
  std::shared_ptr<MemFileSystem::Node> node_;
  bool readOnly_;
};

// Holds a lock for as long as the object lives. The constructor takes it without asking, so Lock
// and LockShared must look for a conflict first.
class MemLock final : public FileLock {
 public:
  MemLock(std::shared_ptr<MemFileSystem::Node> node, bool shared) : node_(std::move(node)), shared_(shared) {
    if (shared_) ++node_->sharedLocks;
    else node_->exclusiveLock = true;
  }
  ~MemLock() override {
    if (shared_) --node_->sharedLocks;
    else node_->exclusiveLock = false;
  }

 private:
  std::shared_ptr<MemFileSystem::Node> node_;
  bool shared_;
};

Status Locked(const std::string& path) {
  return Status::Error(FileSystem::kLockedCode, path + " is locked by another program");
}

}  // namespace

MemFileSystem& MemFileSystem::operator=(const MemFileSystem& other) {
  // Assigning to itself would otherwise clear the files before they are copied.
  if (this == &other) return *this;
  files_.clear();
  for (const auto& [path, node] : other.files_) {
    auto copy = std::make_shared<Node>();
    copy->bytes = node->bytes;
    copy->inode = node->inode;
    copy->changes = node->changes;
    files_[path] = std::move(copy);
  }
  free_bytes_ = other.free_bytes_;
  nextInode_ = other.nextInode_;
  return *this;
}

Status MemFileSystem::OpenNode(const std::string& path, bool readOnly, std::unique_ptr<File>* file) {
  auto it = files_.find(path);
  if (it == files_.end()) return NotFound(path);
  *file = std::make_unique<MemFile>(it->second, readOnly);
  return Status::Ok();
}

Status MemFileSystem::Open(const std::string& path, std::unique_ptr<File>* file) { return OpenNode(path, false, file); }

Status MemFileSystem::OpenReadOnly(const std::string& path, std::unique_ptr<File>* file) {
  return OpenNode(path, true, file);
}

std::shared_ptr<MemFileSystem::Node> MemFileSystem::NewNode() const {
  auto node = std::make_shared<Node>();
  node->durabilityTracked = tracking_;
  node->inode = nextInode_++;
  return node;
}

Status MemFileSystem::Create(const std::string& path, std::unique_ptr<File>* file) {
  auto& slot = files_[path];
  // An existing file keeps its node, and with it its inode, locks and open files; it is only
  // emptied. The durable bytes stay as they are, so a power cut before the next sync can bring
  // back the old content.
  if (!slot) slot = NewNode();
  slot->bytes.clear();
  ++slot->changes;
  *file = std::make_unique<MemFile>(slot, false);
  return Status::Ok();
}

bool MemFileSystem::Exists(const std::string& path) { return files_.count(path) != 0; }

Status MemFileSystem::Remove(const std::string& path) {
  if (files_.erase(path) == 0) return NotFound(path);
  return Status::Ok();
}

Status MemFileSystem::Rename(const std::string& from, const std::string& to) {
  auto it = files_.find(from);
  if (it == files_.end()) return NotFound(from);
  // Held before the erase, which drops the map's own pointer. Erasing before inserting also lets a
  // rename onto the same name keep the file.
  std::shared_ptr<Node> node = it->second;
  files_.erase(it);
  files_[to] = std::move(node);
  return Status::Ok();
}

namespace {

// The folder that holds path: what comes before its last "/", "" for none.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

}  // namespace

// Replaces the durable names of one folder with the present ones. After a.tmp is renamed to a, a
// power cut still leaves a.tmp until this erases it and adds a. The nodes are shared, not copied,
// so a later file sync still reaches the durable entry.
Status MemFileSystem::SyncFolder(const std::string& folder) {
  if (!tracking_) return Status::Ok();
  const std::string name = folder == "." ? "" : folder;
  for (auto it = durableFiles_.begin(); it != durableFiles_.end();)
    it = FolderOf(it->first) == name ? durableFiles_.erase(it) : std::next(it);
  for (const auto& [path, node] : files_)
    if (FolderOf(path) == name) durableFiles_[path] = node;
  return Status::Ok();
}

Status MemFileSystem::FreeBytes(const std::string&, double* bytes) {
  *bytes = free_bytes_;
  return Status::Ok();
}

Status MemFileSystem::Lock(const std::string& path, std::unique_ptr<FileLock>* lock) {
  auto& slot = files_[path];
  if (!slot) slot = NewNode();
  if (slot->exclusiveLock || slot->sharedLocks > 0) return Locked(path);
  *lock = std::make_unique<MemLock>(slot, false);
  return Status::Ok();
}

Status MemFileSystem::LockShared(const std::string& path, std::unique_ptr<FileLock>* lock) {
  auto it = files_.find(path);
  if (it == files_.end()) return NotFound(path);
  if (it->second->exclusiveLock) return Locked(path);
  *lock = std::make_unique<MemLock>(it->second, true);
  return Status::Ok();
}

std::vector<uint8_t>& MemFileSystem::Bytes(const std::string& path) {
  auto& slot = files_[path];
  if (!slot) slot = NewNode();
  // Counted at once, since writes through the returned reference cannot be seen here; a mere look
  // counts as a change too.
  ++slot->changes;
  return slot->bytes;
}

Status MemFileSystem::ListFolder(const std::string& folder, std::vector<FolderEntry>* entries) {
  entries->clear();
  const std::string prefix = folder.empty() || folder == "." ? "" : folder + "/";
  bool found = prefix.empty();
  for (const auto& [path, node] : files_) {
    if (path.compare(0, prefix.size(), prefix) != 0) continue;
    // A file deeper down proves that the folder exists without being listed: for the folder books,
    // books/old/a sets found, but its remaining name old/a still holds a slash.
    found = true;
    const std::string name = path.substr(prefix.size());
    if (name.empty() || name.find('/') != std::string::npos) continue;
    entries->push_back({name, true, node->bytes.size(), node->changes, node->inode});
  }
  if (!found) return Status::Error(kNotFoundCode, folder + ": no such folder");
  return Status::Ok();
}

void MemFileSystem::TrackDurability() {
  tracking_ = true;
  for (auto& [path, node] : files_) {
    node->durabilityTracked = true;
    node->durable = node->bytes;
  }
  // Copies the names but shares the nodes, so that names and bytes become durable separately, by
  // SyncFolder and by a file's Sync.
  durableFiles_ = files_;
}

// Combines the durable names with each node's durable bytes. A file created after tracking began,
// whose folder was synced but not the file itself, comes back empty. Without TrackDurability the
// result holds no files.
MemFileSystem MemFileSystem::AfterPowerCut() const {
  MemFileSystem cut;
  for (const auto& [path, node] : durableFiles_) {
    auto copy = std::make_shared<Node>();
    copy->bytes = node->durable;
    copy->inode = node->inode;
    copy->changes = node->changes;
    cut.files_[path] = std::move(copy);
  }
  cut.free_bytes_ = free_bytes_;
  cut.nextInode_ = nextInode_;
  return cut;
}

namespace {

}  // namespace

Status FaultFileSystem::Stopped() const {
  return Status::Error(EIO, failing_ ? "injected failure: Input/output error" : "injected stop: the program is gone");
}

// Refused changes are counted too, so the stop lasts. StopAt(3) after 5 changes sets stop_at_ to
// 8: changes 6 and 7 go ahead, the 8th runs at_stop_ and is refused, and the 9th is refused
// without running it again.
bool FaultFileSystem::Change() {
  ++changes_;
  if (stop_at_ == 0 || changes_ < stop_at_) return true;
  if (changes_ == stop_at_ && at_stop_) at_stop_();
  return false;
}

class FaultFile final : public FileWrapper {
 public:
  // The reference gives all files the same counters and settings, so the file system must outlive
  // the files it wraps.
  FaultFile(FaultFileSystem& fs, std::unique_ptr<File> base) : FileWrapper(std::move(base)), fs_(fs) {}

  Status Read(uint64_t offset, void* buf, size_t n, size_t* got) override {
    ++fs_.reads_;
    return FileWrapper::Read(offset, buf, n, got);
  }
  Status Write(uint64_t offset, const void* buf, size_t n) override {
    if (!fs_.Change()) return fs_.Stopped();
    ++fs_.writes_;
    // StopAt(1) makes the very next change the first one refused, so nothing can follow the torn
    // bytes. It also clears at_stop_, so no callback runs then.
    if (fs_.writes_ == fs_.tear_write_at_) {
      if (fs_.torn_bytes_ > 0) target().Write(offset, buf, std::min(fs_.torn_bytes_, n));
      fs_.StopAt(1);
      return fs_.Stopped();
    }
    // The count is at least 1 by now, so a fail_write_at_ of 0 never matches. After 4 writes,
    // FailWriteAt(1, 3) sets it to 5: the next write stores its first 3 bytes and fails, and the
    // one after it succeeds. FailAll stores nothing.
    if (fs_.fail_all_ || fs_.writes_ == fs_.fail_write_at_) {
      size_t torn = fs_.torn_bytes_ < n ? fs_.torn_bytes_ : n;
      if (!fs_.fail_all_ && torn) target().Write(offset, buf, torn);
      return Status::Error(ENOSPC, "injected write failure");
    }
    return FileWrapper::Write(offset, buf, n);
  }
  Status Truncate(uint64_t length) override {
    if (!fs_.Change()) return fs_.Stopped();
    if (fs_.fail_all_) return Status::Error(ENOSPC, "injected truncate failure");
    return FileWrapper::Truncate(length);
  }
  Status Sync() override {
    if (!fs_.Change()) return fs_.Stopped();
    ++fs_.syncs_;
    // Runs before the failure is decided, so a hook that calls FailAll(true) fails this very sync,
    // while FailSyncAt(1) called there means the next one, this one being counted already.
    if (fs_.on_sync_) fs_.on_sync_();
    if (fs_.fail_all_ || fs_.syncs_ == fs_.fail_sync_at_) return Status::Error(EIO, "injected sync failure");
    return FileWrapper::Sync();
  }
  Status Map(uint64_t length, std::unique_ptr<FileMapping>* mapping) override {
    if (fs_.fail_maps_) return Status::Error(ENOTSUP, "injected map failure");
    return FileWrapper::Map(length, mapping);
  }

 private:
  FaultFileSystem& fs_;
};

std::unique_ptr<File> FaultFileSystem::WrapFile(const std::string&, std::unique_ptr<File> file) {
  return std::make_unique<FaultFile>(*this, std::move(file));
}

Status FaultFileSystem::Create(const std::string& path, std::unique_ptr<File>* file) {
  if (!Change()) return Stopped();
  if (fail_all_) return Status::Error(ENOSPC, "injected create failure");
  return FileSystemWrapper::Create(path, file);
}

Status FaultFileSystem::Remove(const std::string& path) {
  // FailAll is not consulted here, so files can still be removed while creating and renaming fail.
  if (!Change()) return Stopped();
  return FileSystemWrapper::Remove(path);
}

Status FaultFileSystem::Rename(const std::string& from, const std::string& to) {
  if (!Change()) return Stopped();
  if (fail_all_) return Status::Error(ENOSPC, "injected rename failure");
  return FileSystemWrapper::Rename(from, to);
}

Status FaultFileSystem::SyncFolder(const std::string& folder) {
  if (!Change()) return Stopped();
  if (fail_all_) return Status::Error(EIO, "injected folder sync failure");
  return FileSystemWrapper::SyncFolder(folder);
}

}  // namespace zantp::platform
