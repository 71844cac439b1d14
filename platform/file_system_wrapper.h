// Forwarding bases for file systems that sit on top of another one (to count, log or fail
// calls): every call goes to the target unchanged, and a derived class overrides only the
// calls it is about. Each file that the wrapper opens or creates passes through WrapFile,
// where a derived class puts a FileWrapper of its own around it.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/file.h"

namespace zantp::platform {

class FileWrapper : public File {
 public:
  explicit FileWrapper(std::unique_ptr<File> target) : target_(std::move(target)) {}

  Status Read(uint64_t offset, void* buf, size_t n, size_t* got) override { return target_->Read(offset, buf, n, got); }
  Status Write(uint64_t offset, const void* buf, size_t n) override { return target_->Write(offset, buf, n); }
  Status Length(uint64_t* length) override { return target_->Length(length); }
  Status Truncate(uint64_t length) override { return target_->Truncate(length); }
  Status Sync() override { return target_->Sync(); }
  Status Map(uint64_t length, std::unique_ptr<FileMapping>* mapping) override { return target_->Map(length, mapping); }

 protected:
  File& target() { return *target_; }

 private:
  std::unique_ptr<File> target_;
};

class FileSystemWrapper : public FileSystem {
 public:
  explicit FileSystemWrapper(FileSystem& target) : target_(target) {}

  Status Open(const std::string& path, std::unique_ptr<File>* file) override {
    return Wrapped(path, target_.Open(path, file), file);
  }
  Status OpenReadOnly(const std::string& path, std::unique_ptr<File>* file) override {
    return Wrapped(path, target_.OpenReadOnly(path, file), file);
  }
  Status Create(const std::string& path, std::unique_ptr<File>* file) override {
    return Wrapped(path, target_.Create(path, file), file);
  }
  bool Exists(const std::string& path) override { return target_.Exists(path); }
  Status Remove(const std::string& path) override { return target_.Remove(path); }
  Status Rename(const std::string& from, const std::string& to) override { return target_.Rename(from, to); }
  Status SyncFolder(const std::string& folder) override { return target_.SyncFolder(folder); }
  Status FreeBytes(const std::string& folder, double* bytes) override { return target_.FreeBytes(folder, bytes); }
  Status CheckFolderWritable(const std::string& folder) override { return target_.CheckFolderWritable(folder); }
  Status Lock(const std::string& path, std::unique_ptr<FileLock>* lock) override { return target_.Lock(path, lock); }
  Status LockShared(const std::string& path, std::unique_ptr<FileLock>* lock) override {
    return target_.LockShared(path, lock);
  }

  Status ListFolder(const std::string& folder, std::vector<FolderEntry>* entries) override {
    return target_.ListFolder(folder, entries);
  }

  FileSystem& target() const { return target_; }

 protected:
  // The file to hand out for one that the target opened or created at path.
  virtual std::unique_ptr<File> WrapFile(const std::string& path, std::unique_ptr<File> file) {
    (void)path;
    return file;
  }

 private:
  Status Wrapped(const std::string& path, Status s, std::unique_ptr<File>* file) {
    if (s.ok()) *file = WrapFile(path, std::move(*file));
    return s;
  }

  FileSystem& target_;
};

}  // namespace zantp::platform
