/*
 * Chooses between the two layouts by probing the disk for the screen file.
 */
#include "app/data_folder.h"

#include <filesystem>
#include <system_error>

namespace zantp::app {

std::string DataFolder(const std::string& programFolder) {
  if (programFolder.empty()) return "";
  namespace fs = std::filesystem;
  const fs::path program(programFolder);
  std::error_code error;
  // With an error_code a failed probe yields false instead of an exception.
  if (fs::is_regular_file(program / "ZANTP.SCR", error)) return programFolder;
  return (program / ZANTP_DATA_FROM_BIN).lexically_normal().string();
}

}  // namespace zantp::app
