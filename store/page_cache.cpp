// The page cache: an open-addressing hash table over (index, page) and an MRU list kept
// as links between node ids, both in dense tables apart from the page images.
#include "store/page_cache.h"

#include <algorithm>
#include <cassert>
#include <sys/mman.h>

#include <new>
#include <set>
#include <utility>

namespace zantp::store {

namespace {

// Slot counts stay powers of two, since probing wraps with slotCount_ - 1 as a mask and growth is
// by doubling. 1024 slots serve 512 nodes before the first growth.
constexpr size_t kInitialSlots = 1024;
constexpr size_t kHugePage = size_t{2} << 20;

// Room for one more element, growing geometrically (reserve alone may grow by exactly one).
template <typename T>
void ReserveOneMore(std::vector<T>& v) {
  if (v.capacity() <= v.size()) v.reserve(std::max<size_t>(16, 2 * v.capacity()));
}

uint64_t Key(int index, int32_t page) {
  // The casts to unsigned keep a negative index or page from spilling into the other half. With
  // the index on top, keys sort by index, then page: (1, 2) gives 0x100000002.
  return (static_cast<uint64_t>(static_cast<uint16_t>(index)) << 32) | static_cast<uint32_t>(page);
}

}  // namespace

PageCache::PageCache(size_t bound) : bound_(bound < 1 ? 1 : bound) {
  if (!Rehash(kInitialSlots)) throw std::bad_alloc();
}

PageCache::~PageCache() { Clear(); }

PageCache::Block PageCache::AllocateBlock(size_t bytes) {
  if (bytes < kHugePage) return Block(std::malloc(bytes));
  // aligned_alloc wants a size that is a multiple of the alignment, so 3 MiB becomes 4 MiB.
  bytes = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  Block block(std::aligned_alloc(kHugePage, bytes));
  if (block) madvise(block.get(), bytes, MADV_HUGEPAGE);  // a hint: fine if refused
  return block;
}

void PageCache::SetBound(size_t bound) {
  bound_ = bound < 1 ? 1 : bound;
  assert(size_ <= bound_);
}

size_t PageCache::Home(uint64_t key) const {
  // Fibonacci hashing: consecutive pages of one file spread over the whole table.
  return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> slotShift_);
}

// Linear probing: returns the slot that holds the key, or else the empty one where it would go, so
// lookup and insertion share it. The loop ends because Attach keeps at least half of the slots
// empty.
size_t PageCache::SlotOf(uint64_t key) const {
  const size_t mask = slotCount_ - 1;
  size_t at = Home(key);
  while (slots_[at].key != key && slots_[at].key != kEmptyKey) at = (at + 1) & mask;
  return at;
}

bool PageCache::Rehash(size_t slots) {
  // Taken before any member changes, so a failure leaves the old table in use.
  Block memory = AllocateBlock(slots * sizeof(Slot));
  if (!memory) return false;
  Slot* fresh = static_cast<Slot*>(memory.get());
  std::uninitialized_fill_n(fresh, slots, Slot{});
  // Holds the old slots until the return, because the loop below still reads them.
  Block oldMemory = std::move(slotMemory_);
  const Slot* old = slots_;
  const size_t oldCount = slotCount_;
  slotMemory_ = std::move(memory);
  slots_ = fresh;
  slotCount_ = slots;
  int bits = 0;
  while ((size_t{1} << bits) < slots) ++bits;
  slotShift_ = 64 - bits;
  // SlotOf works with the new slots_, slotCount_ and slotShift_, so all three must be set by now.
  // Ids are copied as they are; nodes and links don't move.
  for (size_t i = 0; i < oldCount; ++i)
    if (old[i].key != kEmptyKey) slots_[SlotOf(old[i].key)] = old[i];
  return true;
}

void PageCache::EraseSlot(size_t at) {
  // Backward-shift deletion keeps every run unbroken without tombstones.
  const size_t mask = slotCount_ - 1;
  size_t hole = at;
  for (size_t next = (hole + 1) & mask; slots_[next].key != kEmptyKey; next = (next + 1) & mask) {
    // With 1024 slots, hole 5 and next 7, an entry with home 6 stays, while one with home 5 moves,
    // as a probe from 5 would stop at the hole. Across the end, with hole 1022 and next 1, homes
    // 1023, 0 and 1 stay.
    size_t home = Home(slots_[next].key);
    // Move the entry into the hole unless its home lies cyclically in (hole, next].
    bool stays = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
    if (!stays) {
      slots_[hole] = slots_[next];
      hole = next;
    }
  }
  slots_[hole] = Slot{};
}

CacheNode* PageCache::Find(int index, int32_t page) const {
  const Slot& s = slots_[SlotOf(Key(index, page))];
  return s.key == kEmptyKey ? nullptr : nodes_[s.id];
}

CacheNode* PageCache::Lookup(int index, int32_t page) {
  const Slot& s = slots_[SlotOf(Key(index, page))];
  if (s.key == kEmptyKey) return nullptr;
  CacheNode* node = nodes_[s.id];
  const char* bytes = reinterpret_cast<const char*>(node);
  // Starts loading the whole node while the list is relinked, which touches only links_.
  for (size_t offset = 0; offset < sizeof(CacheNode); offset += 64) __builtin_prefetch(bytes + offset);
  if (s.id != newest_) {
    Unlink(s.id);
    PushNewest(s.id);
  }
  return node;
}

// The id must be in the list; at either end, newest_ or oldest_ moves to the neighbour instead.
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

CacheNode* PageCache::NewNode() {
  if (spareNodes_.empty()) {
    constexpr size_t kPerChunk = 8 * kHugePage / sizeof(CacheNode);
    try {
      // Room for the nodes of all chunks, this one included, so that ReleaseNode never has to
      // allocate. Both reserves come before the chunk, so a failure here has nothing to undo.
      spareNodes_.reserve(chunks_.size() * kPerChunk + kPerChunk);
      chunks_.reserve(chunks_.size() + 1);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    Block chunk = AllocateBlock(kPerChunk * sizeof(CacheNode));
    if (!chunk) return nullptr;
    auto* nodes = static_cast<CacheNode*>(chunk.get());
    // Pushed from the last to the first, so that nodes are handed out in ascending address order.
    for (size_t i = kPerChunk; i-- > 0;) spareNodes_.push_back(new (&nodes[i]) CacheNode());
    chunks_.push_back(std::move(chunk));
  }
  CacheNode* node = spareNodes_.back();
  spareNodes_.pop_back();
  return node;
}

void PageCache::ReleaseNode(CacheNode* node) { spareNodes_.push_back(node); }  // room reserved

void PageCache::Detach(CacheNode* node) {
  // The slot is found through the node's index and page, so a caller reusing the node changes them
  // only after this call.
  size_t at = SlotOf(Key(node->index, node->page));
  assert(slots_[at].id == node->id);
  EraseSlot(at);
  Unlink(node->id);
  nodes_[node->id] = nullptr;
  freeIds_.push_back(node->id);  // never grows: one id was taken for this node
  --size_;
}

// Whatever can fail comes first: on false the node is in neither the table nor the list, and
// remains the caller's.
bool PageCache::Attach(CacheNode* node) {
  assert(Find(node->index, node->page) == nullptr);
  assert(size_ < bound_);
  try {
    // Keeps the table at most half full: the 513th node takes 1024 slots to 2048.
    if (2 * (size_ + 1) > slotCount_ && !Rehash(slotCount_ * 2)) return false;
    if (freeIds_.empty()) {
      ReserveOneMore(nodes_);
      ReserveOneMore(links_);
      // Room for every id at once, which lets Detach give one back without allocating. The three
      // reserves precede the pushes, so nodes_ and links_ stay equally long.
      if (freeIds_.capacity() < nodes_.size() + 1) freeIds_.reserve(nodes_.capacity());
      freeIds_.push_back(static_cast<uint32_t>(nodes_.size()));
      nodes_.push_back(nullptr);
      links_.push_back(Link{});
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  node->id = freeIds_.back();
  freeIds_.pop_back();
  nodes_[node->id] = node;
  // The slot is looked up only now, as a rehash above would have moved it.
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
    // Read before Free, which resets this id's links.
    uint32_t older = links_[id].older;
    if (nodes_[id]->index == index) Free(nodes_[id]);
    id = older;
  }
  assert(CheckInvariants());
}

void PageCache::Clear() {
  nodes_ = {};
  links_ = {};
  freeIds_ = {};
  spareNodes_ = {};
  chunks_.clear();
  // The table keeps its grown size and is only emptied; ids start from 0 again, and node pointers
  // held by callers are no longer valid.
  std::fill_n(slots_, slotCount_, Slot{});
  newest_ = oldest_ = kNone;
  size_ = 0;
}

std::vector<CacheNode*>& PageCache::DirtyNodesInOrder() {
  assert(CheckInvariants());
  flushTable_.clear();
  flushTable_.reserve(std::min(bound_, size_));
  for (CacheNode* n : nodes_)
    if (n != nullptr && n->dirty) flushTable_.push_back(n);
  std::sort(flushTable_.begin(), flushTable_.end(), [](const CacheNode* a, const CacheNode* b) {
    return Key(a->index, a->page) < Key(b->index, b->page);
  });
  // The caller gets the member table itself, which the next call overwrites.
  return flushTable_;
}

size_t PageCache::DirtyCount() const {
  size_t d = 0;
  for (const CacheNode* n : nodes_) d += n != nullptr && n->dirty != 0;
  return d;
}

bool PageCache::CheckInvariants() const {
  // Walks everything: only cheap enough for the small caches of tests.
  if (size_ > 4096) return size_ <= bound_;
  size_t listed = 0;
  std::set<uint64_t> keys;
  uint32_t newer = kNone;
  for (uint32_t id = newest_; id != kNone; id = links_[id].older) {
    const CacheNode* n = nodes_[id];
    if (n == nullptr || n->id != id || links_[id].newer != newer) return false;
    if (!keys.insert(Key(n->index, n->page)).second) return false;
    if (Find(n->index, n->page) != n) return false;
    newer = id;
    // Ends the walk as soon as the list proves longer than size_.
    if (++listed > size_) return false;
  }
  if (newer != oldest_) return false;
  size_t hashed = 0, held = 0;
  for (size_t i = 0; i < slotCount_; ++i) hashed += slots_[i].key != kEmptyKey;
  for (const CacheNode* n : nodes_) held += n != nullptr;
  // List, hash table and node table must agree on the count, and the half-full rule that ends
  // SlotOf's probing must hold.
  return listed == size_ && hashed == size_ && held == size_ && size_ <= bound_ && 2 * size_ <= slotCount_;
}

}  // namespace zantp::store
