// The page cache: an open-addressing hash table over (index, page) and an MRU list kept
// as links between node ids, both in dense tables apart from the page images.
#include "store/internal/page_cache.h"

#include <sys/mman.h>

#include <algorithm>
#include <cassert>
#include <memory>
#include <new>
#include <set>
#include <utility>

namespace zantp::store {

namespace {

// The count must be a power of two, since probing wraps with slotCount_ - 1 as a mask. At most
// half the slots fill, so 1024 slots take 512 pages and the 513th doubles the table.
constexpr size_t kInitialSlots = 1024;
constexpr size_t kHugePage = size_t{2} << 20;

// The index takes bit 31 and the page the 31 bits below, so page 5 of index 1 gives 0x80000005.
// This keeps keys apart only for index 0 or 1 and pages that are not negative.
uint32_t Key(int index, int32_t page) {
  return (static_cast<uint32_t>(index) << 31) | static_cast<uint32_t>(page);
}

}  // namespace

PageCache::PageCache(size_t bound) : bound_(bound < 1 ? 1 : bound) {
  if (!Rehash(kInitialSlots)) throw std::bad_alloc();
}

PageCache::~PageCache() { Clear(); }

// Returns an empty Block when memory runs out. The huge path rounds up to whole 2 MB units, as
// aligned_alloc wants a multiple of its alignment: 3 MB becomes 4 MB.
PageCache::Block PageCache::AllocateBlock(size_t bytes, bool huge) {
  if (!huge || bytes < kHugePage) return Block(std::malloc(bytes));
  bytes = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  Block block(std::aligned_alloc(kHugePage, bytes));
  if (block) madvise(block.get(), bytes, MADV_HUGEPAGE);  // a hint: fine if refused
  return block;
}

// Evicts nothing: the caller must first bring the cache down to the new bound.
void PageCache::SetBound(size_t bound) {
  bound_ = bound < 1 ? 1 : bound;
  assert(size_ <= bound_);
}

// The top bits of the 64-bit product pick the slot: with 1024 slots the shift is 54, which leaves
// 0 to 1023.
size_t PageCache::Home(uint32_t key) const {
  // Fibonacci hashing: consecutive pages of one file spread over the whole table.
  return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> slotShift_);
}

// Gives the slot that holds the key or, when it is absent, the empty slot where it would go. The
// probe ends because the table is never more than half full.
size_t PageCache::SlotOf(uint32_t key) const {
  const size_t mask = slotCount_ - 1;
  size_t at = Home(key);
  while (slots_[at].key != key && slots_[at].key != kEmptyKey) at = (at + 1) & mask;
  return at;
}

// The new table is allocated before anything changes, so a failure leaves the old one in use.
bool PageCache::Rehash(size_t slots) {
  Block memory = AllocateBlock(slots * sizeof(Slot), true);
  if (!memory) return false;
  Slot* fresh = static_cast<Slot*>(memory.get());
  std::uninitialized_fill_n(fresh, slots, Slot{});
  // Keeps the old slots alive until the loop below has copied them.
  Block oldMemory = std::move(slotMemory_);
  const Slot* old = slots_;
  const size_t oldCount = slotCount_;
  slotMemory_ = std::move(memory);
  slots_ = fresh;
  slotCount_ = slots;
  int bits = 0;
  while ((size_t{1} << bits) < slots) ++bits;
  // Must be set before the loop below, because SlotOf finds each entry's new home with it.
  slotShift_ = 64 - bits;
  for (size_t i = 0; i < oldCount; ++i)
    if (old[i].key != kEmptyKey) slots_[SlotOf(old[i].key)] = old[i];
  return true;
}

void PageCache::EraseSlot(size_t at) {
  // Backward-shift deletion keeps every run unbroken without tombstones.
  const size_t mask = slotCount_ - 1;
  size_t hole = at;
  for (size_t next = (hole + 1) & mask; slots_[next].key != kEmptyKey; next = (next + 1) & mask) {
    size_t home = Home(slots_[next].key);
    // Move the entry into the hole unless its home lies cyclically in (hole, next].
    bool stays = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
    // With the hole at 5 and an entry at 7, home 6 stays, while home 4 moves to 5, since a probe
    // from 4 would stop at the emptied slot.
    if (!stays) {
      slots_[hole] = slots_[next];
      hole = next;
    }
  }
  slots_[hole] = Slot{};
}

// Leaves the recency order alone, unlike Lookup, so the checks can call it without changing what
// they check.
CacheNode* PageCache::Find(int index, int32_t page) const {
  if (!Cacheable(page)) return nullptr;
  const Slot& s = slots_[SlotOf(Key(index, page))];
  return s.key == kEmptyKey ? nullptr : NodeAt(s.id);
}

CacheNode* PageCache::Lookup(int index, int32_t page) {
  if (!Cacheable(page)) return nullptr;
  const Slot& s = slots_[SlotOf(Key(index, page))];
  if (s.key == kEmptyKey) return nullptr;
  CacheNode* node = NodeAt(s.id);
  if (s.id != newest_) {
    Unlink(s.id);
    PushNewest(s.id);
  }
  return node;
}

// The node must be in the list: with both links empty, this would set both ends to kNone and lose
// the whole list.
void PageCache::Unlink(uint32_t id) {
  Link& l = links_[id];
  if (l.newer != kNone) links_[l.newer].older = l.older; else newest_ = l.older;
  if (l.older != kNone) links_[l.older].newer = l.newer; else oldest_ = l.newer;
  l = Link{};
}

void PageCache::PushNewest(uint32_t id) {
  links_[id] = Link{kNone, newest_};
  if (newest_ != kNone) links_[newest_].newer = id;
  newest_ = id;
  if (oldest_ == kNone) oldest_ = id;
}

void PageCache::Touch(CacheNode* node) {
  if (node->id == newest_) return;
  Unlink(node->id);
  PushNewest(node->id);
}

// Returns nullptr when memory runs out. A reused node still holds what its last page left in it.
CacheNode* PageCache::NewNode() {
  if (!spareNodes_.empty()) {
    CacheNode* node = spareNodes_.back();
    spareNodes_.pop_back();
    return node;
  }
  if (chunks_.empty() || carved_ == kChunkNodes) {
    // Room for every node of the new chunk is reserved first, so the appends after the allocation,
    // and later those to the spare and dirty lists, cannot fail halfway.
    try {
      spareNodes_.reserve((chunks_.size() + 1) * kChunkNodes);
      dirtyList_.reserve((chunks_.size() + 1) * kChunkNodes);
      links_.reserve((chunks_.size() + 1) * kChunkNodes);
      chunks_.reserve(chunks_.size() + 1);
      chunkBase_.reserve(chunks_.size() + 1);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    // Huge pages only from the second chunk on: a small book should not pay for them.
    Block chunk = AllocateBlock(kChunkNodes * sizeof(CacheNode), !chunks_.empty());
    if (!chunk) return nullptr;
    links_.resize(links_.size() + kChunkNodes);
    chunkBase_.push_back(static_cast<CacheNode*>(chunk.get()));
    chunks_.push_back(std::move(chunk));
    carved_ = 0;
  }
  // Nodes are made as needed, so memory that the cache never uses is never touched.
  CacheNode* node = new (chunkBase_.back() + carved_) CacheNode();
  // Ids run on across chunks: the first node of the second chunk gets kChunkNodes. The id also
  // indexes links_.
  node->id = static_cast<uint32_t>((chunks_.size() - 1) * kChunkNodes + carved_);
  ++carved_;
  return node;
}

void PageCache::ReleaseNode(CacheNode* node) {
  assert(node->dirtyAt == kNone && !node->dirty);
  spareNodes_.push_back(node);  // room reserved
}

// The node itself is not released: the caller then owns it, to attach again or to hand to
// ReleaseNode.
void PageCache::Detach(CacheNode* node) {
  size_t at = SlotOf(Key(node->index, node->page));
  assert(slots_[at].id == node->id);
  // A dirty page dropped from the cache (a recreated file's) is given up with its node.
  MarkClean(node);
  EraseSlot(at);
  Unlink(node->id);
  --size_;
}

void PageCache::MarkDirty(CacheNode* node) {
  assert(Find(node->index, node->page) == node);
  node->dirty = 1;
  if (node->dirtyAt != kNone) return;
  // The node remembers its place in the list, so MarkClean needs no search.
  node->dirtyAt = static_cast<uint32_t>(dirtyList_.size());
  dirtyList_.push_back(node);  // room reserved for every node made
}

void PageCache::MarkClean(CacheNode* node) {
  node->dirty = 0;
  const uint32_t at = node->dirtyAt;
  if (at == kNone) return;
  assert(at < dirtyList_.size() && dirtyList_[at] == node);
  // The last entry fills the gap: cleaning A in A, B, C leaves C, B.
  CacheNode* last = dirtyList_.back();
  dirtyList_[at] = last;
  last->dirtyAt = at;
  dirtyList_.pop_back();
  // Has to come last: when the node is itself the last entry, the line above the pop has just set
  // its dirtyAt again.
  node->dirtyAt = kNone;
}

// The caller makes room below the bound first. On false nothing has changed and the node is still
// the caller's.
bool PageCache::Attach(CacheNode* node) {
  assert(Cacheable(node->page));
  assert(Find(node->index, node->page) == nullptr);
  assert(size_ < bound_);
  if (2 * (size_ + 1) > slotCount_ && !Rehash(slotCount_ * 2)) return false;
  slots_[SlotOf(Key(node->index, node->page))] = Slot{Key(node->index, node->page), node->id};
  PushNewest(node->id);
  ++size_;
  return true;
}

void PageCache::Free(CacheNode* node) {
  Detach(node);
  ReleaseNode(node);
}

void PageCache::DropIndex(int index) {
  for (uint32_t id = newest_; id != kNone;) {
    // Read before Free, which clears the node's links.
    uint32_t older = links_[id].older;
    if (NodeAt(id)->index == index) Free(NodeAt(id));
    id = older;
  }
  assert(CheckInvariants());
}

// Gives up dirty pages unwritten and ends the life of every node, so no CacheNode pointer may be
// kept across it. The slot table keeps its size.
void PageCache::Clear() {
  dirtyList_ = {};
  links_ = {};
  spareNodes_ = {};
  chunkBase_ = {};
  chunks_.clear();
  carved_ = 0;
  std::fill_n(slots_, slotCount_, Slot{});
  newest_ = oldest_ = kNone;
  size_ = 0;
}

std::vector<CacheNode*>& PageCache::DirtyNodesInOrder() {
  assert(CheckInvariants());
  // Sorting a copy keeps the dirtyAt positions true and lets the caller mark nodes clean while
  // walking the result. The next call overwrites it.
  flushTable_.assign(dirtyList_.begin(), dirtyList_.end());
  std::sort(flushTable_.begin(), flushTable_.end(), [](const CacheNode* a, const CacheNode* b) {
    return a->index != b->index ? a->index < b->index : a->page < b->page;
  });
  return flushTable_;
}

bool PageCache::CheckInvariants() const {
  // Walks everything: only cheap enough for the small caches of tests.
  if (size_ > 4096) return size_ <= bound_ && dirtyList_.size() <= size_;
  for (size_t at = 0; at < dirtyList_.size(); ++at) {
    const CacheNode* n = dirtyList_[at];
    if (n->dirtyAt != at || !n->dirty || Find(n->index, n->page) != n) return false;
  }
  size_t dirty = 0;
  for (const CacheNode* n : spareNodes_)
    if (n->dirty || n->dirtyAt != kNone) return false;
  size_t listed = 0;
  std::set<uint32_t> keys;
  uint32_t newer = kNone;
  for (uint32_t id = newest_; id != kNone; id = links_[id].older) {
    const CacheNode* n = NodeAt(id);
    if (n->id != id || links_[id].newer != newer || !Cacheable(n->page)) return false;
    if (!keys.insert(Key(n->index, n->page)).second) return false;
    if (Find(n->index, n->page) != n) return false;
    if ((n->dirty != 0) != (n->dirtyAt != kNone)) return false;
    dirty += n->dirty != 0;
    newer = id;
    // Stops the walk if the links form a loop.
    if (++listed > size_) return false;
  }
  if (newer != oldest_) return false;
  size_t hashed = 0;
  for (size_t i = 0; i < slotCount_; ++i) hashed += slots_[i].key != kEmptyKey;
  // Every node made must be either attached or spare, so this fails while a caller holds one
  // between NewNode and Attach.
  return listed == size_ && hashed == size_ && dirty == dirtyList_.size() && size_ <= bound_ && 2 * size_ <= slotCount_ &&
         size_ + spareNodes_.size() == (chunks_.empty() ? 0 : (chunks_.size() - 1) * kChunkNodes + carved_);
}

}  // namespace zantp::store
