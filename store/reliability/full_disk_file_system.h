// A file system that runs out of space at a chosen write: that write and every later one
// fail with ENOSPC (the first optionally writing a part of its bytes, as a disk filling up
// mid-write does), and so do syncs, creates and truncates that would grow a file. Shrinking
// a file still works, as it frees space. Used to test the store on a disk that fills up in
// the middle of an operation and stays full.
#pragma once

#include <cerrno>
#include <memory>
#include <string>

#include "platform/file.h"

namespace zantp::store::reliability {

class FullDiskFileSystem final : public platform::FileSystem {
 public:
  explicit FullDiskFileSystem(platform::FileSystem& base) : base_(base) {}

  // The disk is full from the n-th write on (1-based, counted from now); 0: never.
  void FullFromWrite(long n, size_t partialBytes = 0) {
    fullFrom_ = n == 0 ? 0 : writes_ + n;
    partialBytes_ = partialBytes;
  }
  // Space is freed: writes work again.
  void FreeSpace() { fullFrom_ = 0; full_ = false; }
  bool full() const { return full_; }
  long writes() const { return writes_; }

  platform::Status Open(const std::string& path, std::unique_ptr<platform::File>* file) override {
    platform::Status s = base_.Open(path, file);
    if (s.ok()) *file = std::make_unique<FullDiskFile>(*this, std::move(*file));
    return s;
  }
  platform::Status Create(const std::string& path, std::unique_ptr<platform::File>* file) override {
    if (full_) return NoSpace("create " + path);
    platform::Status s = base_.Create(path, file);
    if (s.ok()) *file = std::make_unique<FullDiskFile>(*this, std::move(*file));
    return s;
  }
  bool Exists(const std::string& path) override { return base_.Exists(path); }
  platform::Status FreeBytes(const std::string& folder, double* bytes) override {
    if (full_) {
      *bytes = 0;
      return platform::Status::Ok();
    }
    return base_.FreeBytes(folder, bytes);
  }
  platform::Status Lock(const std::string& path, std::unique_ptr<platform::FileLock>* lock) override {
    return base_.Lock(path, lock);
  }

 private:
  static platform::Status NoSpace(const std::string& what) {
    return platform::Status::Error(ENOSPC, what + ": No space left on device");
  }

  class FullDiskFile final : public platform::File {
   public:
    FullDiskFile(FullDiskFileSystem& fs, std::unique_ptr<platform::File> base) : fs_(fs), base_(std::move(base)) {}
    platform::Status Read(uint64_t offset, void* buf, size_t n, size_t* got) override {
      return base_->Read(offset, buf, n, got);
    }
    platform::Status Write(uint64_t offset, const void* buf, size_t n) override {
      ++fs_.writes_;
      if (!fs_.full_ && fs_.fullFrom_ != 0 && fs_.writes_ >= fs_.fullFrom_) {
        fs_.full_ = true;
        size_t part = fs_.partialBytes_ < n ? fs_.partialBytes_ : n;
        if (part) base_->Write(offset, buf, part);
      }
      if (fs_.full_) return NoSpace("write");
      return base_->Write(offset, buf, n);
    }
    platform::Status Length(uint64_t* length) override { return base_->Length(length); }
    platform::Status Truncate(uint64_t length) override {
      uint64_t now = 0;
      if (fs_.full_ && (!base_->Length(&now).ok() || length > now)) return NoSpace("truncate");
      return base_->Truncate(length);
    }
    platform::Status Sync() override {
      if (fs_.full_) return NoSpace("sync");
      return base_->Sync();
    }

   private:
    FullDiskFileSystem& fs_;
    std::unique_ptr<platform::File> base_;
  };

  platform::FileSystem& base_;
  long writes_ = 0;
  long fullFrom_ = 0;
  size_t partialBytes_ = 0;
  bool full_ = false;
};

}  // namespace zantp::store::reliability
