// A folder of its own under /tmp for a test that needs real files, removed with all it
// holds when the test ends. Test code only.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

namespace zantp::platform {

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/zantp-test-XXXXXX";
    if (const char* made = ::mkdtemp(tmpl)) path_ = made;
  }
  ~TempDir() {
    if (!path_.empty()) std::filesystem::remove_all(path_);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace zantp::platform
