#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/file.h"
#include "platform/temp_dir.h"
#include "platform/test_file_systems.h"

namespace zantp::platform {
namespace {

void ExerciseFile(FileSystem& fs, const std::string& path) {
  std::unique_ptr<File> f;
  EXPECT_FALSE(fs.Open(path, &f).ok());
  ASSERT_TRUE(fs.Create(path, &f).ok());
  ASSERT_TRUE(f->Write(10, "abc", 3).ok());
  uint64_t len = 0;
  ASSERT_TRUE(f->Length(&len).ok());
  EXPECT_EQ(len, 13u);
  char buf[8] = {};
  size_t got = 0;
  ASSERT_TRUE(f->Read(11, buf, sizeof buf, &got).ok());
  EXPECT_EQ(got, 2u);
  EXPECT_EQ(std::string(buf, 2), "bc");
  ASSERT_TRUE(f->Read(100, buf, sizeof buf, &got).ok());
  EXPECT_EQ(got, 0u);
  ASSERT_TRUE(f->Truncate(4).ok());
  ASSERT_TRUE(f->Length(&len).ok());
  EXPECT_EQ(len, 4u);
  EXPECT_TRUE(f->Sync().ok());
  EXPECT_TRUE(fs.Exists(path));
  f.reset();
  ASSERT_TRUE(fs.Create(path, &f).ok());
  ASSERT_TRUE(f->Length(&len).ok());
  EXPECT_EQ(len, 0u) << "create truncates";
}

void ExerciseLock(FileSystem& fs, const std::string& path) {
  std::unique_ptr<FileLock> first, second;
  ASSERT_TRUE(fs.Lock(path, &first).ok());
  Status s = fs.Lock(path, &second);
  EXPECT_EQ(s.code(), FileSystem::kLockedCode);
  first.reset();
  EXPECT_TRUE(fs.Lock(path, &second).ok()) << "released with its holder";
}

TEST(PosixFileSystem, ReadsWritesTruncatesAndLocks) {
  TempDir dir;
  ExerciseFile(PosixFileSystem(), dir / "f.bin");
  ExerciseLock(PosixFileSystem(), dir / "lock.bin");
  double free_bytes = 0;
  EXPECT_TRUE(PosixFileSystem().FreeBytes(dir / "", &free_bytes).ok());
  EXPECT_GT(free_bytes, 0);
}

TEST(MemFileSystem, BehavesLikeThePosixOne) {
  MemFileSystem fs;
  ExerciseFile(fs, "f.bin");
  ExerciseLock(fs, "lock.bin");
}

TEST(FaultFileSystem, FailsTheNthWriteAndSyncOnly) {
  MemFileSystem mem;
  FaultFileSystem fs(mem);
  std::unique_ptr<File> f;
  ASSERT_TRUE(fs.Create("x", &f).ok());
  fs.FailWriteAt(2, 1);
  fs.FailSyncAt(1);
  EXPECT_TRUE(f->Write(0, "aa", 2).ok());
  EXPECT_FALSE(f->Write(2, "bb", 2).ok());
  EXPECT_TRUE(f->Write(4, "cc", 2).ok());
  EXPECT_EQ(std::string(mem.Bytes("x").begin(), mem.Bytes("x").end()), std::string("aab\0cc", 6))
      << "a torn write leaves its first byte";
  EXPECT_FALSE(f->Sync().ok());
  EXPECT_TRUE(f->Sync().ok());
  EXPECT_EQ(fs.writes(), 3);
  EXPECT_EQ(fs.syncs(), 2);
}

TEST(PosixFileSystem, OpensForReadingAFileNobodyMayWrite) {
  // The running program's own file can be read, never opened for writing (not even by root).
  std::unique_ptr<File> f;
  EXPECT_FALSE(PosixFileSystem().Open("/proc/self/exe", &f).ok());
  ASSERT_TRUE(PosixFileSystem().OpenForReading("/proc/self/exe", &f).ok());
  char magic[4] = {};
  size_t got = 0;
  ASSERT_TRUE(f->Read(0, magic, 4, &got).ok());
  EXPECT_EQ(std::string(magic, got), "\x7f" "ELF");
  EXPECT_FALSE(f->Write(0, "x", 1).ok());
}

}  // namespace
}  // namespace zantp::platform
