// In-memory and fault-injecting file systems for tests.
#include "platform/test_file_systems.h"

#include <cerrno>
#include <cstring>

namespace zantp::platform {

namespace {

class MemFile final : public File {
 public:
  explicit MemFile(std::shared_ptr<std::vector<uint8_t>> bytes) : bytes_(std::move(bytes)) {}

  Status Read(uint64_t offset, void* buf, size_t n, size_t* got) override {
    *got = 0;
    if (offset >= bytes_->size()) return Status::Ok();
    size_t avail = bytes_->size() - static_cast<size_t>(offset);
    *got = n < avail ? n : avail;
    std::memcpy(buf, bytes_->data() + offset, *got);
    return Status::Ok();
  }
  Status Write(uint64_t offset, const void* buf, size_t n) override {
    if (offset + n > bytes_->size()) bytes_->resize(static_cast<size_t>(offset + n));
    if (n) std::memcpy(bytes_->data() + offset, buf, n);
    return Status::Ok();
  }
  Status Length(uint64_t* length) override {
    *length = bytes_->size();
    return Status::Ok();
  }
  Status Truncate(uint64_t length) override {
    bytes_->resize(static_cast<size_t>(length));
    return Status::Ok();
  }
  Status Sync() override { return Status::Ok(); }

 private:
  std::shared_ptr<std::vector<uint8_t>> bytes_;
};

}  // namespace

class MemLock final : public FileLock {
 public:
  MemLock(MemFileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}
  ~MemLock() override { fs_.locked_.erase(path_); }

 private:
  MemFileSystem& fs_;
  std::string path_;
};

Status MemFileSystem::Open(const std::string& path, std::unique_ptr<File>* file) {
  auto it = files_.find(path);
  if (it == files_.end()) return Status::Error(ENOENT, "cannot open " + path + ": No such file");
  *file = std::make_unique<MemFile>(it->second);
  return Status::Ok();
}

Status MemFileSystem::Create(const std::string& path, std::unique_ptr<File>* file) {
  auto& slot = files_[path];
  if (!slot) slot = std::make_shared<std::vector<uint8_t>>();
  slot->clear();
  *file = std::make_unique<MemFile>(slot);
  return Status::Ok();
}

bool MemFileSystem::Exists(const std::string& path) { return files_.count(path) != 0; }

Status MemFileSystem::FreeBytes(const std::string&, double* bytes) {
  *bytes = free_bytes_;
  return Status::Ok();
}

Status MemFileSystem::Lock(const std::string& path, std::unique_ptr<FileLock>* lock) {
  if (locked_.count(path)) return Status::Error(kLockedCode, path + " is locked by another program");
  if (!files_.count(path)) files_[path] = std::make_shared<std::vector<uint8_t>>();
  locked_.insert(path);
  *lock = std::make_unique<MemLock>(*this, path);
  return Status::Ok();
}

std::vector<uint8_t>& MemFileSystem::Bytes(const std::string& path) {
  auto& slot = files_[path];
  if (!slot) slot = std::make_shared<std::vector<uint8_t>>();
  return *slot;
}

void MemFileSystem::Remove(const std::string& path) { files_.erase(path); }

class FaultFile final : public File {
 public:
  FaultFile(FaultFileSystem& fs, std::unique_ptr<File> base) : fs_(fs), base_(std::move(base)) {}

  Status Read(uint64_t offset, void* buf, size_t n, size_t* got) override {
    ++fs_.reads_;
    return base_->Read(offset, buf, n, got);
  }
  Status Write(uint64_t offset, const void* buf, size_t n) override {
    ++fs_.writes_;
    if (fs_.fail_all_ || fs_.writes_ == fs_.fail_write_at_) {
      size_t torn = fs_.torn_bytes_ < n ? fs_.torn_bytes_ : n;
      if (!fs_.fail_all_ && torn) base_->Write(offset, buf, torn);
      return Status::Error(ENOSPC, "injected write failure");
    }
    return base_->Write(offset, buf, n);
  }
  Status Length(uint64_t* length) override { return base_->Length(length); }
  Status Truncate(uint64_t length) override {
    if (fs_.fail_all_) return Status::Error(ENOSPC, "injected truncate failure");
    return base_->Truncate(length);
  }
  Status Sync() override {
    ++fs_.syncs_;
    if (fs_.fail_all_ || fs_.syncs_ == fs_.fail_sync_at_) return Status::Error(EIO, "injected sync failure");
    return base_->Sync();
  }

 private:
  FaultFileSystem& fs_;
  std::unique_ptr<File> base_;
};

Status FaultFileSystem::Wrap(Status s, std::unique_ptr<File>* file) {
  if (s.ok()) *file = std::make_unique<FaultFile>(*this, std::move(*file));
  return s;
}

Status FaultFileSystem::Open(const std::string& path, std::unique_ptr<File>* file) {
  return Wrap(base_.Open(path, file), file);
}

Status FaultFileSystem::Create(const std::string& path, std::unique_ptr<File>* file) {
  if (fail_all_) return Status::Error(ENOSPC, "injected create failure");
  return Wrap(base_.Create(path, file), file);
}

}  // namespace zantp::platform
