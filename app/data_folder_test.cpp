/*
 * Lays out a build tree and an install in a temporary folder and checks the folder chosen for
 * each.
 */
#include "app/data_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/temp_dir.h"

namespace zantp::app {
namespace {

TEST(DataFolder, IsBesideTheProgramInTheBuildAndUnderShareWhenInstalled) {
  platform::TempDir dir;
  std::filesystem::create_directories(dir / "build/app");
  std::filesystem::create_directories(dir / "usr/bin");
  std::ofstream(dir / "build/app/ZANTP.SCR") << "x";
  EXPECT_EQ(DataFolder(dir / "build/app"), dir / "build/app");
  // usr/share/zantp is not created here: the path is worked out without looking for it.
  EXPECT_EQ(DataFolder(dir / "usr/bin"), dir / "usr/share/zantp");
  EXPECT_EQ(DataFolder(""), "");
}

}  // namespace
}  // namespace zantp::app
