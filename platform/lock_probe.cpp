// Tries to take the file layer's lock on a path, as a second program would: exits 0 when
// it got the lock, 1 when another holder has it, 2 on any other failure.
#include <cstdio>

#include "platform/file.h"

int main(int argc, char** argv) {
  using zantp::platform::FileSystem;
  if (argc != 2) return 2;
  std::unique_ptr<zantp::platform::FileLock> lock;
  zantp::platform::Status s = zantp::platform::PosixFileSystem().Lock(argv[1], &lock);
  if (s.ok()) return 0;
  std::fprintf(stderr, "%s\n", s.message().c_str());
  return s.code() == FileSystem::kLockedCode ? 1 : 2;
}
