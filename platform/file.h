// The file services that the store needs from the operating system: open (for reading and
// writing, or for reading only), create or truncate, positioned read and write, a read-only
// mapping, length, truncate, flush to disk, remove, rename, the sync of a folder, free space,
// and locks (exclusive for a writer, shared for readers). This is the one place where the store meets
// the disk, so tests can put an in-memory, failing or counting file system under it.
//
// Contract: every call returns a Status and never throws or exits. Offsets are 64-bit;
// a positioned read or write needs no seek and does not move any shared position. No call
// follows a symbolic link in the last part of a path, and only regular files are opened,
// created or locked: a link, a folder, a device or a pipe in their place is refused with a
// Status that names the file, so that nothing written through a path can land outside it.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/status.h"

namespace zantp::platform {

// A read-only view of the first bytes of a file, straight from the kernel's cache of the
// file: nothing is copied into the process, and what any handle writes into the mapped
// bytes later shows there at once. The view outlives the File it came from.
//
// The file should not be cut shorter than the view while it lives (the store holds the book's
// lock, which keeps every program of ours from doing so). Where it is, or where the disk
// cannot deliver a page, the bytes of the pages lost read as zeros and Faulted() says so;
// the bytes after the new end in its last page read as zeros without a fault.
class FileMapping {
 public:
  virtual ~FileMapping() = default;
  // The first byte of the view. For a file in memory it moves when the file's length
  // changes, so ask again after every write or truncate of the file.
  virtual const uint8_t* data() const = 0;
  // The bytes that may be read now: the length mapped, or less where the file system can
  // tell that the file has been cut shorter since.
  virtual size_t size() const = 0;
  // True once a read of the view met a page that the file could not deliver: from then on
  // nothing read through it can be trusted.
  virtual bool Faulted() const { return false; }
};

// One open file: readable, and writable unless it was opened for reading only (then every
// write, truncate and sync gives an error).
class File {
 public:
  virtual ~File() = default;
  // Reads up to n bytes at offset; *got is the number read (less than n only at the end
  // of the file). Reading at or beyond the end gives ok with *got == 0.
  virtual Status Read(uint64_t offset, void* buf, size_t n, size_t* got) = 0;
  // Writes all n bytes at offset, extending the file when needed.
  virtual Status Write(uint64_t offset, const void* buf, size_t n) = 0;
  virtual Status Length(uint64_t* length) = 0;
  virtual Status Truncate(uint64_t length) = 0;
  // Makes everything written so far durable (data and the length needed to read it).
  virtual Status Sync() = 0;
  // Maps the first `length` bytes (1 up to the file's length) for reading. A file that
  // cannot be mapped gives an error; the caller then reads it instead.
  virtual Status Map(uint64_t length, std::unique_ptr<FileMapping>* mapping) {
    (void)length;
    (void)mapping;
    return Status::Error(ENOTSUP, "this file cannot be mapped");
  }
};

// A lock on a file for as long as the object lives. It belongs to the file itself, not to
// its name: a file renamed while locked stays locked under its new name.
class FileLock {
 public:
  virtual ~FileLock() = default;
};

// A name in a folder, with what the file system says of it without opening it: enough to
// tell whether a file has been replaced or changed since it was last looked at.
struct FolderEntry {
  std::string name;
  bool regular = false;  // a regular file (not a link, a folder, a device or a pipe)
  uint64_t size = 0;
  int64_t modifiedNs = 0;  // time of the last change of the bytes, in nanoseconds
  uint64_t inode = 0;      // replaced by a rename, kept by a write in place
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens an existing file for reading and writing.
  virtual Status Open(const std::string& path, std::unique_ptr<File>* file) = 0;
  // Opens an existing file for reading only.
  virtual Status OpenReadOnly(const std::string& path, std::unique_ptr<File>* file) = 0;
  // Creates the file, or truncates it when it exists, and opens it for reading and writing.
  // A new file's name is durable only after SyncFolder.
  virtual Status Create(const std::string& path, std::unique_ptr<File>* file) = 0;
  virtual bool Exists(const std::string& path) = 0;
  // Removes the name (of a link: the link, never what it points to); kNotFoundCode when
  // there is none.
  virtual Status Remove(const std::string& path) = 0;
  // Puts the file `from` in the place of `to` in one step: whoever opens `to` finds either
  // the old file or the new one, never a mix. A replaced file passes its permission bits on
  // to the new one. Durable after SyncFolder.
  virtual Status Rename(const std::string& from, const std::string& to) = 0;
  // Makes the names in the folder durable: files created, removed or renamed there.
  virtual Status SyncFolder(const std::string& folder) = 0;
  // Free bytes available to this user on the file system that holds the folder.
  virtual Status FreeBytes(const std::string& folder, double* bytes) = 0;
  // Ok when this user may create, rename and remove files in the folder; else the reason (a
  // read-only mount, a folder of another user). A store that could change its files but not
  // make its journal or its packed copy there is a store that can only be read.
  virtual Status CheckFolderWritable(const std::string& folder) {
    (void)folder;
    return Status::Ok();
  }
  // Takes an exclusive lock on the file (creating it empty when missing) without waiting.
  // A lock that another holder has, shared or exclusive, gives kLockedCode.
  virtual Status Lock(const std::string& path, std::unique_ptr<FileLock>* lock) = 0;
  // Takes a shared lock on an existing file without waiting: any number of shared locks may
  // be held at once, but none beside an exclusive one (kLockedCode). Never creates the
  // file: kNotFoundCode when it is missing.
  virtual Status LockShared(const std::string& path, std::unique_ptr<FileLock>* lock) = 0;

  // The names in folder (without "." and ".."), in no particular order; kNotFoundCode when
  // there is no such folder.
  virtual Status ListFolder(const std::string& folder, std::vector<FolderEntry>* entries) = 0;

  static constexpr int kLockedCode = 11;    // EWOULDBLOCK on Linux
  static constexpr int kNotFoundCode = 2;   // ENOENT
  static constexpr int kLinkCode = 40;      // ELOOP: a symbolic link where a file must be
  static constexpr int kNotRegularCode = 21;  // EISDIR: a folder, device or pipe
};

// The operating system's own files.
FileSystem& PosixFileSystem();

}  // namespace zantp::platform
