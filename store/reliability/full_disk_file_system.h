// A file system that runs out of space at a chosen write: that write and every later one
// fail with ENOSPC (the first optionally writing a part of its bytes, as a disk filling up
// mid-write does), and so do syncs, creates, renames and truncates that would grow a file.
// Shrinking a file and removing one still work, as they free space. Used to test the store
// on a disk that fills up in the middle of an operation and stays full.
#pragma once

#include <cerrno>
#include <memory>
#include <string>

#include "platform/file_system_wrapper.h"

namespace zantp::store::reliability {

class FullDiskFileSystem final : public platform::FileSystemWrapper {
 public:
  explicit FullDiskFileSystem(platform::FileSystem& base) : FileSystemWrapper(base) {}

  // The disk is full from the n-th write on (1-based, counted from now); 0: never.
  void FullFromWrite(long n, size_t partialBytes = 0) {
    fullFrom_ = n == 0 ? 0 : writes_ + n;
    partialBytes_ = partialBytes;
  }
  // Space is freed: writes work again.
  void FreeSpace() { fullFrom_ = 0; full_ = false; }
  bool full() const { return full_; }
  long writes() const { return writes_; }

  platform::Status Create(const std::string& path, std::unique_ptr<platform::File>* file) override {
    if (full_) return NoSpace("create " + path);
    return FileSystemWrapper::Create(path, file);
  }
  platform::Status Rename(const std::string& from, const std::string& to) override {
    if (full_) return NoSpace("rename " + from);
    return FileSystemWrapper::Rename(from, to);
  }
  platform::Status SyncFolder(const std::string& folder) override {
    if (full_) return NoSpace("sync " + folder);
    return FileSystemWrapper::SyncFolder(folder);
  }
  platform::Status FreeBytes(const std::string& folder, double* bytes) override {
    if (full_) {
      *bytes = 0;
      return platform::Status::Ok();
    }
    return FileSystemWrapper::FreeBytes(folder, bytes);
  }

 protected:
  std::unique_ptr<platform::File> WrapFile(const std::string&, std::unique_ptr<platform::File> file) override {
    return std::make_unique<FullDiskFile>(*this, std::move(file));
  }

 private:
  static platform::Status NoSpace(const std::string& what) {
    return platform::Status::Error(ENOSPC, what + ": No space left on device");
  }

  class FullDiskFile final : public platform::FileWrapper {
   public:
    FullDiskFile(FullDiskFileSystem& fs, std::unique_ptr<platform::File> base) : FileWrapper(std::move(base)), fs_(fs) {}
    platform::Status Write(uint64_t offset, const void* buf, size_t n) override {
      ++fs_.writes_;
      if (!fs_.full_ && fs_.fullFrom_ != 0 && fs_.writes_ >= fs_.fullFrom_) {
        fs_.full_ = true;
        size_t part = fs_.partialBytes_ < n ? fs_.partialBytes_ : n;
        if (part) target().Write(offset, buf, part);
      }
      if (fs_.full_) return NoSpace("write");
      return FileWrapper::Write(offset, buf, n);
    }
    platform::Status Truncate(uint64_t length) override {
      uint64_t now = 0;
      if (fs_.full_ && (!target().Length(&now).ok() || length > now)) return NoSpace("truncate");
      return FileWrapper::Truncate(length);
    }
    platform::Status Sync() override {
      if (fs_.full_) return NoSpace("sync");
      return FileWrapper::Sync();
    }

   private:
    FullDiskFileSystem& fs_;
  };

  long writes_ = 0;
  long fullFrom_ = 0;
  size_t partialBytes_ = 0;
  bool full_ = false;
};

}  // namespace zantp::store::reliability
