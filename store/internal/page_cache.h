// The page cache shared by both index files: the pages in memory, found by (index, page)
// through a hash table and kept in most-recently-used order by an intrusive list; the least
// recently used node is the one reused when the cache is at its bound. The dirty nodes are
// also kept in a list of their own, so that a flush costs as much as the pages it writes.
//
// Invariants (checked in debug builds by CheckInvariants):
//  1. Every node is in the list and in the hash table exactly once; the list, the hash
//     table and size() agree on the number of nodes.
//  2. No two nodes hold the same (index, page).
//  3. size() never exceeds bound(), so the table of dirty pages that a flush sorts, sized
//     to the bound, always has room for every dirty page.
//  4. A clean node's image holds the bytes of its page as they are in the file; only dirty
//     nodes may differ, and they reach the file on a flush or when their node is reused.
//  5. The bytes of an image past its index's used bytes (9 for "last") are zero, so what
//     the cache hands out never depends on which page a reused node held before.
//  6. A node is in the dirty list exactly when it is in the cache and its dirty flag is
//     set, and then once, at the place its dirtyAt names. Dirtiness changes only through
//     MarkDirty and MarkClean; a node leaving the cache (Detach, Free, DropIndex, Clear)
//     leaves the dirty list with it, so a reused or released node is never listed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "store/index_format.h"

namespace zantp::store {

// A cached page. The head fields sit right before the image so that a page access and
// its dirty flag share a cache line; the list links and hash keys live in dense tables
// of their own, small enough to stay in the processor's caches while images do not.
struct CacheNode {
  int16_t index = 0;
  int16_t dirty = 0;  // read freely; set and cleared only by PageCache::MarkDirty/MarkClean
  int32_t page = 0;
  uint32_t id = 0;  // slot in the cache's tables
  uint32_t dirtyAt = UINT32_MAX;  // place in the dirty list; UINT32_MAX when not listed
  PageImage image;
};

class PageCache {
 public:
  // The default bound is 262,144 pages (about 270 MB of nodes). A book of a million
  // records needs at most about 120,000 pages for both indexes (leaves at worst half
  // full after splits: 1,000,000 / 14 + 1,000,000 / 22, plus the inner pages), so such a
  // book stays fully cached with room to spare on a machine with a few GB free.
  static constexpr size_t kDefaultBound = 262144;

  explicit PageCache(size_t bound = kDefaultBound);
  ~PageCache();
  PageCache(const PageCache&) = delete;
  PageCache& operator=(const PageCache&) = delete;

  size_t size() const { return size_; }
  size_t bound() const { return bound_; }
  // Sets the bound; the owner first frees nodes so that size() stays within it.
  void SetBound(size_t bound);
  bool AtBound() const { return size_ >= bound_; }
  bool empty() const { return size_ == 0; }
  // Page numbers that a node can hold: 0 .. 2^31 - 2.
  static bool Cacheable(int32_t page) { return page >= 0 && page < INT32_MAX; }

  // The node of (index, page), or nullptr; does not change the order.
  CacheNode* Find(int index, int32_t page) const;
  // Find and Touch in one, for the hot path: moves the node to the most recently used end
  // through its id in the hash table, without waiting for the node's memory, and asks for
  // the lines that a search over its image reads first, so they arrive together.
  CacheNode* Lookup(int index, int32_t page);
  // Moves a node to the most recently used end.
  void Touch(CacheNode* node);
  CacheNode* LeastRecent() const { return oldest_ == kNone ? nullptr : NodeAt(oldest_); }
  CacheNode* MostRecent() const { return newest_ == kNone ? nullptr : NodeAt(newest_); }

  // A new node, not yet in the cache; nullptr when memory cannot be had.
  CacheNode* NewNode();
  // Gives back a node that is not (or no longer) in the cache.
  void ReleaseNode(CacheNode* node);
  // Takes a node out of the list and the hash table without freeing it, to be reused.
  void Detach(CacheNode* node);
  // Puts a detached or new node, keyed by its index and a Cacheable page, at the most
  // recent end. False (and nothing changed) when the hash table cannot grow.
  bool Attach(CacheNode* node);
  // Detaches and frees a node.
  void Free(CacheNode* node);
  // Sets a cached node's dirty flag and lists it (once); clears the flag and unlists it.
  void MarkDirty(CacheNode* node);
  void MarkClean(CacheNode* node);
  // Frees every node of one index, dirty or not.
  void DropIndex(int index);
  // Frees every node and gives the memory back.
  void Clear();

  // The dirty nodes, sorted by (index, page) ascending, in a table sized to the bound; the
  // table stays as it is while MarkClean takes the nodes off the dirty list.
  std::vector<CacheNode*>& DirtyNodesInOrder();
  size_t DirtyCount() const { return dirtyList_.size(); }
  // The dirty nodes in no particular order (changed by MarkClean and MarkDirty).
  const std::vector<CacheNode*>& DirtyNodes() const { return dirtyList_; }

  bool CheckInvariants() const;

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  static constexpr uint32_t kEmptyKey = UINT32_MAX;  // index 1, page 2^31 - 1: never cached
  // Nodes live in chunks of 2^kChunkBits; a node's id is its place there, so the id in a
  // hash slot leads straight to the node.
  static constexpr int kChunkBits = 13;
  static constexpr uint32_t kChunkNodes = uint32_t{1} << kChunkBits;
  struct Link {
    uint32_t newer = kNone;  // towards the most recently used end
    uint32_t older = kNone;  // towards the least recently used end
  };
  struct Slot {
    uint32_t key = kEmptyKey;  // index << 31 | page
    uint32_t id = kNone;
  };

  // Memory in 2 MB blocks that the kernel may back with huge pages: the pages of a large
  // book are reached at random over hundreds of MB, and small memory pages would cost a
  // TLB miss on nearly every access.
  struct FreeBlock {
    void operator()(void* p) const { std::free(p); }
  };
  using Block = std::unique_ptr<void, FreeBlock>;
  static Block AllocateBlock(size_t bytes, bool huge);

  CacheNode* NodeAt(uint32_t id) const { return chunkBase_[id >> kChunkBits] + (id & (kChunkNodes - 1)); }
  size_t Home(uint32_t key) const;
  size_t SlotOf(uint32_t key) const;  // the slot holding key, or the empty slot that ends its run
  bool Rehash(size_t slots);  // false when the memory cannot be had
  void EraseSlot(size_t at);
  void Unlink(uint32_t id);
  void PushNewest(uint32_t id);

  size_t bound_;
  size_t size_ = 0;
  uint32_t newest_ = kNone;
  uint32_t oldest_ = kNone;
  std::vector<Link> links_;        // by id, for every node of every chunk
  Block slotMemory_;
  Slot* slots_ = nullptr;          // open addressing, linear probing, at most half full
  size_t slotCount_ = 0;
  int slotShift_ = 0;
  std::vector<Block> chunks_;      // node memory
  std::vector<CacheNode*> chunkBase_;
  uint32_t carved_ = 0;            // nodes made so far in the last chunk
  std::vector<CacheNode*> spareNodes_;
  std::vector<CacheNode*> dirtyList_;  // in no particular order; see invariant 6
  std::vector<CacheNode*> flushTable_;
};

}  // namespace zantp::store
