// The page cache under the page operations: lookups, eviction at the bound, write-through
// of new pages, the flush order, release, and the dropping of a recreated file's pages.
#include "store/internal/page_cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "store/index_test_helpers.h"

namespace zantp::store {
namespace {

using platform::File;
using platform::FileLock;
using platform::FileSystem;
using platform::MemFileSystem;
using platform::Status;
using testing::FileName;
using testing::InsertRawKey;
using testing::InsertText;
using testing::KeyBytes;
using testing::RecordingUi;
using testing::StartEmptyIndex;
using testing::WalkLeaves;

// Forwards to a MemFileSystem and notes every page write as (file, page).
class WriteLog final : public platform::FileSystemWrapper {
 public:
  struct Write {
    std::string path;
    uint64_t page;
    bool operator==(const Write&) const = default;
  };
  WriteLog() : FileSystemWrapper(mem) {}
  MemFileSystem mem;
  std::vector<Write> writes;

 protected:
  std::unique_ptr<File> WrapFile(const std::string& path, std::unique_ptr<File> file) override {
    return std::make_unique<LoggedFile>(*this, path, std::move(file));
  }

 private:
  class LoggedFile final : public platform::FileWrapper {
   public:
    LoggedFile(WriteLog& log, std::string path, std::unique_ptr<File> base)
        : FileWrapper(std::move(base)), log_(log), path_(std::move(path)) {}
    Status Write(uint64_t offset, const void* buf, size_t n) override {
      for (uint64_t page = offset / kPageSize; page * kPageSize < offset + n; ++page) log_.writes.push_back({path_, page});
      return FileWrapper::Write(offset, buf, n);
    }

   private:
    WriteLog& log_;
    std::string path_;
  };
};

class PageCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s.InitStore();
    StartEmptyIndex(s, 0);
    StartEmptyIndex(s, 1);
  }
  void AssertSound() { ASSERT_TRUE(s.pageCache().CheckInvariants()); }

  WriteLog fs;
  RecordingUi ui;
  Store s{fs, "book", ui};
};

// The same random inserts and deletions, with a given cache bound; the index files after
// the final flush.
std::pair<std::vector<uint8_t>, std::vector<uint8_t>> BuildBook(size_t bound, bool checkEachStep) {
  MemFileSystem fs;
  RecordingUi ui;
  Store s(fs, "book", ui);
  s.InitStore();
  EXPECT_EQ(s.SetPageCacheBound(bound), kStatusOk);
  StartEmptyIndex(s, 0);
  StartEmptyIndex(s, 1);
  std::mt19937 rng(77);
  for (RecNo r = 0; r < 3000; ++r) {
    for (int index : {0, 1}) {
      std::string text(1 + rng() % 9, 'A');
      for (char& ch : text) ch = static_cast<char>('A' + rng() % 6);
      IndexPosition pos = InsertRawKey(s, index, KeyBytes(index, text), r);
      if (rng() % 7 == 0) {
        EXPECT_EQ(s.MarkEntryDeleted(index, pos), kStatusOk);
      }
      EXPECT_LE(s.pageCache().size(), bound);
      if (checkEachStep) {
        EXPECT_TRUE(s.pageCache().CheckInvariants());
      }
    }
  }
  EXPECT_EQ(s.FlushPages(false), kStatusOk);
  return {fs.Bytes("book/I1ZANTP.INX"), fs.Bytes("book/I2ZANTP.INX")};
}

// The dirty pages in the table a flush writes, as (index, page).
std::vector<std::pair<int, int32_t>> DirtyPages(PageCache& cache) {
  std::vector<std::pair<int, int32_t>> out;
  for (const CacheNode* n : cache.DirtyNodesInOrder()) out.push_back({n->index, n->page});
  return out;
}

CacheNode* AttachNew(PageCache& cache, int index, int32_t page, CacheNode* node = nullptr) {
  if (node == nullptr) node = cache.NewNode();
  node->index = static_cast<int16_t>(index);
  node->page = page;
  EXPECT_TRUE(cache.Attach(node));
  return node;
}

TEST(PageCacheDirtyList, FollowsNodesThroughReuseDropAndRelease) {
  using Pages = std::vector<std::pair<int, int32_t>>;
  PageCache cache(6);
  CacheNode* a = AttachNew(cache, 0, 4);
  CacheNode* b = AttachNew(cache, 0, 2);
  CacheNode* c = AttachNew(cache, 1, 1);
  CacheNode* d = AttachNew(cache, 1, 3);
  for (CacheNode* n : {a, b, c, b, a, d}) cache.MarkDirty(n);  // twice over: listed once
  EXPECT_EQ(DirtyPages(cache), (Pages{{0, 2}, {0, 4}, {1, 1}, {1, 3}}));
  ASSERT_TRUE(cache.CheckInvariants());

  // Eviction: written back (clean), detached and reused for another page.
  cache.MarkClean(a);
  cache.Detach(a);
  AttachNew(cache, 1, 7, a);
  EXPECT_EQ(DirtyPages(cache), (Pages{{0, 2}, {1, 1}, {1, 3}}));
  // Freed while dirty, then handed out again by NewNode for a clean page.
  cache.Free(c);
  CacheNode* again = AttachNew(cache, 0, 9);
  EXPECT_EQ(again, c);
  EXPECT_EQ(again->dirty, 0);
  EXPECT_EQ(DirtyPages(cache), (Pages{{0, 2}, {1, 3}}));
  ASSERT_TRUE(cache.CheckInvariants());

  // Cleaning the list's last node and then one in its middle.
  cache.MarkDirty(a);
  cache.MarkClean(a);
  cache.MarkDirty(again);
  cache.MarkClean(b);
  EXPECT_EQ(DirtyPages(cache), (Pages{{0, 9}, {1, 3}}));
  ASSERT_TRUE(cache.CheckInvariants());

  // A recreated file's pages go, dirty or not; the other file's stay listed.
  cache.DropIndex(0);
  EXPECT_EQ(DirtyPages(cache), (Pages{{1, 3}}));
  ASSERT_TRUE(cache.CheckInvariants());
  cache.Clear();
  EXPECT_EQ(cache.DirtyCount(), 0u);
  EXPECT_TRUE(DirtyPages(cache).empty());
  AttachNew(cache, 0, 1);
  EXPECT_EQ(cache.DirtyCount(), 0u);
  ASSERT_TRUE(cache.CheckInvariants());
}

TEST(PageCacheBound, EvictionLeavesTheFilesByteForByteTheSame) {
  auto reference = BuildBook(PageCache::kDefaultBound, false);
  ASSERT_GT(reference.first.size(), 100u * 1024);
  for (size_t bound : {1, 2, 3, 7, 64}) {
    SCOPED_TRACE(bound);
    auto book = BuildBook(bound, bound < 10);
    for (int f = 0; f < 2; ++f) {
      const auto& a = f ? book.second : book.first;
      const auto& b = f ? reference.second : reference.first;
      ASSERT_EQ(a.size(), b.size());
      for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "file " << f << " byte " << i;
    }
  }
}

// A leaf page as the tests store it: count, and the chain links.
PageImage LeafImage(int16_t count, int32_t prev, int32_t next) {
  PageImage page;
  page.SetCount(count);
  page.SetPrev(prev);
  page.SetNext(next);
  return page;
}

TEST_F(PageCacheTest, NewPagesWaitForTheFlushAndThenGoOutInPageOrder) {
  fs.writes.clear();
  ASSERT_EQ(s.WritePage(1, 1, LeafImage(0, -1, 2)), kStatusOk);
  ASSERT_EQ(s.WritePage(1, 2, LeafImage(0, 1, -1)), kStatusOk);
  EXPECT_TRUE(fs.writes.empty());
  EXPECT_EQ(s.IndexPageCount(1), 3);  // header page and both leaves, not yet in the file
  EXPECT_TRUE(fs.mem.Bytes("book/I2ZANTP.INX").empty());
  ASSERT_EQ(s.FlushPages(false), kStatusOk);
  // Each file's header page goes last, after the pages it may name.
  std::vector<WriteLog::Write> expected = {{"book/I1ZANTP.INX", 0}, {"book/I2ZANTP.INX", 1},
                                           {"book/I2ZANTP.INX", 2}, {"book/I2ZANTP.INX", 0}};
  EXPECT_EQ(fs.writes, expected);
  EXPECT_EQ(fs.mem.Bytes("book/I2ZANTP.INX").size(), 3u * 1024);
  // The cached copies now match the file, so the next flush writes only what changes.
  fs.writes.clear();
  ASSERT_EQ(s.FlushPages(false), kStatusOk);
  EXPECT_TRUE(fs.writes.empty());
  ASSERT_EQ(s.WritePage(1, 2, LeafImage(0, 1, -1)), kStatusOk);
  ASSERT_EQ(s.FlushPages(false), kStatusOk);
  expected = {{"book/I2ZANTP.INX", 2}};
  EXPECT_EQ(fs.writes, expected);
  AssertSound();
}

TEST_F(PageCacheTest, ANewPageEvictedBeforeThoseBelowItLeavesNoHoleAfterTheFlush) {
  ASSERT_EQ(s.FlushPages(false), kStatusOk);  // both header pages
  ASSERT_EQ(s.SetPageCacheBound(2), kStatusOk);
  ASSERT_EQ(s.WritePage(1, 1, LeafImage(1, -1, 2)), kStatusOk);
  ASSERT_EQ(s.WritePage(1, 2, LeafImage(2, 1, 3)), kStatusOk);
  PageImage img;
  ASSERT_EQ(s.ReadPage(1, 1, img), kStatusOk);  // page 2 is now the least recently used
  fs.writes.clear();
  ASSERT_EQ(s.WritePage(1, 3, LeafImage(3, 2, -1)), kStatusOk);
  std::vector<WriteLog::Write> expected = {{"book/I2ZANTP.INX", 2}};  // ahead of page 1
  EXPECT_EQ(fs.writes, expected);
  EXPECT_EQ(s.IndexPageCount(1), 4);
  // Page 2 comes back from the file; its link to page 3, not yet written, is sound.
  ASSERT_EQ(s.ReadPage(1, 2, img), kStatusOk) << s.LastError;
  EXPECT_EQ(img.Count(), 2);
  EXPECT_EQ(img.Next(), 3);
  ASSERT_EQ(s.FlushPages(false), kStatusOk);
  const std::vector<uint8_t>& file = fs.mem.Bytes("book/I2ZANTP.INX");
  ASSERT_EQ(file.size(), 4u * 1024);
  for (int32_t page = 1; page <= 3; ++page) {
    PageImage expect = LeafImage(static_cast<int16_t>(page), page == 1 ? -1 : page - 1, page == 3 ? -1 : page + 1);
    EXPECT_EQ(std::memcmp(file.data() + page * 1024, expect.bytes.data(), 1022), 0) << "page " << page;
  }
  AssertSound();
}

TEST_F(PageCacheTest, FlushWritesOnlyDirtyPagesInIndexThenPageOrder) {
  for (int i = 0; i < 200; ++i) {
    InsertText(s, 0, "N" + std::to_string(i * 7919 % 200), i);
    InsertText(s, 1, "F" + std::to_string(i * 7919 % 200), i);
  }
  ASSERT_EQ(s.FlushPages(false), kStatusOk);
  EXPECT_EQ(s.pageCache().DirtyCount(), 0u);
  // Change pages in a scrambled order across both files.
  const std::vector<std::pair<int, int32_t>> touched = {{1, 5}, {0, 9}, {0, 2}, {1, 1}, {0, 7}, {1, 3}, {0, 2}};
  for (auto [index, page] : touched) {
    PageImage img;
    ASSERT_EQ(s.ReadPage(index, page, img), kStatusOk);
    ASSERT_EQ(s.WritePage(index, page, img), kStatusOk);
  }
  PageImage untouched;
  ASSERT_EQ(s.ReadPage(0, 4, untouched), kStatusOk);  // read only: stays clean
  EXPECT_EQ(s.pageCache().DirtyCount(), 6u);
  fs.writes.clear();
  ASSERT_EQ(s.FlushPages(false), kStatusOk);
  std::vector<WriteLog::Write> expected = {{"book/I1ZANTP.INX", 2}, {"book/I1ZANTP.INX", 7}, {"book/I1ZANTP.INX", 9},
                                           {"book/I2ZANTP.INX", 1}, {"book/I2ZANTP.INX", 3}, {"book/I2ZANTP.INX", 5}};
  EXPECT_EQ(fs.writes, expected);
  AssertSound();
}

TEST_F(PageCacheTest, ReleaseEmptiesTheCacheAndPagesComeBackFromTheFile) {
  for (int i = 0; i < 100; ++i) InsertText(s, 0, "K" + std::to_string(i), i);
  auto before = WalkLeaves(s, 0);
  EXPECT_GT(s.pageCache().size(), 3u);
  ASSERT_EQ(s.FlushPages(true), kStatusOk);
  EXPECT_EQ(s.pageCache().size(), 0u);
  EXPECT_TRUE(s.pageCache().empty());
  EXPECT_EQ(WalkLeaves(s, 0), before);
  AssertSound();
}

TEST_F(PageCacheTest, RecreatingAFileDropsItsCachedPages) {
  for (int i = 0; i < 60; ++i) {
    InsertText(s, 0, "K" + std::to_string(i), i);
    InsertText(s, 1, "K" + std::to_string(i), i);
  }
  ASSERT_GT(s.pageCache().DirtyCount(), 0u);
  ASSERT_EQ(s.RecreateIndexFile(0), kStatusOk);
  AssertSound();
  ASSERT_EQ(s.FlushPages(false), kStatusOk);
  // Stale pages of the old file would have landed in the new, empty one.
  EXPECT_TRUE(fs.mem.Bytes("book/I1ZANTP.INX").empty());
  EXPECT_EQ(WalkLeaves(s, 1).size(), 60u);
  AssertSound();
}

TEST_F(PageCacheTest, PeekSeesTheCachedImageAndLoadsOnAMiss) {
  InsertText(s, 1, "ANN", 3);
  StoreStatus st;
  const PageImage* img = s.PeekPage(1, 1, &st);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(st, kStatusOk);
  EXPECT_EQ(img->Count(), 1);
  EXPECT_EQ(EntryRecNo(img->Entry(24, 0)), 3);
  ASSERT_EQ(s.FlushPages(true), kStatusOk);
  img = s.PeekPage(1, 1, &st);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(EntryRecNo(img->Entry(24, 0)), 3);
  EXPECT_EQ(s.pageCache().size(), 1u);
  EXPECT_EQ(s.PeekPage(1, 2, &st), nullptr);  // beyond the file
  EXPECT_EQ(st, kStatusIoError);
}

TEST_F(PageCacheTest, ASmallerBoundWritesBackWhatNoLongerFits) {
  for (int i = 0; i < 300; ++i) InsertText(s, 0, "K" + std::to_string(i), i);
  auto before = WalkLeaves(s, 0);
  ASSERT_GT(s.pageCache().DirtyCount(), 2u);
  ASSERT_EQ(s.SetPageCacheBound(2), kStatusOk);
  EXPECT_LE(s.pageCache().size(), 2u);
  EXPECT_EQ(WalkLeaves(s, 0), before);
  ASSERT_EQ(s.FlushPages(true), kStatusOk);
  EXPECT_EQ(WalkLeaves(s, 0, true), before);
  AssertSound();
}

// Watches each index file for a header page that names a root the file does not hold in
// full on disk: at every write of page 0 that changes the root, every page written before
// must have been synced, and the root page must lie inside the file.
class HeaderWatch final : public platform::FileSystemWrapper {
 public:
  HeaderWatch() : FileSystemWrapper(mem) {}
  MemFileSystem mem;
  std::vector<std::string> violations;
  long rootChanges = 0;

 protected:
  std::unique_ptr<File> WrapFile(const std::string& path, std::unique_ptr<File> file) override {
    return std::make_unique<WatchedFile>(*this, path, std::move(file));
  }

 private:
  class WatchedFile final : public platform::FileWrapper {
   public:
    WatchedFile(HeaderWatch& watch, std::string path, std::unique_ptr<File> base)
        : FileWrapper(std::move(base)), watch_(watch), path_(std::move(path)) {}
    Status Write(uint64_t offset, const void* buf, size_t n) override {
      if (offset == 0 && n >= 6) {
        const int32_t root = GetI32(static_cast<const uint8_t*>(buf) + kHeaderRootOffset);
        uint64_t length = 0;
        target().Length(&length);
        if (root != root_) {
          ++watch_.rootChanges;
          if (unsynced_) watch_.violations.push_back(path_ + ": root " + std::to_string(root) + " before a sync");
          if (static_cast<uint64_t>(root + 1) * kPageSize > std::max<uint64_t>(length, n))
            watch_.violations.push_back(path_ + ": root " + std::to_string(root) + " beyond the file");
        }
        root_ = root;
      }
      if (offset + n > kPageSize) unsynced_ = true;
      return FileWrapper::Write(offset, buf, n);
    }
    Status Sync() override {
      unsynced_ = false;
      return FileWrapper::Sync();
    }

   private:
    HeaderWatch& watch_;
    std::string path_;
    int32_t root_ = 0;
    bool unsynced_ = false;
  };
};

TEST(PageCacheHeaders, AHeaderNeverNamesARootBeforeItsTreeIsOnDisk) {
  for (size_t bound : {PageCache::kDefaultBound, size_t{3}, size_t{1}}) {
    SCOPED_TRACE(bound);
    HeaderWatch fs;
    RecordingUi ui;
    Store s(fs, "book", ui);
    s.InitStore();
    StartEmptyIndex(s, 0);
    StartEmptyIndex(s, 1);
    ASSERT_EQ(s.SetPageCacheBound(bound), kStatusOk);
    for (RecNo r = 0; r < 3000; ++r) {
      for (int index : {0, 1}) InsertText(s, index, "K" + std::to_string(r * 7919 % 3000), r);
      if (r % 97 == 0) {
        ASSERT_EQ(s.FlushPages(false), kStatusOk);
      }
    }
    ASSERT_EQ(s.FlushPages(true), kStatusOk);
    EXPECT_GT(fs.rootChanges, 4);
    EXPECT_TRUE(fs.violations.empty()) << fs.violations.size() << " times, first: " << fs.violations.front();
  }
}

TEST(PageCacheFaults, AFailedFlushWriteKeepsThePageDirtyForTheNextFlush) {
  MemFileSystem mem;
  platform::FaultFileSystem fs(mem);
  RecordingUi ui;
  Store s(fs, "book", ui);
  s.InitStore();
  StartEmptyIndex(s, 0);
  InsertText(s, 0, "ANN", 0);
  ASSERT_EQ(s.FlushPages(false), kStatusOk);
  InsertText(s, 0, "BOB", 1);  // changes page 1 in the cache only
  fs.FailWriteAt(1);
  EXPECT_EQ(s.FlushPages(false), kStatusIoError);
  EXPECT_FALSE(s.LastError.empty());
  EXPECT_EQ(s.pageCache().DirtyCount(), 1u);
  ASSERT_EQ(s.FlushPages(false), kStatusOk);
  PageImage page1;
  ASSERT_EQ(s.ReadPageFile(0, 1, page1), kStatusOk);
  EXPECT_EQ(page1.Count(), 2);
}

}  // namespace
}  // namespace zantp::store
