// Record-level access to ZANTP.DTA: whole 272-byte records by RecNo, with a read-ahead
// window so that sequential readers (rebuild, search, report) do not pay one system call
// per record. Writes go straight to the file and keep the window coherent.
#pragma once

#include <memory>
#include <vector>

#include "platform/file.h"
#include "store/record.h"

namespace zantp::store {

class DataFile {
 public:
  explicit DataFile(std::unique_ptr<platform::File> file) : file_(std::move(file)) {}
  platform::File& file() { return *file_; }

 private:
  std::unique_ptr<platform::File> file_;
};

}  // namespace zantp::store
