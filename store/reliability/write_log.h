// A file system that passes everything through and notes every write, in order: the file's
// name (without its folder), the offset and the length. The reliability tests find the
// writes of a clean run with it, to fail or tear exactly those in the runs that follow.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/file_system_wrapper.h"

namespace zantp::store::reliability {

class WriteLog final : public platform::FileSystemWrapper {
 public:
  struct Write {
    std::string file;
    uint64_t offset;
    size_t bytes;
  };
  explicit WriteLog(platform::FileSystem& base) : FileSystemWrapper(base) {}
  std::vector<Write> writes;  // write n at writes[n - 1]

 protected:
  std::unique_ptr<platform::File> WrapFile(const std::string& path, std::unique_ptr<platform::File> file) override {
    return std::make_unique<LoggedFile>(*this, path.substr(path.rfind('/') + 1), std::move(file));
  }

 private:
  class LoggedFile final : public platform::FileWrapper {
   public:
    LoggedFile(WriteLog& log, std::string name, std::unique_ptr<platform::File> base)
        : FileWrapper(std::move(base)), log_(log), name_(std::move(name)) {}
    platform::Status Write(uint64_t offset, const void* buf, size_t n) override {
      log_.writes.push_back({name_, offset, n});
      return FileWrapper::Write(offset, buf, n);
    }

   private:
    WriteLog& log_;
    std::string name_;
  };
};

}  // namespace zantp::store::reliability
