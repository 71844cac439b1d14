/*
 * Holds the file services to their contract. The Exercise helpers take any FileSystem and run the
 * same steps on the disk and on the in-memory one, so a difference between the two shows up as a
 * failure in one of the two tests that call them. The remaining tests cover what one side has
 * alone, such as permission bits, links and lost pages on the disk, or power cuts in memory.
 * Faults are injected by a FaultFileSystem laid over a MemFileSystem, whose bytes the tests then
 * inspect directly, past the faults.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/file.h"
#include "platform/temp_dir.h"
#include "platform/test_file_systems.h"
#include "platform/whole_file.h"

namespace zantp::platform {
namespace {

// The path must be unused, because the first step expects Open to fail. An ASSERT that fails in
// this or another helper returns from that helper only; the calling test goes on with the next
// one.
void ExerciseFile(FileSystem& fs, const std::string& path) {
  std::unique_ptr<File> f;
  EXPECT_FALSE(fs.Open(path, &f).ok());
  ASSERT_TRUE(fs.Create(path, &f).ok());
  // Writing at 10 in an empty file leaves a gap of ten bytes, so the length is 10 + 3 = 13.
  ASSERT_TRUE(f->Write(10, "abc", 3).ok());
  uint64_t len = 0;
  ASSERT_TRUE(f->Length(&len).ok());
  EXPECT_EQ(len, 13u);
  char buf[8] = {};
  size_t got = 0;
  // Eight bytes are asked for at 11, but only 13 - 11 = 2 are left: a short read at the end is ok,
  // not an error.
  ASSERT_TRUE(f->Read(11, buf, sizeof buf, &got).ok());
  EXPECT_EQ(got, 2u);
  EXPECT_EQ(std::string(buf, 2), "bc");
  // got still holds 2 from the read before, so a call that did not set it at the end of the file
  // would be caught.
  ASSERT_TRUE(f->Read(100, buf, sizeof buf, &got).ok());
  EXPECT_EQ(got, 0u);
  ASSERT_TRUE(f->Truncate(4).ok());
  ASSERT_TRUE(f->Length(&len).ok());
  EXPECT_EQ(len, 4u);
  EXPECT_TRUE(f->Sync().ok());
  EXPECT_TRUE(fs.Exists(path));
  f.reset();
  // The file is 4 bytes long at this point, so a length of 0 afterwards can come only from Create.
  ASSERT_TRUE(fs.Create(path, &f).ok());
  ASSERT_TRUE(f->Length(&len).ok());
  EXPECT_EQ(len, 0u) << "create truncates";
}

// The path must be missing at the start. All holders live in one process, so the locks must
// conflict between holders and not just between processes; POSIX record locks, which belong to the
// process, would not pass.
void ExerciseLock(FileSystem& fs, const std::string& path) {
  std::unique_ptr<FileLock> first, second, third;
  EXPECT_EQ(fs.LockShared(path, &first).code(), FileSystem::kNotFoundCode) << "a shared lock creates nothing";
  EXPECT_FALSE(fs.Exists(path));
  ASSERT_TRUE(fs.Lock(path, &first).ok());
  Status s = fs.Lock(path, &second);
  EXPECT_EQ(s.code(), FileSystem::kLockedCode);
  EXPECT_EQ(fs.LockShared(path, &second).code(), FileSystem::kLockedCode);
  first.reset();
  EXPECT_TRUE(fs.Lock(path, &second).ok()) << "released with its holder";
  second.reset();

  // Readers share; a writer waits for all of them to go.
  ASSERT_TRUE(fs.LockShared(path, &first).ok());
  ASSERT_TRUE(fs.LockShared(path, &second).ok());
  EXPECT_EQ(fs.Lock(path, &third).code(), FileSystem::kLockedCode);
  first.reset();
  // One shared lock is still held here. A lock that was given up whole when the first of its
  // readers left would pass the check above and fail this one.
  EXPECT_EQ(fs.Lock(path, &third).code(), FileSystem::kLockedCode);
  second.reset();
  EXPECT_TRUE(fs.Lock(path, &third).ok());
}

// Reading only: the bytes are there, every change is refused and leaves them alone.
void ExerciseReadOnly(FileSystem& fs, const std::string& path) {
  std::unique_ptr<File> f;
  EXPECT_EQ(fs.OpenReadOnly(path, &f).code(), FileSystem::kNotFoundCode);
  ASSERT_TRUE(fs.Create(path, &f).ok());
  ASSERT_TRUE(f->Write(0, "abc", 3).ok());
  f.reset();
  ASSERT_TRUE(fs.OpenReadOnly(path, &f).ok());
  char buf[3] = {};
  size_t got = 0;
  ASSERT_TRUE(f->Read(0, buf, 3, &got).ok());
  // The string is built from got bytes, so a short read fails the comparison too.
  EXPECT_EQ(std::string(buf, got), "abc");
  EXPECT_FALSE(f->Write(0, "x", 1).ok());
  EXPECT_FALSE(f->Truncate(0).ok());
  // Length must work on a read-only handle, and the 3 shows that the refused Truncate(0) did not
  // cut the file.
  uint64_t len = 0;
  ASSERT_TRUE(f->Length(&len).ok());
  EXPECT_EQ(len, 3u);
}

// A mapping shows the file's bytes and what any handle writes there afterwards, also after
// its own handle is gone; it covers 1 byte up to the file's length, no more.
void ExerciseMap(FileSystem& fs, const std::string& path) {
  std::unique_ptr<File> f;
  ASSERT_TRUE(fs.Create(path, &f).ok());
  std::unique_ptr<FileMapping> m;
  EXPECT_FALSE(f->Map(1, &m).ok()) << "an empty file has nothing to map";
  ASSERT_TRUE(f->Write(0, "hello world", 11).ok());
  // The file has 11 bytes, so 12 is the first length that is too long.
  EXPECT_FALSE(f->Map(12, &m).ok()) << "beyond the end";
  EXPECT_FALSE(f->Map(0, &m).ok());
  // The view is mapped through a second, read-only handle while f keeps writing. That shows both
  // that it outlives its own handle and that it sees writes made through another.
  std::unique_ptr<File> reader;
  ASSERT_TRUE(fs.OpenReadOnly(path, &reader).ok());
  ASSERT_TRUE(reader->Map(5, &m).ok());
  reader.reset();
  ASSERT_EQ(m->size(), 5u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m->data()), 5), "hello");
  ASSERT_TRUE(f->Write(0, "J", 1).ok());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m->data()), 5), "Jello") << "a later write shows at once";
  // This write makes the file 12 bytes long. data() is asked for again after it, since the bytes
  // of a file in memory may have moved; size() must stay at the 5 bytes mapped.
  ASSERT_TRUE(f->Write(11, "!", 1).ok());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m->data()), m->size()), "Jello") << "the view does not grow";
}

// A rename replaces the file in one step, and the lock goes with the file, not the name.
void ExerciseRename(FileSystem& fs, const std::string& folder, const std::string& from, const std::string& to) {
  std::unique_ptr<File> f;
  // The target exists beforehand, so this is a replacement and not a plain move. The old file has
  // 3 bytes and the new one 4, so the length alone tells which of them stands under the name
  // later.
  ASSERT_TRUE(fs.Create(to, &f).ok());
  ASSERT_TRUE(f->Write(0, "old", 3).ok());
  ASSERT_TRUE(fs.Create(from, &f).ok());
  ASSERT_TRUE(f->Write(0, "new!", 4).ok());
  f.reset();
  std::unique_ptr<FileLock> held, other;
  // Lock creates a missing file but must leave an existing one as it is: the 4 bytes are still
  // counted after the rename.
  ASSERT_TRUE(fs.Lock(from, &held).ok());
  ASSERT_TRUE(fs.Rename(from, to).ok());
  EXPECT_FALSE(fs.Exists(from));
  ASSERT_TRUE(fs.OpenReadOnly(to, &f).ok());
  uint64_t len = 0;
  ASSERT_TRUE(f->Length(&len).ok());
  EXPECT_EQ(len, 4u);
  EXPECT_EQ(fs.LockShared(to, &other).code(), FileSystem::kLockedCode) << "the renamed file is still locked";
  held.reset();
  EXPECT_TRUE(fs.LockShared(to, &other).ok());
  EXPECT_TRUE(fs.SyncFolder(folder).ok());
  EXPECT_EQ(fs.Rename(from, to).code(), FileSystem::kNotFoundCode);
  EXPECT_TRUE(fs.Remove(to).ok());
  EXPECT_FALSE(fs.Exists(to));
  EXPECT_EQ(fs.Remove(to).code(), FileSystem::kNotFoundCode);
}

// A listing tells a file written in place (same inode, new size or time) from one replaced
// by a rename (new inode), and names what is not a regular file as such.
void ExerciseListing(FileSystem& fs, const std::string& folder) {
  // With an empty folder the prefix stays empty too; adding the slash regardless would turn a.vcf
  // into /a.vcf, a name in the root folder.
  const std::string prefix = folder.empty() ? "" : folder + "/";
  std::vector<FolderEntry> entries;
  EXPECT_EQ(fs.ListFolder(prefix + "missing", &entries).code(), FileSystem::kNotFoundCode);
  std::unique_ptr<File> f;
  ASSERT_TRUE(fs.Create(prefix + "a.vcf", &f).ok());
  ASSERT_TRUE(f->Write(0, "one", 3).ok());
  // Lists the folder afresh on each call and returns a copy of the entry, so first survives the
  // later listings. ListFolder has to replace what entries held, or the first match would be a
  // stale one. A missing name is recorded as a failure and gives a default entry, so the steps
  // after it still run.
  const auto find = [&](const std::string& name) {
    EXPECT_TRUE(fs.ListFolder(folder, &entries).ok());
    for (const FolderEntry& e : entries)
      if (e.name == name) return e;
    ADD_FAILURE() << name << " not listed";
    return FolderEntry{};
  };
  const FolderEntry first = find("a.vcf");
  EXPECT_TRUE(first.regular);
  EXPECT_EQ(first.size, 3u);
  ASSERT_TRUE(f->Write(0, "two", 3).ok());
  f.reset();
  const FolderEntry written = find("a.vcf");
  EXPECT_EQ(written.inode, first.inode);
  // b.tmp is made while a.vcf still exists, so the two cannot share an inode number. Had a.vcf
  // been removed first, the disk might have given its number to the new file.
  ASSERT_TRUE(fs.Create(prefix + "b.tmp", &f).ok());
  f.reset();
  ASSERT_TRUE(fs.Rename(prefix + "b.tmp", prefix + "a.vcf").ok());
  const FolderEntry replaced = find("a.vcf");
  EXPECT_NE(replaced.inode, first.inode);
  EXPECT_EQ(replaced.size, 0u);
  // entries still holds the listing made by the last find, taken after the rename.
  for (const FolderEntry& e : entries) EXPECT_NE(e.name, "b.tmp");
}

// Each helper gets a name of its own, since most of them start by expecting the file to be
// missing. The listing helper runs in a folder where the others left files, which is why it looks
// entries up by name and does not count them.
TEST(PosixFileSystem, ReadsWritesTruncatesRenamesAndLocks) {
  TempDir dir;
  ExerciseFile(PosixFileSystem(), dir / "f.bin");
  ExerciseLock(PosixFileSystem(), dir / "lock.bin");
  ExerciseReadOnly(PosixFileSystem(), dir / "ro.bin");
  ExerciseRename(PosixFileSystem(), dir.path(), dir / "new.bin", dir / "book.bin");
  ExerciseMap(PosixFileSystem(), dir / "map.bin");
  ExerciseListing(PosixFileSystem(), dir.path());
  double free_bytes = 0;
  EXPECT_TRUE(PosixFileSystem().FreeBytes(dir / "", &free_bytes).ok());
  EXPECT_GT(free_bytes, 0);
}

TEST(MemFileSystem, BehavesLikeThePosixOne) {
  MemFileSystem fs;
  ExerciseFile(fs, "f.bin");
  ExerciseLock(fs, "lock.bin");
  ExerciseReadOnly(fs, "ro.bin");
  ExerciseRename(fs, "", "new.bin", "book.bin");
  ExerciseMap(fs, "map.bin");
  // Nothing creates vdir beforehand: in memory a file can be created under a folder name that was
  // never made.
  ExerciseListing(fs, "vdir");
}

// Cut shorter behind the mapping's back, the file's lost pages read as zeros and the mapping
// says it faulted, where a plain mapping would end the program.
TEST(PosixFileSystem, AMappingOfAFileCutShorterReadsZerosAndSaysSo) {
  TempDir dir;
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  std::unique_ptr<File> f;
  ASSERT_TRUE(PosixFileSystem().Create(dir / "f", &f).ok());
  // Filled with 7, so that a zero read later cannot be a byte of the file. With pages of 4096
  // bytes the file has 12288 and is cut to 2048: offset 2048 lies in the last page still backed by
  // the file, while 2 * 4096 + 5 = 8197 lies in a page that is gone.
  std::vector<uint8_t> bytes(3 * page, 7);
  ASSERT_TRUE(f->Write(0, bytes.data(), bytes.size()).ok());
  std::unique_ptr<FileMapping> m;
  ASSERT_TRUE(f->Map(bytes.size(), &m).ok());
  ASSERT_TRUE(f->Truncate(page / 2).ok());
  // volatile makes each read really happen, and in this order; otherwise a read could be dropped
  // or reused, and the fault would not come between the two calls of Faulted().
  const volatile uint8_t* p = m->data();
  EXPECT_EQ(p[0], 7);
  EXPECT_EQ(p[page / 2], 0) << "after the new end in its last page";
  // This must be checked before the third page is touched, because Faulted() stays true once it
  // has been set.
  EXPECT_FALSE(m->Faulted());
  EXPECT_EQ(p[2 * page + 5], 0);
  EXPECT_TRUE(m->Faulted());
  EXPECT_EQ(p[2 * page + 6], 0) << "the page of zeros stays";
}

// The suffix DeathTest makes GoogleTest run this before the other tests. The signal is raised in a
// child process and belongs to no mapped page, so the handler must not swallow it as a lost page.
TEST(PosixFileSystemDeathTest, ASigbusOutsideEveryMappingStillEndsTheProgram) {
  TempDir dir;
  std::unique_ptr<File> f;
  ASSERT_TRUE(PosixFileSystem().Create(dir / "f", &f).ok());
  ASSERT_TRUE(f->Write(0, "x", 1).ok());
  std::unique_ptr<FileMapping> m;
  ASSERT_TRUE(f->Map(1, &m).ok());  // the handler is in place from here on
  // By the signal itself, or by the handler that was there before (a sanitizer's).
  EXPECT_DEATH(::raise(SIGBUS), "");
}

TEST(MemFileSystem, AMappingOfAFileCutShorterCoversOnlyWhatIsLeft) {
  MemFileSystem fs;
  fs.Bytes("f") = {1, 2, 3, 4};
  std::unique_ptr<File> f;
  ASSERT_TRUE(fs.Open("f", &f).ok());
  std::unique_ptr<FileMapping> m;
  ASSERT_TRUE(f->Map(4, &m).ok());
  // Cuts the file without going through a File. The live mapping must notice by itself: 4 bytes
  // were mapped, 2 are left, so size() gives 2.
  fs.Bytes("f").resize(2);
  EXPECT_EQ(m->size(), 2u);
}

TEST(MemFileSystem, ACopyHasFilesOfItsOwn) {
  MemFileSystem a;
  a.Bytes("f") = {1, 2, 3};
  std::unique_ptr<FileLock> lock;
  ASSERT_TRUE(a.Lock("f", &lock).ok());
  // The lock on a is held to the end of the test, so locking f in b succeeds only if the copy
  // keeps its own locks.
  MemFileSystem b = a;
  b.Bytes("f")[0] = 9;
  EXPECT_EQ(a.Bytes("f")[0], 1);
  std::unique_ptr<FileLock> other;
  EXPECT_TRUE(b.Lock("f", &other).ok()) << "the copy has no locks";
}

TEST(PosixFileSystem, RenameKeepsThePermissionsOfTheFileItReplaces) {
  TempDir dir;
  std::unique_ptr<File> f;
  ASSERT_TRUE(PosixFileSystem().Create(dir / "book", &f).ok());
  ASSERT_EQ(::chmod((dir / "book").c_str(), 0600), 0);
  ASSERT_TRUE(PosixFileSystem().Create(dir / "new", &f).ok());
  // Both modes are set by hand, so the umask plays no part. The new file has the wider 0644, so
  // 0600 after the rename can come only from the file replaced.
  ASSERT_EQ(::chmod((dir / "new").c_str(), 0644), 0);
  ASSERT_TRUE(PosixFileSystem().Rename(dir / "new", dir / "book").ok());
  struct stat st;
  ASSERT_EQ(::stat((dir / "book").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Whatever stands in a file's place that is not a regular file is refused by every call
// that opens, creates or locks, and nothing is written through it.
// A replacement that fails at any of its steps leaves the file as it was.
TEST(WholeFile, AFailedReplacementLeavesTheOldBytes) {
  MemFileSystem mem;
  std::string bytes;
  EXPECT_EQ(ReadWholeFile(mem, "f", &bytes).code(), FileSystem::kNotFoundCode);
  ASSERT_TRUE(ReplaceFile(mem, "f.tmp", "f", "old").ok());
  // Every round lays a new FaultFileSystem over the same mem, so counts and faults do not carry
  // over. The result is read from mem directly, because in the last round every call through fs is
  // set to fail.
  for (int step = 0; step < 3; ++step) {
    FaultFileSystem fs(mem);
    if (step == 0) fs.FailWriteAt(1);
    if (step == 1) fs.FailSyncAt(1);
    if (step == 2) fs.FailAll(true);
    EXPECT_FALSE(ReplaceFile(fs, "f.tmp", "f", "new bytes").ok()) << step;
    ASSERT_TRUE(ReadWholeFile(mem, "f", &bytes).ok());
    EXPECT_EQ(bytes, "old") << step;
  }
  // Whatever the failed rounds left under f.tmp, a replacement without faults must succeed and
  // leave no temporary file.
  ASSERT_TRUE(ReplaceFile(mem, "f.tmp", "f", "new bytes").ok());
  ASSERT_TRUE(ReadWholeFile(mem, "f", &bytes).ok());
  EXPECT_EQ(bytes, "new bytes");
  EXPECT_FALSE(mem.Exists("f.tmp"));
}

TEST(PosixFileSystem, ListsLinksAndFoldersAsNotRegular) {
  TempDir dir;
  std::filesystem::create_directory(dir / "sub");
  // The link points to a regular file, so a listing that followed links would report it as
  // regular.
  std::filesystem::create_symlink("/etc/passwd", dir / "link.vcf");
  std::vector<FolderEntry> entries;
  ASSERT_TRUE(PosixFileSystem().ListFolder(dir.path(), &entries).ok());
  // Two entries also means that the names . and .. are left out.
  ASSERT_EQ(entries.size(), 2u);
  for (const FolderEntry& e : entries) EXPECT_FALSE(e.regular) << e.name;
}

TEST(PosixFileSystem, RefusesLinksFoldersAndPipesInAFilesPlace) {
  TempDir dir;
  {
    // The stream is a temporary and closes at the end of the statement, so the text is in the file
    // before any call tries to reach it through the link.
    std::ofstream(dir / "target") << "keep me";
  }
  ASSERT_EQ(::symlink((dir / "target").c_str(), (dir / "link").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "nowhere").c_str(), (dir / "dangling").c_str()), 0);
  ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0755), 0);
  // Opening a pipe normally waits for its other end, and nobody opens that here: a call that did
  // not refuse it without waiting would hang the test.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
  FileSystem& fs = PosixFileSystem();
  struct Case {
    const char* name;
    int code;
  };
  for (const Case& c : {Case{"link", FileSystem::kLinkCode}, Case{"dangling", FileSystem::kLinkCode},
                        Case{"folder", FileSystem::kNotRegularCode}, Case{"pipe", FileSystem::kNotRegularCode}}) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / c.name;
    std::unique_ptr<File> f;
    std::unique_ptr<FileLock> l;
    // The braces run all five calls, from left to right, before the loop body checks the first
    // Status.
    for (Status s : {fs.Open(path, &f), fs.OpenReadOnly(path, &f), fs.Create(path, &f), fs.Lock(path, &l),
                     fs.LockShared(path, &l)}) {
      EXPECT_FALSE(s.ok());
      EXPECT_EQ(s.code(), c.code) << s.message();
      EXPECT_NE(s.message().find(path), std::string::npos) << s.message();
    }
  }
  // Create would have emptied the target had it followed the link, so the text is read back from
  // the target itself.
  std::ifstream in(dir / "target");
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "keep me");
  EXPECT_FALSE(fs.Exists(dir / "nowhere")) << "a dangling link's target was created";
}

TEST(FaultFileSystem, FailsTheNthWriteAndSyncOnly) {
  MemFileSystem mem;
  FaultFileSystem fs(mem);
  std::unique_ptr<File> f;
  ASSERT_TRUE(fs.Create("x", &f).ok());
  // The second write fails after storing 1 of its 2 bytes. That leaves aa at 0, b at 2, a gap at 3
  // that reads as zero, and cc at 4: six bytes, with the length given explicitly because of the
  // zero among them.
  fs.FailWriteAt(2, 1);
  fs.FailSyncAt(1);
  EXPECT_TRUE(f->Write(0, "aa", 2).ok());
  EXPECT_FALSE(f->Write(2, "bb", 2).ok());
  EXPECT_TRUE(f->Write(4, "cc", 2).ok());
  EXPECT_EQ(std::string(mem.Bytes("x").begin(), mem.Bytes("x").end()), std::string("aab\0cc", 6))
      << "a torn write leaves its first byte";
  EXPECT_FALSE(f->Sync().ok());
  EXPECT_TRUE(f->Sync().ok());
  // Failed calls are counted as well: one of the three writes and one of the two syncs.
  EXPECT_EQ(fs.writes(), 3);
  EXPECT_EQ(fs.syncs(), 2);
}

TEST(MemFileSystem, APowerCutKeepsWhatWasSyncedAndTheNamesOfTheLastFolderSync) {
  MemFileSystem fs;
  fs.Bytes("/d/old") = {1, 2};
  // What is there before tracking starts counts as durable, so 1, 2 is what a power cut brings
  // back for the old file.
  fs.TrackDurability();
  std::unique_ptr<File> old, fresh, other;
  ASSERT_TRUE(fs.Open("/d/old", &old).ok());
  ASSERT_TRUE(old->Write(0, "\x09", 1).ok());
  ASSERT_TRUE(fs.Create("/d/new", &fresh).ok());
  ASSERT_TRUE(fresh->Write(0, "abc", 3).ok());
  ASSERT_TRUE(fresh->Sync().ok());
  // The cut gives a separate file system; fs and its open files carry on, so a second cut can be
  // taken later.
  MemFileSystem cut = fs.AfterPowerCut();
  EXPECT_EQ(cut.Bytes("/d/old"), (std::vector<uint8_t>{1, 2})) << "the write was not synced";
  EXPECT_FALSE(cut.Exists("/d/new")) << "its name was not synced";
  ASSERT_TRUE(fs.SyncFolder("/d").ok());
  // The three changes from here on come after the last syncs, so the second cut must undo them
  // all: the name /e/other, the fourth byte of /d/new and the removal of /d/old.
  ASSERT_TRUE(fs.Create("/e/other", &other).ok());
  ASSERT_TRUE(fresh->Write(3, "d", 1).ok());
  ASSERT_TRUE(fs.Remove("/d/old").ok());
  cut = fs.AfterPowerCut();
  EXPECT_EQ(cut.Bytes("/d/new"), (std::vector<uint8_t>{'a', 'b', 'c'}));
  EXPECT_TRUE(cut.Exists("/d/old")) << "its removal was not synced";
  EXPECT_FALSE(cut.Exists("/e/other")) << "another folder's sync keeps it";
}

TEST(FaultFileSystem, TearsTheNthWriteAndStopsEverythingAfterIt) {
  MemFileSystem mem;
  FaultFileSystem fs(mem);
  std::unique_ptr<File> f;
  ASSERT_TRUE(fs.Create("x", &f).ok());
  // The second write stores 3 of its 5 bytes, giving aabbb. Unlike FailWriteAt, which lets later
  // calls through, this makes the write and the sync that follow fail too, as after a crash.
  fs.TearWriteAt(2, 3);
  EXPECT_TRUE(f->Write(0, "aa", 2).ok());
  EXPECT_FALSE(f->Write(2, "bbbbb", 5).ok());
  EXPECT_FALSE(f->Write(7, "c", 1).ok());
  EXPECT_FALSE(f->Sync().ok());
  EXPECT_EQ(std::string(mem.Bytes("x").begin(), mem.Bytes("x").end()), "aabbb");
  EXPECT_TRUE(fs.stopped());
}

TEST(FaultFileSystem, RefusesMappingsWhenAskedTo) {
  MemFileSystem mem;
  mem.Bytes("x") = {1, 2, 3};
  FaultFileSystem fs(mem);
  std::unique_ptr<File> f;
  ASSERT_TRUE(fs.Open("x", &f).ok());
  std::unique_ptr<FileMapping> m;
  // The switch is set after the file was opened and still takes effect, and turning it off lets
  // the same handle map again.
  fs.FailMaps(true);
  EXPECT_FALSE(f->Map(3, &m).ok());
  fs.FailMaps(false);
  ASSERT_TRUE(f->Map(3, &m).ok());
  EXPECT_EQ(m->data()[2], 3);
}

TEST(PosixFileSystem, OpensForReadingAFileNobodyMayWrite) {
  // The running program's own file can be read, never opened for writing (not even by root:
  // the kernel refuses to write a program that runs).
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::unique_ptr<File> f;
  EXPECT_FALSE(PosixFileSystem().Open(self, &f).ok());
  ASSERT_TRUE(PosixFileSystem().OpenReadOnly(self, &f).ok());
  char magic[4] = {};
  size_t got = 0;
  ASSERT_TRUE(f->Read(0, magic, 4, &got).ok());
  // The literal is split because E is a hexadecimal digit: written in one piece, the escape would
  // take it in as part of the number.
  EXPECT_EQ(std::string(magic, got), "\x7f" "ELF");
  EXPECT_FALSE(f->Write(0, "x", 1).ok());
}

}  // namespace
}  // namespace zantp::platform
