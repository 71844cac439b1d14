/*
 * Gives an import its text through one InputFile, whichever way the bytes arrive: a regular file
 * is mapped, and "-" is read into memory. OpenInputFile chooses between the two, and text() then
 * returns a view of whichever holds the bytes, valid only as long as the InputFile lives.
 * ReadInputFile opens the same way, then copies the text out into a string.
 */
#include "tool/input_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace zantp::tool {

std::string_view InputFile::text() const {
  if (!mapping_) return read_;
  return std::string_view(reinterpret_cast<const char*>(mapping_->data()), mapping_->size());
}

bool ReadStandardInput(int fd, InputFile* file, std::string* why) {
  file->name_ = "standard input";
  file->read_.clear();
  char buffer[65536];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      file->read_.append(buffer, static_cast<size_t>(n));
    } else if (n == 0) {
      return true;
    } else if (errno != EINTR) {
      *why = "standard input cannot be read (" + std::string(std::strerror(errno)) + ")";
      return false;
    }
  }
}

bool OpenInputFile(const std::string& path, InputFile* file, std::string* why) {
  if (path == kStandardInput) return ReadStandardInput(STDIN_FILENO, file, why);
  file->name_ = path;
  std::error_code ec;
  // status() follows links, so a link to a folder is refused as a folder.
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (ec) {
    *why = path + ": cannot be read (" + ec.message() + ")";
    return false;
  }
  if (!std::filesystem::is_regular_file(status)) {
    *why = path + ": not a regular file (" +
           (std::filesystem::is_directory(status) ? std::string("a folder") : std::string("a device, pipe or socket")) +
           "); give the file to import";
    return false;
  }
  // The file layer follows no link: it is given the file the path leads to.
  const std::string target = std::filesystem::canonical(path, ec).string();
  std::unique_ptr<platform::File> opened;
  platform::Status s = ec ? platform::Status::Error(ec.value(), ec.message())
                          : platform::PosixFileSystem().OpenReadOnly(target, &opened);
  uint64_t length = 0;
  if (s.ok()) s = opened->Length(&length);
  // An empty file is not mapped, since mmap refuses a length of zero; mapping_ stays null and
  // text() falls back to read_.
  if (s.ok() && length > 0) s = opened->Map(length, &file->mapping_);
  if (!s.ok()) {
    *why = path + ": cannot be read (" + s.message() + ")";
    return false;
  }
  return true;
}

bool ReadInputFile(const std::string& path, std::string* text, std::string* why) {
  InputFile file;
  if (!OpenInputFile(path, &file, why)) return false;
  text->assign(file.text());
  // Asked only after the copy, because the copy is what reads the mapped pages. On failure *text
  // already holds what was copied.
  if (file.Faulted()) {
    *why = path + ": reading it failed";
    return false;
  }
  return true;
}

}  // namespace zantp::tool
