/*
 * Derives the program's folder from Linux's /proc/self/exe link.
 */
#include "platform/program_folder.h"

#include <limits.h>
#include <unistd.h>

namespace zantp::platform {

std::string ProgramFolder() {
  char path[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path);
  // readlink cuts a long path silently, so a full buffer counts as failure.
  if (n <= 0 || static_cast<size_t>(n) >= sizeof path) return "";
  std::string exe(path, static_cast<size_t>(n));
  size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : exe.substr(0, slash);
}

}  // namespace zantp::platform
