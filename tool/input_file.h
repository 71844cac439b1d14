// Reading the file that the user names for an import: only a regular file is read (a
// folder, a device such as /dev/zero or a pipe is refused with a message that says so, never
// read without end or thrown over), following symbolic links, as the user's own path may.
// The file is mapped, not copied: its text stays in the kernel's cache of the file. Standard
// input ("-", which may be a pipe) is read to its end into memory instead.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/file.h"

namespace zantp::tool {

class InputFile {
 public:
  // The file's text (empty for an empty file).
  std::string_view text() const;
  // How messages name it: the path, or "standard input".
  const std::string& name() const { return name_; }
  // True when a part of the text could not be read after all (the file was cut shorter while
  // it was read, or the disk failed): what was read there shows as NUL bytes.
  bool Faulted() const { return mapping_ && mapping_->Faulted(); }

 private:
  friend bool OpenInputFile(const std::string& path, InputFile* file, std::string* why);
  friend bool ReadStandardInput(int fd, InputFile* file, std::string* why);
  std::unique_ptr<platform::FileMapping> mapping_;
  std::string read_;  // what standard input gave
  std::string name_;
};

// The name that stands for standard input on the command line.
inline constexpr const char* kStandardInput = "-";

// Reads fd (standard input) to its end; false with *why when a read fails.
bool ReadStandardInput(int fd, InputFile* file, std::string* why);

// Maps the file (or, for "-", reads standard input); false with *why (a sentence naming the file) when it is not a regular file or
// cannot be read.
bool OpenInputFile(const std::string& path, InputFile* file, std::string* why);

// The whole file into *text, the same way.
bool ReadInputFile(const std::string& path, std::string* text, std::string* why);

}  // namespace zantp::tool
