// The page cache shared by both index files: the pages in memory, found by (index, page)
// through a hash table and kept in most-recently-used order by an intrusive list; the least
// recently used node is the one reused when the cache is at its bound.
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
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "store/index_format.h"

namespace zantp::store {

struct CacheNode {
  PageImage image;
  int16_t index = 0;
  int16_t dirty = 0;
  int32_t page = 0;
  CacheNode* newer = nullptr;     // towards the most recently used end
  CacheNode* older = nullptr;     // towards the least recently used end
  CacheNode* hashNext = nullptr;  // next node in the same hash bucket
};

class PageCache {
 public:
  // The default bound is 262,144 pages (about 280 MB of nodes). A book of a million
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

  // The node of (index, page), or nullptr; does not change the order.
  CacheNode* Find(int index, int32_t page) const;
  // Moves a node to the most recently used end.
  void Touch(CacheNode* node);
  CacheNode* LeastRecent() const { return oldest_; }
  CacheNode* MostRecent() const { return newest_; }

  // A new node, not yet in the cache; nullptr when memory cannot be had.
  static CacheNode* NewNode();
  // Takes a node out of the list and the hash table without freeing it, to be reused.
  void Detach(CacheNode* node);
  // Puts a detached or new node, keyed by its index and page, at the most recent end.
  void Attach(CacheNode* node);
  // Detaches and frees a node.
  void Free(CacheNode* node);
  // Frees every node of one index, dirty or not.
  void DropIndex(int index);
  // Frees every node.
  void Clear();

  // The dirty nodes, sorted by (index, page) ascending, in a table sized to the bound.
  std::vector<CacheNode*>& DirtyNodesInOrder();
  size_t DirtyCount() const;

  bool CheckInvariants() const;

 private:
  size_t Bucket(int index, int32_t page) const;
  void Rehash(size_t buckets);
  void Unlink(CacheNode* node);

  size_t bound_;
  size_t size_ = 0;
  CacheNode* newest_ = nullptr;
  CacheNode* oldest_ = nullptr;
  std::vector<CacheNode*> buckets_;
  int bucketShift_ = 0;
  std::vector<CacheNode*> flushTable_;
};

}  // namespace zantp::store
