// FileSystem over the Linux system calls: pread/pwrite, fstat, ftruncate, fdatasync,
// statvfs and flock.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file.h"

namespace zantp::platform {
namespace {

Status ErrnoStatus(const std::string& what, const std::string& path, int err) {
  return Status::Error(err, what + " " + path + ": " + std::strerror(err));
}

class PosixFile final : public File {
 public:
  PosixFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixFile() override { ::close(fd_); }

  Status Read(uint64_t offset, void* buf, size_t n, size_t* got) override {
    size_t done = 0;
    auto* p = static_cast<char*>(buf);
    while (done < n) {
      ssize_t r = ::pread(fd_, p + done, n - done, static_cast<off_t>(offset + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        *got = done;
        return ErrnoStatus("cannot read", path_, errno);
      }
      if (r == 0) break;
      done += static_cast<size_t>(r);
    }
    *got = done;
    return Status::Ok();
  }

  Status Write(uint64_t offset, const void* buf, size_t n) override {
    size_t done = 0;
    auto* p = static_cast<const char*>(buf);
    while (done < n) {
      ssize_t r = ::pwrite(fd_, p + done, n - done, static_cast<off_t>(offset + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        return ErrnoStatus("cannot write", path_, errno);
      }
      if (r == 0) return Status::Error(EIO, "cannot write " + path_ + ": no progress");
      done += static_cast<size_t>(r);
    }
    return Status::Ok();
  }

  Status Length(uint64_t* length) override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return ErrnoStatus("cannot stat", path_, errno);
    *length = static_cast<uint64_t>(st.st_size);
    return Status::Ok();
  }

  Status Truncate(uint64_t length) override {
    while (::ftruncate(fd_, static_cast<off_t>(length)) != 0) {
      if (errno != EINTR) return ErrnoStatus("cannot truncate", path_, errno);
    }
    return Status::Ok();
  }

  Status Sync() override {
    while (::fdatasync(fd_) != 0) {
      if (errno != EINTR) return ErrnoStatus("cannot sync", path_, errno);
    }
    return Status::Ok();
  }

 private:
  int fd_;
  std::string path_;
};

class PosixLock final : public FileLock {
 public:
  explicit PosixLock(int fd) : fd_(fd) {}
  ~PosixLock() override {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
  }

 private:
  int fd_;
};

class PosixFileSystem final : public FileSystem {
 public:
  Status Open(const std::string& path, std::unique_ptr<File>* file) override {
    return OpenWith(path, O_RDWR, file);
  }

  Status OpenForReading(const std::string& path, std::unique_ptr<File>* file) override {
    return OpenWith(path, O_RDONLY, file);
  }

  Status Create(const std::string& path, std::unique_ptr<File>* file) override {
    return OpenWith(path, O_RDWR | O_CREAT | O_TRUNC, file);
  }

  bool Exists(const std::string& path) override { return ::access(path.c_str(), F_OK) == 0; }

  Status FreeBytes(const std::string& folder, double* bytes) override {
    struct statvfs vfs;
    if (::statvfs(folder.c_str(), &vfs) != 0) return ErrnoStatus("cannot statvfs", folder, errno);
    *bytes = static_cast<double>(vfs.f_bavail) * static_cast<double>(vfs.f_frsize);
    return Status::Ok();
  }

  Status Lock(const std::string& path, std::unique_ptr<FileLock>* lock) override {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return ErrnoStatus("cannot open", path, errno);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      int err = errno;
      ::close(fd);
      if (err == EWOULDBLOCK) return Status::Error(kLockedCode, path + " is locked by another program");
      return ErrnoStatus("cannot lock", path, err);
    }
    *lock = std::make_unique<PosixLock>(fd);
    return Status::Ok();
  }

 private:
  static Status OpenWith(const std::string& path, int flags, std::unique_ptr<File>* file) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0) return ErrnoStatus("cannot open", path, errno);
    *file = std::make_unique<PosixFile>(fd, path);
    return Status::Ok();
  }
};

}  // namespace

FileSystem& PosixFileSystem() {
  static class PosixFileSystem fs;
  return fs;
}

}  // namespace zantp::platform
