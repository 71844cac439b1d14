// The file services that the store needs from the operating system: open, create or
// truncate, positioned read and write, length, truncate, flush to disk, existence, free
// space and an exclusive lock. This is the one place where the store meets the disk, so
// tests can put an in-memory, failing or counting file system under it.
//
// Contract: every call returns a Status and never throws or exits. Offsets are 64-bit;
// a positioned read or write needs no seek and does not move any shared position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/status.h"

namespace zantp::platform {

// One open file, readable and writable.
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
};

// An exclusive hold on a path for as long as the object lives.
class FileLock {
 public:
  virtual ~FileLock() = default;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens an existing file for reading and writing.
  virtual Status Open(const std::string& path, std::unique_ptr<File>* file) = 0;
  // Opens an existing file that the program only reads (the screen file, which may lie in
  // a folder the user cannot write to); its File refuses writes. By default, Open.
  virtual Status OpenForReading(const std::string& path, std::unique_ptr<File>* file) { return Open(path, file); }
  // Creates the file, or truncates it when it exists, and opens it for reading and writing.
  virtual Status Create(const std::string& path, std::unique_ptr<File>* file) = 0;
  virtual bool Exists(const std::string& path) = 0;
  // Free bytes available to this user on the file system that holds the folder.
  virtual Status FreeBytes(const std::string& folder, double* bytes) = 0;
  // Takes an exclusive lock on the path (creating an empty file when missing) without
  // waiting. A lock that another holder has gives a Status with code kLockedCode.
  virtual Status Lock(const std::string& path, std::unique_ptr<FileLock>* lock) = 0;

  static constexpr int kLockedCode = 11;  // EWOULDBLOCK on Linux
};

// The operating system's own files.
FileSystem& PosixFileSystem();

}  // namespace zantp::platform
