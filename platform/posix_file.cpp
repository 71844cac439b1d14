// FileSystem over the Linux system calls: pread/pwrite, mmap, fstat, ftruncate, fdatasync,
// rename, fsync of a folder, statvfs and flock. Every open passes O_NOFOLLOW (a symbolic link
// gives ELOOP) and O_NONBLOCK (a pipe in a file's place cannot make the open wait), and keeps
// the file only when fstat says it is a regular one.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

#include "platform/file.h"

namespace zantp::platform {
namespace {

static_assert(FileSystem::kLockedCode == EWOULDBLOCK && FileSystem::kNotFoundCode == ENOENT &&
              FileSystem::kLinkCode == ELOOP && FileSystem::kNotRegularCode == EISDIR);

Status ErrnoStatus(const std::string& what, const std::string& path, int err) {
  if (err == ELOOP) return Status::Error(err, "cannot " + what + " " + path + ": it is a symbolic link, which is not followed");
  return Status::Error(err, "cannot " + what + " " + path + ": " + std::strerror(err));
}

// Opens path with flags (never following a link, never waiting) and keeps the descriptor
// only for a regular file; -1 with *status set otherwise.
int OpenRegular(const std::string& path, int flags, const char* what, Status* status) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd < 0) {
    *status = ErrnoStatus(what, path, errno);
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    *status = ErrnoStatus(what, path, errno);
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    *status = Status::Error(FileSystem::kNotRegularCode, "cannot " + std::string(what) + " " + path +
                                                             ": it is not a regular file");
    return -1;
  }
  // Blocking again for the reads and writes that follow (it changes nothing for a regular
  // file on Linux, but says what is meant).
  int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  *status = Status::Ok();
  return fd;
}

// A read of a mapped page that the file no longer holds (cut shorter behind the program's
// back) or that the disk cannot deliver raises SIGBUS, which would end the program. The
// handler puts a page of zeros in that page's place, marks the mapping as faulted and lets
// the read go on; the owner learns it from Faulted() and reports the file as unreadable. A
// SIGBUS anywhere else goes on to whatever handled it before.
struct GuardedRange {
  std::atomic<uintptr_t> begin{0};  // 0: the slot is free
  std::atomic<uintptr_t> end{0};
  std::atomic<bool> faulted{false};
};
constexpr int kGuardedRanges = 64;
GuardedRange g_ranges[kGuardedRanges];
struct sigaction g_previousSigbus;

void OnSigbus(int sig, siginfo_t* info, void* context) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(info->si_addr);
  for (GuardedRange& r : g_ranges) {
    if (at < r.begin.load(std::memory_order_acquire) || at >= r.end.load(std::memory_order_acquire)) continue;
    const uintptr_t pageSize = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    void* page = reinterpret_cast<void*>(at & ~(pageSize - 1));
    if (::mmap(page, pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED) break;
    r.faulted.store(true, std::memory_order_release);
    return;
  }
  if ((g_previousSigbus.sa_flags & SA_SIGINFO) != 0 && g_previousSigbus.sa_sigaction != nullptr) {
    g_previousSigbus.sa_sigaction(sig, info, context);
  } else if (g_previousSigbus.sa_handler != SIG_DFL && g_previousSigbus.sa_handler != SIG_IGN) {
    g_previousSigbus.sa_handler(sig);
  } else if (g_previousSigbus.sa_handler == SIG_DFL) {
    // Ends the program as it would have ended without us.
    ::signal(SIGBUS, SIG_DFL);
    ::raise(SIGBUS);
  }
}

void InstallSigbusGuard() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_sigaction = OnSigbus;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &g_previousSigbus);
  });
}

// The slot guarding [begin, begin + length), or nullptr when all are taken (then a fault
// there ends the program as before).
GuardedRange* Guard(const void* begin, size_t length) {
  InstallSigbusGuard();
  const uintptr_t b = reinterpret_cast<uintptr_t>(begin);
  for (GuardedRange& r : g_ranges) {
    uintptr_t unused = 0;
    if (!r.begin.compare_exchange_strong(unused, UINTPTR_MAX, std::memory_order_acq_rel)) continue;
    r.faulted.store(false, std::memory_order_relaxed);
    r.end.store(b + length, std::memory_order_release);
    r.begin.store(b, std::memory_order_release);
    return &r;
  }
  return nullptr;
}

void Unguard(GuardedRange* r) {
  if (r == nullptr) return;
  r->end.store(0, std::memory_order_release);
  r->begin.store(0, std::memory_order_release);
}

class PosixMapping final : public FileMapping {
 public:
  PosixMapping(void* base, size_t length) : base_(base), length_(length), guard_(Guard(base, length)) {}
  ~PosixMapping() override {
    Unguard(guard_);
    ::munmap(base_, length_);
  }
  const uint8_t* data() const override { return static_cast<const uint8_t*>(base_); }
  size_t size() const override { return length_; }
  bool Faulted() const override { return guard_ != nullptr && guard_->faulted.load(std::memory_order_acquire); }

 private:
  void* base_;
  size_t length_;
  GuardedRange* guard_;
};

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
        return ErrnoStatus("read", path_, errno);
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
        return ErrnoStatus("write", path_, errno);
      }
      if (r == 0) return Status::Error(EIO, "cannot write " + path_ + ": no progress");
      done += static_cast<size_t>(r);
    }
    return Status::Ok();
  }

  Status Length(uint64_t* length) override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return ErrnoStatus("stat", path_, errno);
    *length = static_cast<uint64_t>(st.st_size);
    return Status::Ok();
  }

  Status Truncate(uint64_t length) override {
    while (::ftruncate(fd_, static_cast<off_t>(length)) != 0) {
      if (errno != EINTR) return ErrnoStatus("truncate", path_, errno);
    }
    return Status::Ok();
  }

  Status Sync() override {
    while (::fdatasync(fd_) != 0) {
      if (errno != EINTR) return ErrnoStatus("sync", path_, errno);
    }
    return Status::Ok();
  }

  Status Map(uint64_t length, std::unique_ptr<FileMapping>* mapping) override {
    uint64_t have = 0;
    if (Status s = Length(&have); !s.ok()) return s;
    if (length == 0 || length > have || length > SIZE_MAX)
      return Status::Error(EINVAL, "cannot map " + std::to_string(length) + " bytes of " + path_ + ", which holds " +
                                       std::to_string(have));
    // Shared, so that what this program writes through its handles shows in the view.
    void* base = ::mmap(nullptr, static_cast<size_t>(length), PROT_READ, MAP_SHARED, fd_, 0);
    if (base == MAP_FAILED) return ErrnoStatus("map", path_, errno);
    *mapping = std::make_unique<PosixMapping>(base, static_cast<size_t>(length));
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
    return OpenWith(path, O_RDWR, "open", file);
  }

  Status OpenReadOnly(const std::string& path, std::unique_ptr<File>* file) override {
    return OpenWith(path, O_RDONLY, "open", file);
  }

  Status Create(const std::string& path, std::unique_ptr<File>* file) override {
    return OpenWith(path, O_RDWR | O_CREAT | O_TRUNC, "create", file);
  }

  bool Exists(const std::string& path) override {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
  }

  Status Remove(const std::string& path) override {
    if (::unlink(path.c_str()) != 0) return ErrnoStatus("remove", path, errno);
    return Status::Ok();
  }

  Status Rename(const std::string& from, const std::string& to) override {
    struct stat old;
    if (::lstat(to.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
      // The new file takes the place of the old one with the same owner and permissions
      // (as far as this user may set them): a private book stays private.
      if (::lchown(from.c_str(), old.st_uid, old.st_gid) != 0) {
        // Only root may give a file away; the owner is then this user, as before.
      }
      if (::chmod(from.c_str(), old.st_mode & 07777) != 0) return ErrnoStatus("set the permissions of", from, errno);
    }
    if (::rename(from.c_str(), to.c_str()) != 0) return ErrnoStatus("rename " + from + " to", to, errno);
    return Status::Ok();
  }

  Status SyncFolder(const std::string& folder) override {
    const std::string path = folder.empty() ? "." : folder;
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return ErrnoStatus("open the folder", path, errno);
    int r;
    while ((r = ::fsync(fd)) != 0 && errno == EINTR) {
    }
    Status s = r == 0 ? Status::Ok() : ErrnoStatus("sync the folder", path, errno);
    ::close(fd);
    return s;
  }

  Status FreeBytes(const std::string& folder, double* bytes) override {
    struct statvfs vfs;
    if (::statvfs(folder.c_str(), &vfs) != 0) return ErrnoStatus("statvfs", folder, errno);
    *bytes = static_cast<double>(vfs.f_bavail) * static_cast<double>(vfs.f_frsize);
    return Status::Ok();
  }

  Status CheckFolderWritable(const std::string& folder) override {
    // access() asks with the real user's rights, which are ours: zantp is never set-uid.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return ErrnoStatus("create files in", folder, errno);
    return Status::Ok();
  }

  Status Lock(const std::string& path, std::unique_ptr<FileLock>* lock) override {
    return LockWith(path, O_RDWR | O_CREAT, LOCK_EX, lock);
  }

  Status LockShared(const std::string& path, std::unique_ptr<FileLock>* lock) override {
    return LockWith(path, O_RDONLY, LOCK_SH, lock);
  }

  Status ListFolder(const std::string& folder, std::vector<FolderEntry>* entries) override {
    entries->clear();
    const std::string path = folder.empty() ? "." : folder;
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return ErrnoStatus("open the folder", path, errno);
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
      const int err = errno;
      ::close(fd);
      return ErrnoStatus("read the folder", path, err);
    }
    errno = 0;
    while (const dirent* d = ::readdir(dir)) {
      const std::string name = d->d_name;
      if (name == "." || name == "..") continue;
      FolderEntry e;
      e.name = name;
      struct stat st;
      // A name removed between the listing and the look is simply not there.
      if (::fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      e.regular = S_ISREG(st.st_mode);
      e.size = static_cast<uint64_t>(st.st_size);
      e.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
      e.inode = static_cast<uint64_t>(st.st_ino);
      entries->push_back(std::move(e));
      errno = 0;
    }
    const int err = errno;
    ::closedir(dir);
    if (err != 0) return ErrnoStatus("read the folder", path, err);
    return Status::Ok();
  }

 private:
  static Status OpenWith(const std::string& path, int flags, const char* what, std::unique_ptr<File>* file) {
    Status s;
    int fd = OpenRegular(path, flags, what, &s);
    if (fd < 0) return s;
    *file = std::make_unique<PosixFile>(fd, path);
    return Status::Ok();
  }

  static Status LockWith(const std::string& path, int flags, int operation, std::unique_ptr<FileLock>* lock) {
    Status s;
    int fd = OpenRegular(path, flags, "open", &s);
    if (fd < 0) return s;
    if (::flock(fd, operation | LOCK_NB) != 0) {
      int err = errno;
      ::close(fd);
      if (err == EWOULDBLOCK) return Status::Error(kLockedCode, path + " is locked by another program");
      return ErrnoStatus("lock", path, err);
    }
    *lock = std::make_unique<PosixLock>(fd);
    return Status::Ok();
  }
};

}  // namespace

FileSystem& PosixFileSystem() {
  static class PosixFileSystem fs;
  return fs;
}

}  // namespace zantp::platform
