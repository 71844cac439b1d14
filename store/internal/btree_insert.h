// Insertion into the B+-tree of an index, written once for every place that holds the pages
// of a tree: the store's page cache (InsertKey) and the pages in memory of a rebuild
// (IndexBuilder). Both give the same pages, byte for byte, for the same keys in the same order.
//
// Keys are only ever added. A full page splits: a leaf keeps the first SplitPoint entries
// and hands a copy of the new leaf's first key up; an inner page keeps SplitPoint entries,
// hands entry SplitPoint up and moves the rest. A root split makes the newest page the root.
// The descent looks at the images without copying them; only the page that changes is
// altered (in place when it has room, through two page images when it splits).
//
// Pages is any type with these members:
//   const PageImage* Look(int32_t page, StoreStatus* status);  the page (loaded and checked),
//                                                              nullptr after an error
//   PageImage* Change(int32_t page, const PageImage* looked, StoreStatus* status);
//                        the page for changing in place; looked is what Look gave for it when
//                        nothing has happened since, else nullptr
//   StoreStatus Put(int32_t page, const PageImage& image);     a whole page, new or changed
//   StoreStatus Damaged(int32_t page, const std::string& what); the error for a bad tree
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "store/index_format.h"
#include "store/store.h"

namespace zantp::store {

// Key order: unsigned bytes over all key bytes (at least 14), with the first eight compared
// as one number, which decides most comparisons of a descent without a library call.
static_assert(kIndexShapes[0].keyBytes >= 8 && kIndexShapes[1].keyBytes >= 8);

inline int CompareKeys(const uint8_t* a, const uint8_t* b, size_t n) {
  uint64_t x, y;
  std::memcpy(&x, a, 8);
  std::memcpy(&y, b, 8);
  if (x != y) return __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;
  return std::memcmp(a + 8, b + 8, n - 8);
}

// What an insertion passes down and up the tree.
struct InsertState {
  std::array<uint8_t, 40> entry;  // the entry to place: the new key, then each separator
  int16_t promote = 1;            // 1 while entry still has to go into the level above
  int16_t leafLevel = 1;          // 1 until the leaf has been split
  int32_t lastPage = 0;           // working copy of lastPage
  int32_t depth = 0;
  IndexPosition* position = nullptr;
};

// Builds the entry of a new key in st: deleted flag, child 0, RecNo, the key bytes.
inline void PrepareEntry(InsertState& st, const IndexShape& shape, int16_t deleted, RecNo recNo, const uint8_t* key) {
  uint8_t* x = st.entry.data();
  SetEntryDeleted(x, deleted);
  SetEntryChild(x, 0);
  SetEntryRecNo(x, recNo);
  std::memcpy(EntryKey(x), key, static_cast<size_t>(shape.keyBytes));
}

template <class Pages>
StoreStatus InsertInSubtree(Pages& pages, const IndexShape& shape, int32_t page, InsertState& st) {
  const int es = shape.entrySize;
  const int m = shape.maxKeys;
  const int s = shape.splitPoint;
  uint8_t* x = st.entry.data();

  // Each level keeps two page images on the stack: the depth is bounded by what a sound
  // tree can have, not by the size of the file.
  if (++st.depth > kMaxTreeDepth)
    return pages.Damaged(page, "the tree is deeper than " + std::to_string(kMaxTreeDepth) + " levels (a child leads back up)");
  StoreStatus status = kStatusOk;
  const PageImage* b = pages.Look(page, &status);
  if (b == nullptr) return status;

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
    status = InsertInSubtree(pages, shape, child, st);
    if (status != kStatusOk || !st.promote) return status;
    // The levels below may have moved this page (a cache reuses nodes): fetch it again.
    w = pages.Change(page, nullptr, &status);
  } else {
    w = pages.Change(page, b, &status);
  }
  if (w == nullptr) return status;
  const int n = w->Count();
  const int p = high + 1;
  if (p > n) return pages.Damaged(page, "changed during insertion");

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
      PageImage* right = pages.Change(oldNext, nullptr, &status);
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

  if ((status = pages.Put(page, old)) != kStatusOk) return status;
  return pages.Put(newPage, fresh);
}

// Inserts the entry in st into the tree whose root is *root (0: an empty tree). When the
// tree was empty or its root split, a new root is made in rootImage and stored as the newest
// page, and *root names it. st.lastPage is the last page of the file before and after.
template <class Pages>
StoreStatus InsertIntoTree(Pages& pages, const IndexShape& shape, int32_t* root, InsertState& st, PageImage& rootImage) {
  const int32_t oldRoot = *root;
  StoreStatus status = kStatusOk;
  if (oldRoot > 0) {
    status = InsertInSubtree(pages, shape, oldRoot, st);
  } else {
    *st.position = IndexPosition{0, 1};
  }
  if (status != kStatusOk || !st.promote) return status;
  // A new root: the only leaf of an empty tree, or the parent of a split root.
  rootImage = PageImage{};
  rootImage.SetCount(1);
  std::memcpy(rootImage.Entry(shape.entrySize, 0), st.entry.data(), static_cast<size_t>(shape.entrySize));
  rootImage.SetLeftmost(oldRoot);
  rootImage.SetPrev(oldRoot > 0 ? 0 : -1);
  rootImage.SetNext(oldRoot > 0 ? 0 : -1);
  st.lastPage += 1;
  if ((status = pages.Put(st.lastPage, rootImage)) != kStatusOk) return status;
  *root = st.lastPage;
  return kStatusOk;
}

}  // namespace zantp::store
