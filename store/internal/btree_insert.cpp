// Insertion of a key through the page cache (the algorithm is in btree_insert.h), and the
// marking of an entry as deleted.
#include "store/internal/btree_insert.h"

#include "store/internal/page_cache.h"
#include "store/store.h"

namespace zantp::store {

// The pages of one index as the page cache holds them, for InsertInSubtree.
struct Store::CachedTreePages {
  Store& store;
  int index;

  const PageImage* Look(int32_t page, StoreStatus* status) {
    CacheNode* node = store.CachedPage(index, page, status);
    last = node;
    return node == nullptr ? nullptr : &node->image;
  }
  PageImage* Change(int32_t page, const PageImage* looked, StoreStatus* status) {
    // Nothing ran since the look: the node is still this page's, and the newest.
    if (looked != nullptr && last != nullptr && &last->image == looked) {
      store.pageCache_->MarkDirty(last);
      return &last->image;
    }
    return store.EditPage(index, page, status);
  }
  StoreStatus Put(int32_t page, const PageImage& image) { return store.WritePage(index, page, image); }
  StoreStatus Damaged(int32_t page, const std::string& what) {
    return store.Fail(store.Path(store.Indexes[index].fileName) + " page " + std::to_string(page) + ": " + what);
  }
  CacheNode* last = nullptr;
};

StoreStatus Store::InsertKey(int index, RecNo recNo, IndexPosition& position) {
  const IndexShape& shape = kIndexShapes[index];
  IndexDef& def = Indexes[index];
  InsertState st;
  PrepareEntry(st, shape, static_cast<int16_t>(WorkRecord.DeletedFlag()), recNo, WorkRecord.bytes.data() + shape.keyOffset);
  st.lastPage = def.lastPage;
  st.position = &position;
  CachedTreePages pages{*this, index};
  int32_t root = def.root;
  StoreStatus status = InsertIntoTree(pages, shape, &root, st, PageBuffer);
  if (status == kStatusOk && root != def.root) {
    // The new root is recorded in page 0, whose other fields keep their values.
    def.root = root;
    PageImage* header = EditPage(index, 0, &status);
    if (header != nullptr) header->SetRoot(def.root);
  }
  // Pages written so far are in the file even when a later step failed.
  def.lastPage = st.lastPage;
  return status;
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
