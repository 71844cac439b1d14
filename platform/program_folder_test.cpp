/*
 * Checks ProgramFolder against the test's own executable, which must lie in the returned folder
 * under the name platform_program_folder_test.
 */
#include "platform/program_folder.h"

#include <gtest/gtest.h>

#include "platform/file.h"

namespace zantp::platform {
namespace {

TEST(ProgramFolder, IsTheFolderOfTheRunningExecutable) {
  std::string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(folder.back(), '/');
  EXPECT_TRUE(PosixFileSystem().Exists(folder + "/platform_program_folder_test"));
}

}  // namespace
}  // namespace zantp::platform
