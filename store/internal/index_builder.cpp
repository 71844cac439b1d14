// The in-memory tree of a rebuild, and the file written from it.
#include "store/internal/index_builder.h"

#include <sys/mman.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <new>

#include "store/internal/btree_insert.h"

namespace zantp::store {

// The pages of a builder, as the insertion of btree_insert.h sees them: every page it looks
// at is one that the builder made, so none can be damaged.
struct BuilderPages {
  IndexBuilder& builder;
  const PageImage* Look(int32_t page, StoreStatus*) { return &builder.At(page).image; }
  PageImage* Change(int32_t page, const PageImage*, StoreStatus*) { return &builder.At(page).image; }
  StoreStatus Put(int32_t page, const PageImage& image) {
    PageImage& to = builder.At(page).image;
    // The bytes past the used ones stay zero, as the page cache keeps them.
    const size_t used = static_cast<size_t>(builder.shape_.usedBytes);
    std::memcpy(to.bytes.data(), image.bytes.data(), used);
    std::memset(to.bytes.data() + used, 0, kPageImageSize - used);
    return kStatusOk;
  }
  StoreStatus Damaged(int32_t, const std::string&) { return kStatusIoError; }
};

IndexBuilder::IndexBuilder(int index) : index_(index), shape_(kIndexShapes[index]) {}

namespace {

constexpr size_t kChunkBytes = size_t{2} << 20;

}  // namespace

IndexBuilder::Chunk IndexBuilder::NewChunk() {
  static_assert(kChunkPages * kPageSize == kChunkBytes);
  // Anonymous memory comes zeroed; twice the size is asked for so that a piece aligned to
  // its size (what a huge page needs) lies inside, and the rest is given back.
  void* area = ::mmap(nullptr, 2 * kChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) throw std::bad_alloc();
  const uintptr_t begin = reinterpret_cast<uintptr_t>(area);
  const uintptr_t aligned = (begin + kChunkBytes - 1) & ~(kChunkBytes - 1);
  if (aligned > begin) ::munmap(area, aligned - begin);
  if (aligned + kChunkBytes < begin + 2 * kChunkBytes)
    ::munmap(reinterpret_cast<void*>(aligned + kChunkBytes), begin + 2 * kChunkBytes - aligned - kChunkBytes);
  ::madvise(reinterpret_cast<void*>(aligned), kChunkBytes, MADV_HUGEPAGE);  // a hint: fine if refused
  // Zeroed bytes are what a value-initialized Slot holds.
  return Chunk(std::launder(reinterpret_cast<Slot*>(aligned)));
}

void IndexBuilder::FreeChunk::operator()(Slot* chunk) const { ::munmap(chunk, kChunkBytes); }

IndexBuilder::Slot& IndexBuilder::At(int32_t page) {
  assert(page >= 0);
  const size_t chunk = static_cast<size_t>(page) / kChunkPages;
  while (chunks_.size() <= chunk) chunks_.push_back(NewChunk());
  return chunks_[chunk].get()[static_cast<size_t>(page) % kChunkPages];
}

void IndexBuilder::Insert(const uint8_t* record, RecNo recNo) {
  InsertState st;
  PrepareEntry(st, shape_, GetI16(record + kDeletedFlagOffset), recNo, record + shape_.keyOffset);
  st.lastPage = lastPage_;
  st.position = &position_;
  BuilderPages pages{*this};
  InsertIntoTree(pages, shape_, &root_, st, rootImage_);
  lastPage_ = st.lastPage;
}

platform::Status IndexBuilder::WriteTo(platform::File& file, int32_t deletedCount) {
  PageImage& header = At(0).image;
  header = PageImage{};
  header.SetRoot(root_);
  if (index_ == 0) header.SetStoredDeletedCount(deletedCount);
  const size_t pages = static_cast<size_t>(lastPage_) + 1;
  for (size_t chunk = 0; chunk * kChunkPages < pages; ++chunk) {
    const size_t n = std::min<size_t>(kChunkPages, pages - chunk * kChunkPages);
    platform::Status s = file.Write(static_cast<uint64_t>(chunk) * kChunkPages * kPageSize,
                                    reinterpret_cast<const uint8_t*>(chunks_[chunk].get()), n * kPageSize);
    if (!s.ok()) return s;
  }
  return platform::Status::Ok();
}

}  // namespace zantp::store
