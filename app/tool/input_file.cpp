/*
 * Reads a whole file into memory after checking that it is a regular one, and turns each failure
 * it detects into a message that starts with the path.
 */
#include "app/tool/input_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace zantp::tool {

bool ReadInputFile(const std::string& path, std::string* text, std::string* why) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (ec) {
    *why = path + ": cannot be read (" + ec.message() + ")";
    return false;
  }
  // This comes before the open, since opening a pipe can block until something writes to it.
  if (!std::filesystem::is_regular_file(status)) {
    *why = path + ": not a regular file (" +
           (std::filesystem::is_directory(status) ? std::string("a folder") : std::string("a device, pipe or socket")) +
           "); give the CSV file to import";
    return false;
  }
  // Binary mode leaves line ends as they are in the file.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *why = path + ": cannot be read";
    return false;
  }
  text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    *why = path + ": reading it failed";
    return false;
  }
  return true;
}

}  // namespace zantp::tool
