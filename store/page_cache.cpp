// The page cache: chained hash table over (index, page) plus an intrusive MRU list.
#include "store/page_cache.h"

#include <algorithm>
#include <cassert>
#include <new>
#include <set>
#include <utility>

namespace zantp::store {

namespace {

constexpr size_t kInitialBuckets = 1024;

uint64_t Key(int index, int32_t page) {
  return (static_cast<uint64_t>(static_cast<uint16_t>(index)) << 32) | static_cast<uint32_t>(page);
}

}  // namespace

PageCache::PageCache(size_t bound) : bound_(bound < 1 ? 1 : bound) { Rehash(kInitialBuckets); }

PageCache::~PageCache() { Clear(); }

void PageCache::SetBound(size_t bound) {
  bound_ = bound < 1 ? 1 : bound;
  assert(size_ <= bound_);
}

size_t PageCache::Bucket(int index, int32_t page) const {
  // Fibonacci hashing: consecutive pages of one file spread over the whole table.
  return static_cast<size_t>((Key(index, page) * 0x9E3779B97F4A7C15ull) >> bucketShift_);
}

void PageCache::Rehash(size_t buckets) {
  std::vector<CacheNode*> old = std::move(buckets_);
  buckets_.assign(buckets, nullptr);
  int bits = 0;
  while ((size_t{1} << bits) < buckets) ++bits;
  bucketShift_ = 64 - bits;
  for (CacheNode* head : old) {
    while (head != nullptr) {
      CacheNode* next = head->hashNext;
      size_t b = Bucket(head->index, head->page);
      head->hashNext = buckets_[b];
      buckets_[b] = head;
      head = next;
    }
  }
}

CacheNode* PageCache::Find(int index, int32_t page) const {
  for (CacheNode* n = buckets_[Bucket(index, page)]; n != nullptr; n = n->hashNext)
    if (n->page == page && n->index == index) return n;
  return nullptr;
}

void PageCache::Unlink(CacheNode* node) {
  if (node->newer != nullptr) node->newer->older = node->older; else newest_ = node->older;
  if (node->older != nullptr) node->older->newer = node->newer; else oldest_ = node->newer;
  node->newer = node->older = nullptr;
}

void PageCache::Touch(CacheNode* node) {
  if (node == newest_) return;
  Unlink(node);
  node->older = newest_;
  if (newest_ != nullptr) newest_->newer = node;
  newest_ = node;
  if (oldest_ == nullptr) oldest_ = node;
}

CacheNode* PageCache::NewNode() { return new (std::nothrow) CacheNode(); }

void PageCache::Detach(CacheNode* node) {
  CacheNode** link = &buckets_[Bucket(node->index, node->page)];
  while (*link != node) {
    assert(*link != nullptr);
    link = &(*link)->hashNext;
  }
  *link = node->hashNext;
  node->hashNext = nullptr;
  Unlink(node);
  --size_;
}

void PageCache::Attach(CacheNode* node) {
  assert(Find(node->index, node->page) == nullptr);
  assert(size_ < bound_);
  if (size_ + 1 > buckets_.size()) Rehash(buckets_.size() * 2);
  size_t b = Bucket(node->index, node->page);
  node->hashNext = buckets_[b];
  buckets_[b] = node;
  node->newer = nullptr;
  node->older = newest_;
  if (newest_ != nullptr) newest_->newer = node;
  newest_ = node;
  if (oldest_ == nullptr) oldest_ = node;
  ++size_;
}

void PageCache::Free(CacheNode* node) {
  Detach(node);
  delete node;
}

void PageCache::DropIndex(int index) {
  CacheNode* n = newest_;
  while (n != nullptr) {
    CacheNode* older = n->older;
    if (n->index == index) Free(n);
    n = older;
  }
  assert(CheckInvariants());
}

void PageCache::Clear() {
  CacheNode* n = newest_;
  while (n != nullptr) {
    CacheNode* older = n->older;
    delete n;
    n = older;
  }
  newest_ = oldest_ = nullptr;
  std::fill(buckets_.begin(), buckets_.end(), nullptr);
  size_ = 0;
}

std::vector<CacheNode*>& PageCache::DirtyNodesInOrder() {
  assert(CheckInvariants());
  flushTable_.clear();
  if (flushTable_.capacity() < std::min(bound_, size_)) flushTable_.reserve(std::min(bound_, size_));
  for (CacheNode* n = newest_; n != nullptr; n = n->older)
    if (n->dirty) flushTable_.push_back(n);
  std::sort(flushTable_.begin(), flushTable_.end(), [](const CacheNode* a, const CacheNode* b) {
    return Key(a->index, a->page) < Key(b->index, b->page);
  });
  return flushTable_;
}

size_t PageCache::DirtyCount() const {
  size_t d = 0;
  for (CacheNode* n = newest_; n != nullptr; n = n->older) d += n->dirty != 0;
  return d;
}

bool PageCache::CheckInvariants() const {
  // Walks everything: only cheap enough for the small caches of tests.
  if (size_ > 4096) return size_ <= bound_;
  size_t listed = 0;
  std::set<uint64_t> keys;
  const CacheNode* newer = nullptr;
  for (const CacheNode* n = newest_; n != nullptr; n = n->older) {
    if (n->newer != newer) return false;
    if (!keys.insert(Key(n->index, n->page)).second) return false;
    if (Find(n->index, n->page) != n) return false;
    newer = n;
    ++listed;
  }
  if (newer != oldest_) return false;
  size_t hashed = 0;
  for (const CacheNode* head : buckets_)
    for (const CacheNode* n = head; n != nullptr; n = n->hashNext) ++hashed;
  return listed == size_ && hashed == size_ && size_ <= bound_;
}

}  // namespace zantp::store
