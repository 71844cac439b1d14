// Insertion into the B+-tree of an index, and the marking of an entry as deleted.
//
// Keys are only ever added. A full page splits: a leaf keeps the first SplitPoint entries
// and hands a copy of the new leaf's first key up; an inner page keeps SplitPoint entries,
// hands entry SplitPoint up and moves the rest. A root split makes the newest page the root.
// The descent looks at the cached images without copying them; only the page that changes
// is altered (in place when it has room, through two page images when it splits).
#include <cassert>
#include <cstring>

#include "store/page_cache.h"
#include "store/store.h"

namespace zantp::store {

namespace {

// memcmp over the key bytes (at least 14), with the first eight compared as one number:
// most comparisons on a descent are decided there without a library call.
static_assert(kIndexShapes[0].keyBytes >= 8 && kIndexShapes[1].keyBytes >= 8);

int CompareKeys(const uint8_t* a, const uint8_t* b, size_t n) {
  uint64_t x, y;
  std::memcpy(&x, a, 8);
  std::memcpy(&y, b, 8);
  if (x != y) return __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;
  return std::memcmp(a + 8, b + 8, n - 8);
}

}  // namespace

StoreStatus Store::InsertKey(int index, RecNo recNo, IndexPosition& position) {
  const IndexShape& shape = kIndexShapes[index];
  IndexDef& def = Indexes[index];
  InsertState st;
  uint8_t* x = st.entry.data();
  SetEntryDeleted(x, static_cast<int16_t>(WorkRecord.DeletedFlag()));
  SetEntryChild(x, 0);
  SetEntryRecNo(x, recNo);
  std::memcpy(EntryKey(x), WorkRecord.bytes.data() + shape.keyOffset, static_cast<size_t>(shape.keyBytes));
  st.lastPage = def.lastPage;
  st.position = &position;

  const int32_t oldRoot = def.root;
  StoreStatus status = kStatusOk;
  if (oldRoot > 0) {
    status = InsertInSubtree(index, oldRoot, st);
  } else {
    position = IndexPosition{0, 1};
  }
  if (status == kStatusOk && st.promote) {
    // A new root: the only leaf of an empty tree, or the parent of a split root.
    PageImage& root = PageBuffer;
    root.SetCount(1);
    std::memcpy(root.Entry(shape.entrySize, 0), x, static_cast<size_t>(shape.entrySize));
    root.SetLeftmost(oldRoot);
    root.SetPrev(oldRoot > 0 ? 0 : -1);
    root.SetNext(oldRoot > 0 ? 0 : -1);
    st.lastPage += 1;
    status = WritePage(index, st.lastPage, root);
    if (status == kStatusOk) {
      def.root = st.lastPage;
      PageImage* header = EditPage(index, 0, &status);
      if (header != nullptr) header->SetRoot(def.root);
    }
  }
  // Pages written so far are in the file even when a later step failed.
  def.lastPage = st.lastPage;
  return status;
}

StoreStatus Store::InsertInSubtree(int index, int32_t page, InsertState& st) {
  const IndexShape& shape = kIndexShapes[index];
  const int es = shape.entrySize;
  const int m = shape.maxKeys;
  const int s = shape.splitPoint;
  uint8_t* x = st.entry.data();

  // Each level keeps two page images on the stack: the depth is bounded by what a sound
  // tree can have, not by the size of the file.
  if (++st.depth > kMaxTreeDepth) {
    return Fail(Path(Indexes[index].fileName) + " page " + std::to_string(page) + ": the tree is deeper than " +
                std::to_string(kMaxTreeDepth) + " levels (a child leads back up)");
  }
  StoreStatus status;
  CacheNode* node = CachedPage(index, page, &status);
  if (node == nullptr) return status;
  const PageImage* b = &node->image;

  // Binary search; among equal keys the new one goes before the first equal entry met.
  int low = 0, high = b->Count() - 1;
  while (low <= high) {
    int mid = (low + high) / 2;
    int c = CompareKeys(EntryKey(x), EntryKey(b->Entry(es, mid)), static_cast<size_t>(shape.keyBytes));
    if (c <= 0) high = mid - 1;
    if (c >= 0) low = mid + 1;
  }
  int32_t child = high < 0 ? b->Leftmost() : EntryChild(b->Entry(es, high));
  PageImage* w;
  if (child > 0) {
    status = InsertInSubtree(index, child, st);
    if (status != kStatusOk || !st.promote) return status;
    // The node may have been reused while the level below worked; fetch the page again.
    w = EditPage(index, page, &status);
    if (w == nullptr) return status;
  } else {
    // Nothing ran since the look above: the node is still this page's, and the newest.
    pageCache_->MarkDirty(node);
    w = &node->image;
  }
  const int n = w->Count();
  const int p = high + 1;
  if (p > n) return Fail(Path(Indexes[index].fileName) + " page " + std::to_string(page) + ": changed during insertion");

  if (n < m) {
    std::memmove(w->Entry(es, p + 1), w->Entry(es, p), static_cast<size_t>((n - p) * es));
    std::memcpy(w->Entry(es, p), x, static_cast<size_t>(es));
    w->SetCount(static_cast<int16_t>(n + 1));
    st.promote = 0;
    if (st.leafLevel) *st.position = IndexPosition{static_cast<int16_t>(p), page};
    return kStatusOk;
  }

  // Split: order the m + 1 entries in P's image, the last of them held apart.
  PageImage old = *w;
  PageImage fresh;
  std::array<uint8_t, 40> overflow;
  if (p == m) {
    std::memcpy(overflow.data(), x, static_cast<size_t>(es));
  } else {
    std::memcpy(overflow.data(), old.Entry(es, m - 1), static_cast<size_t>(es));
    std::memmove(old.Entry(es, p + 1), old.Entry(es, p), static_cast<size_t>((m - 1 - p) * es));
    std::memcpy(old.Entry(es, p), x, static_cast<size_t>(es));
  }
  const int32_t newPage = ++st.lastPage;
  int k;
  if (st.leafLevel) {
    st.leafLevel = 0;
    k = s;
    int32_t oldNext = old.Next();
    if (oldNext > 0) {
      PageImage* right = EditPage(index, oldNext, &status);
      if (right == nullptr) return status;
      right->SetPrev(newPage);
    }
    fresh.SetPrev(page);
    fresh.SetNext(oldNext);
    old.SetNext(newPage);
    *st.position = p < s ? IndexPosition{static_cast<int16_t>(p), page}
                         : IndexPosition{static_cast<int16_t>(p - s), newPage};
  } else {
    k = s + 1;
    fresh.SetPrev(0);
    fresh.SetNext(0);
  }
  std::memcpy(fresh.Entry(es, 0), old.Entry(es, k), static_cast<size_t>((m - k) * es));
  std::memcpy(fresh.Entry(es, m - k), overflow.data(), static_cast<size_t>(es));
  fresh.SetCount(static_cast<int16_t>(m - k + 1));
  fresh.SetLeftmost(EntryChild(old.Entry(es, s)));
  old.SetCount(static_cast<int16_t>(s));

  // The separator: the first key of the new page, or the entry moved up from an inner page.
  std::memcpy(EntryKey(x), EntryKey(old.Entry(es, s)), static_cast<size_t>(shape.keyBytes));
  SetEntryChild(x, newPage);
  SetEntryRecNo(x, -1);
  SetEntryDeleted(x, 0);

  if ((status = WritePage(index, page, old)) != kStatusOk) return status;
  return WritePage(index, newPage, fresh);
}

StoreStatus Store::MarkEntryDeleted(int index, IndexPosition position) {
  StoreStatus status = ReadPage(index, position.page, PageBuffer);
  if (status != kStatusOk) return status;
  if (position.slot < 0 || position.slot >= PageBuffer.Count()) {
    return Fail(Path(Indexes[index].fileName) + " page " + std::to_string(position.page) + ": no entry at slot " +
                std::to_string(position.slot));
  }
  SetEntryDeleted(PageBuffer.Entry(kIndexShapes[index].entrySize, position.slot), 1);
  return WritePage(index, position.page, PageBuffer);
}

}  // namespace zantp::store
