// The tree of one index built in memory for a rebuild: keys inserted one by one in RecNo
// order, top-down, by the same insertion as InsertKey (btree_insert.h), into pages held in
// memory in the order of their page numbers. The pages come out exactly as inserting through
// the page cache makes them, without a cache lookup per page or a write per page; the file
// is then written from first page to last in a few long writes.
//
// The memory is about the size of the index file (1 KB a page); it is taken as the pages are
// made and given back with the builder.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/file.h"
#include "store/index_format.h"
#include "store/record.h"
#include "store/store.h"

namespace zantp::store {

class IndexBuilder {
 public:
  explicit IndexBuilder(int index);
  IndexBuilder(const IndexBuilder&) = delete;
  IndexBuilder& operator=(const IndexBuilder&) = delete;

  // Inserts the entry of a record: its key and its deleted flag, for recNo.
  void Insert(const uint8_t* record, RecNo recNo);

  int index() const { return index_; }
  int32_t root() const { return root_; }
  int32_t lastPage() const { return lastPage_; }
  // Where the last key inserted went.
  IndexPosition position() const { return position_; }

  // Writes the whole file: page 0 naming the root (and, for index "last", holding
  // deletedCount; ValidFlag 0), then every tree page.
  platform::Status WriteTo(platform::File& file, int32_t deletedCount);

 private:
  // A page as it goes to the file: the image, then the 2 bytes that no image holds.
  struct alignas(64) Slot {
    PageImage image;
    uint8_t tail[kPageSize - kPageImageSize] = {};
  };
  static_assert(sizeof(Slot) == kPageSize);
  static constexpr int kChunkPages = 2048;  // 2 MB of pages in one piece of memory

  Slot& At(int32_t page);
  friend struct BuilderPages;

  // Chunks of zeroed memory that the kernel may back with huge pages: the tree's pages are
  // reached at random over tens of MB, and small memory pages would cost a TLB miss on
  // nearly every insertion.
  struct FreeChunk {
    void operator()(Slot* chunk) const;
  };
  using Chunk = std::unique_ptr<Slot, FreeChunk>;
  static Chunk NewChunk();

  int index_;
  const IndexShape& shape_;
  std::vector<Chunk> chunks_;
  int32_t root_ = 0;
  int32_t lastPage_ = 0;
  IndexPosition position_{-1, 0};
  PageImage rootImage_;
};

// What the build of one index found, for the rebuild's phases (rebuild.cpp) and the pack's
// build beside its copy (pack.cpp).
struct Store::IndexBuild {
  explicit IndexBuild(int index) : builder(index) {}
  IndexBuilder builder;
  int32_t deleted = 0;
  RecNo lastRead = 0;
};

}  // namespace zantp::store
