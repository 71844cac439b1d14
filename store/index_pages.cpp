// Index files and their pages: straight transfers between a file and an image, and the
// cached page operations (read, write, look, flush) over the shared page cache.
//
// A new page (at or beyond the end of its file) is stored in the cache as a dirty page like
// any other: the next flush writes it together with its neighbours, in one run per stretch of
// consecutive pages and in ascending order, so the file still grows in page order, with far
// fewer writes than one per new page. Until then the store counts the file's pages itself
// (IndexFileState::pages), including those still waiting in the cache: every page that the count takes
// in and the file does not hold yet is in the cache and dirty (an evicted one has been
// written), so a flush leaves no hole.
//
// A header page (page 0) names the root of its tree, so it reaches the file only after the
// pages it may name: a flush writes it after every other page of its file, and when its root
// differs from the one in the file's header on disk, syncs the file first. The cache never
// reuses the node of a changed header while it holds any other page to reuse. A header
// written by an interrupted flush therefore names a tree that is on disk.
//
// Pages come from files that may be damaged, so every page comes in from its file through
// LoadPage, which checks it before anything follows its links, whether it goes into the cache
// or is looked at in the file's mapping; a bad page gives kStatusIoError and never a read or
// write outside a buffer.
#include <algorithm>
#include <cassert>
#include <cstring>

#include "store/internal/index_file_state.h"
#include "store/internal/page_cache.h"
#include "store/store.h"

namespace zantp::store {

namespace {

std::string PageName(const std::string& file, int32_t page) {
  return file + " page " + std::to_string(page);
}

// The whole pages that the file itself holds now.
platform::Status PagesInFile(platform::File& file, int32_t* pages) {
  uint64_t length = 0;
  platform::Status s = file.Length(&length);
  *pages = s.ok() ? static_cast<int32_t>(std::min<uint64_t>(length / kPageSize, INT32_MAX)) : 0;
  return s;
}

// Cached images hold a page's used bytes and zeros after them, so that what a read hands
// out depends only on the file and never on which page a reused node held before.
void ZeroTail(int index, PageImage& node) {
  const size_t used = static_cast<size_t>(kIndexShapes[index].usedBytes);
  std::memset(node.bytes.data() + used, 0, kPageImageSize - used);
}

void StoreUsedBytes(int index, PageImage& node, const PageImage& image) {
  std::memcpy(node.bytes.data(), image.bytes.data(), static_cast<size_t>(kIndexShapes[index].usedBytes));
  ZeroTail(index, node);
}

}  // namespace

platform::File* Store::IndexFile(int index) {
  assert(index >= 0 && index < kIndexCount);
  return index_[index]->file.get();
}

const uint8_t* Store::MappedPage(int index, int32_t page, StoreStatus* status) {
  *status = kStatusOk;
  bool faulted = false;
  const uint8_t* bytes = index_[index]->Mapped(page, &faulted);
  if (faulted)
    *status = Fail("cannot read " + Path(Indexes[index].fileName) +
                   ": a part of it could not be read (the file was cut shorter while in use, or the disk failed)");
  return bytes;
}

StoreStatus Store::OpenIndexFile(int index) {
  index_[index]->Close();
  std::unique_ptr<platform::File> file;
  const std::string path = Path(Indexes[index].fileName);
  platform::Status s = readOnly_ ? fs_.OpenReadOnly(path, &file) : fs_.Open(path, &file);
  if (!s.ok()) return Fail(s.message());
  s = PagesInFile(*file, &index_[index]->pages);
  index_[index]->file = std::move(file);
  index_[index]->diskRoot = IndexFileState::kNoRootOnDisk;
  if (!s.ok()) return Fail(s.message());
  return kStatusOk;
}

StoreStatus Store::RecreateIndexFile(int index) {
  if (readOnly_) return Fail(Path(Indexes[index].fileName) + ": the address book is open for reading only");
  index_[index]->Close();
  // Pages of the old file must never be written into the new one.
  pageCache_->DropIndex(index);
  std::unique_ptr<platform::File> file;
  platform::Status s = fs_.Create(Path(Indexes[index].fileName), &file);
  if (!s.ok()) return Fail(s.message());
  index_[index]->file = std::move(file);
  index_[index]->pages = 0;
  index_[index]->diskRoot = IndexFileState::kNoRootOnDisk;
  return kStatusOk;
}

StoreStatus Store::SyncIndexFile(int index) {
  if (!index_[index]->file) return kStatusOk;
  platform::Status s = index_[index]->file->Sync();
  if (s.ok()) return kStatusOk;
  LastError = s.message();
  return kStatusIoError;
}

int32_t Store::IndexPageCount(int index) {
  // The file's length as the store sees it: new pages count from the moment they are
  // stored, whether the flush has written them yet or not.
  return IndexFile(index) == nullptr ? 0 : index_[index]->pages;
}

StoreStatus Store::ReadPageFile(int index, int32_t page, PageImage& image) {
  const std::string& name = Indexes[index].fileName;
  platform::File* file = IndexFile(index);
  if (file == nullptr) return Fail(Path(name) + " is not open");
  if (page < 0) return Fail(PageName(Path(name), page) + ": no such page");
  // From the file's mapping where it can (no system call a page), else read into a buffer of
  // its own so that the padding of the write buffer stays zero.
  StoreStatus mappedStatus;
  const uint8_t* mapped = MappedPage(index, page, &mappedStatus);
  if (mappedStatus != kStatusOk) return mappedStatus;
  std::array<uint8_t, kPageSize> buffer;
  if (mapped == nullptr) {
    size_t got = 0;
    platform::Status s = file->Read(static_cast<uint64_t>(page) * kPageSize, buffer.data(), kPageSize, &got);
    if (!s.ok()) return Fail(s.message());
    if (got != kPageSize) return Fail(PageName(Path(name), page) + ": beyond the end of the file");
    mapped = buffer.data();
  }
  std::memcpy(image.bytes.data(), mapped, static_cast<size_t>(kIndexShapes[index].usedBytes));
  if (page == 0) index_[index]->diskRoot = image.Root();
  return kStatusOk;
}

StoreStatus Store::WritePageFile(int index, int32_t page, const PageImage& image) {
  const std::string& name = Indexes[index].fileName;
  platform::File* file = IndexFile(index);
  if (file == nullptr) return Fail(Path(name) + " is not open");
  if (page < 0) return Fail(PageName(Path(name), page) + ": no such page");
  std::array<uint8_t, kPageSize>& buffer = index_[index]->transfer;
  std::memcpy(buffer.data(), image.bytes.data(), static_cast<size_t>(kIndexShapes[index].usedBytes));
  platform::Status s = file->Write(static_cast<uint64_t>(page) * kPageSize, buffer.data(), kPageSize);
  if (!s.ok()) return Fail(s.message());
  index_[index]->pages = std::max(index_[index]->pages, page + 1);
  if (page == 0) index_[index]->diskRoot = image.Root();
  return kStatusOk;
}

StoreStatus Store::WritePageRun(int index, CacheNode* const* nodes, size_t count) {
  if (count == 1) return WritePageFile(index, nodes[0]->page, nodes[0]->image);
  const std::string& name = Indexes[index].fileName;
  platform::File* file = IndexFile(index);
  if (file == nullptr) return Fail(Path(name) + " is not open");
  const size_t used = static_cast<size_t>(kIndexShapes[index].usedBytes);
  runBuffer_.resize(count * kPageSize);
  for (size_t i = 0; i < count; ++i) {
    uint8_t* out = runBuffer_.data() + i * kPageSize;
    std::memcpy(out, nodes[i]->image.bytes.data(), used);
    std::memset(out + used, 0, kPageSize - used);
  }
  const int32_t first = nodes[0]->page;
  assert(first > 0);  // a header page goes out alone, through WriteHeader
  platform::Status s = file->Write(static_cast<uint64_t>(first) * kPageSize, runBuffer_.data(), count * kPageSize);
  if (!s.ok()) return Fail(s.message());
  index_[index]->pages = std::max(index_[index]->pages, first + static_cast<int32_t>(count));
  return kStatusOk;
}

StoreStatus Store::CheckPage(int index, int32_t page, const PageImage& image, int32_t filePages) {
  if (page == 0) return kStatusOk;  // the header page holds counts, not links
  const IndexShape& shape = kIndexShapes[index];
  // The page's name is made only for a failure: a walk checks every page it passes.
  const auto where = [&] { return PageName(Path(Indexes[index].fileName), page); };
  auto inFile = [&](int32_t link) { return link >= 1 && link < filePages; };
  int16_t count = image.Count();
  if (count < 0 || count > shape.maxKeys) return Fail(where() + ": count " + std::to_string(count) + " out of range");
  if (image.Leftmost() != 0 && !inFile(image.Leftmost()))
    return Fail(where() + ": leftmost child " + std::to_string(image.Leftmost()) + " outside the file");
  for (int32_t link : {image.Prev(), image.Next()})
    if (link != 0 && link != -1 && !inFile(link))
      return Fail(where() + ": leaf link " + std::to_string(link) + " outside the file");
  for (int slot = 0; slot < count; ++slot) {
    int32_t child = EntryChild(image.Entry(shape.entrySize, slot));
    if (child != 0 && !inFile(child))
      return Fail(where() + " slot " + std::to_string(slot) + ": child " + std::to_string(child) + " outside the file");
  }
  return kStatusOk;
}

StoreStatus Store::WriteBack(CacheNode* node) {
  if (node->page == 0) return WriteHeader(node);
  StoreStatus st = WritePageFile(node->index, node->page, node->image);
  if (st == kStatusOk) pageCache_->MarkClean(node);
  return st;
}

StoreStatus Store::WriteHeader(CacheNode* header) {
  const int index = header->index;
  if (header->image.Root() != index_[index]->diskRoot) {
    // The new root and the pages below it go first, and are made durable.
    std::vector<CacheNode*> pages;
    for (CacheNode* node : pageCache_->DirtyNodes())
      if (node->index == index && node->page != 0) pages.push_back(node);
    std::sort(pages.begin(), pages.end(), [](const CacheNode* a, const CacheNode* b) { return a->page < b->page; });
    for (CacheNode* node : pages)
      if (StoreStatus st = WriteBack(node); st != kStatusOk) return st;
    if (SyncIndexFile(index) != kStatusOk) return Fail(LastError);
  }
  StoreStatus st = WritePageFile(index, 0, header->image);
  if (st == kStatusOk) pageCache_->MarkClean(header);
  return st;
}

CacheNode* Store::ObtainNode(StoreStatus* status) {
  *status = kStatusOk;
  if (!pageCache_->AtBound()) {
    if (CacheNode* node = pageCache_->NewNode()) return node;
    if (pageCache_->empty()) {
      *status = Fail("no memory for an index page");
      return nullptr;
    }
  }
  // Reuse the least recently used node. Only a dirty page needs writing back: a clean one
  // already matches its file. A changed header is passed over while there is another node,
  // since writing it early costs a sync when its root has moved.
  CacheNode* node = pageCache_->LeastRecent();
  for (int k = 0; k < kIndexCount && node->dirty && node->page == 0; ++k) {
    pageCache_->Touch(node);
    node = pageCache_->LeastRecent();
  }
  if (node->dirty && (*status = WriteBack(node)) != kStatusOk) return nullptr;
  pageCache_->Detach(node);
  return node;
}

const PageImage* Store::LoadPage(int index, int32_t page, PageImage* into, StoreStatus* status) {
  const PageImage* image = into;
  if (into == nullptr) {
    const uint8_t* mapped = MappedPage(index, page, status);
    if (mapped == nullptr) return nullptr;  // *status says whether it failed
    image = reinterpret_cast<const PageImage*>(mapped);
  } else if ((*status = ReadPageFile(index, page, *into)) != kStatusOk) {
    return nullptr;
  }
  if ((*status = CheckPage(index, page, *image, index_[index]->pages)) != kStatusOk) return nullptr;
  return image;
}

CacheNode* Store::CachedPage(int index, int32_t page, StoreStatus* status) {
  *status = kStatusOk;
  if (CacheNode* node = pageCache_->Lookup(index, page)) return node;
  const int32_t filePages = index_[index]->pages;
  if (page < 0 || page >= filePages) {
    *status = Fail(PageName(Path(Indexes[index].fileName), page) + ": outside the file");
    return nullptr;
  }
  CacheNode* node = ObtainNode(status);
  if (node == nullptr) return nullptr;
  if (LoadPage(index, page, &node->image, status) == nullptr) {
    pageCache_->ReleaseNode(node);
    return nullptr;
  }
  ZeroTail(index, node->image);
  node->index = static_cast<int16_t>(index);
  node->page = page;
  if (!pageCache_->Attach(node)) {
    pageCache_->ReleaseNode(node);
    *status = Fail("no memory for the page cache");
    return nullptr;
  }
  return node;
}

PageImage* Store::EditPage(int index, int32_t page, StoreStatus* status) {
  CacheNode* node = CachedPage(index, page, status);
  if (node == nullptr) return nullptr;
  pageCache_->MarkDirty(node);
  return &node->image;
}

const PageImage* Store::PeekPage(int index, int32_t page, StoreStatus* status) {
  CacheNode* node = CachedPage(index, page, status);
  return node == nullptr ? nullptr : &node->image;
}

StoreStatus Store::ReadPage(int index, int32_t page, PageImage& image) {
  StoreStatus st;
  CacheNode* node = CachedPage(index, page, &st);
  if (node == nullptr) return st;
  image = node->image;
  return kStatusOk;
}

StoreStatus Store::WritePage(int index, int32_t page, const PageImage& image) {
  if (CacheNode* node = pageCache_->Find(index, page)) {
    StoreUsedBytes(index, node->image, image);
    pageCache_->MarkDirty(node);
    pageCache_->Touch(node);
    return kStatusOk;
  }
  if (!PageCache::Cacheable(page)) return Fail(PageName(Path(Indexes[index].fileName), page) + ": no such page");
  StoreStatus st;
  CacheNode* node = ObtainNode(&st);
  if (node == nullptr) return st;
  StoreUsedBytes(index, node->image, image);
  node->index = static_cast<int16_t>(index);
  node->page = page;
  if (!pageCache_->Attach(node)) {
    pageCache_->ReleaseNode(node);
    return Fail("no memory for the page cache");
  }
  pageCache_->MarkDirty(node);
  // A page beyond the end waits in the cache for the flush (or its eviction) like any
  // changed page; from now on it counts as part of the file.
  index_[index]->pages = std::max(index_[index]->pages, page + 1);
  return kStatusOk;
}

StoreStatus Store::FlushPages(bool release) {
  // Runs of consecutive pages go out in one write each: the same bytes in the same order
  // as page by page, with far fewer calls after a rebuild.
  constexpr size_t kMaxRun = 64;
  StoreStatus result = kStatusOk;
  std::vector<CacheNode*>& dirty = pageCache_->DirtyNodesInOrder();
  for (size_t i = 0; i < dirty.size();) {
    // One file at a time; its header, first in the order, after all its other pages.
    const int index = dirty[i]->index;
    CacheNode* header = dirty[i]->page == 0 ? dirty[i++] : nullptr;
    while (i < dirty.size() && dirty[i]->index == index) {
      size_t n = 1;
      while (i + n < dirty.size() && n < kMaxRun && dirty[i + n]->index == index &&
             dirty[i + n]->page == dirty[i]->page + static_cast<int32_t>(n))
        ++n;
      // Pages that cannot be written stay dirty (unless the cache is emptied) so that a
      // later flush tries again; the error is reported either way.
      if (WritePageRun(index, &dirty[i], n) == kStatusOk) {
        for (size_t k = 0; k < n; ++k) pageCache_->MarkClean(dirty[i + k]);
      } else {
        result = kStatusIoError;
      }
      i += n;
    }
    if (header != nullptr && WriteHeader(header) != kStatusOk) result = kStatusIoError;
  }
  if (release) {
    pageCache_->Clear();
    // Pages that could not be written are gone with the cache: count only what the files
    // hold, so that nothing reads a new page that never reached its file.
    if (result != kStatusOk)
      for (int index = 0; index < kIndexCount; ++index)
        if (platform::File* file = IndexFile(index)) PagesInFile(*file, &index_[index]->pages);
  }
  return result;
}

size_t Store::CachedPages() const { return pageCache_->size(); }

StoreStatus Store::SetPageCacheBound(size_t pages) {
  if (pages < 1) pages = 1;
  while (pageCache_->size() > pages) {
    CacheNode* node = pageCache_->LeastRecent();
    if (node->dirty) {
      StoreStatus st = WriteBack(node);
      if (st != kStatusOk) return st;
    }
    pageCache_->Free(node);
  }
  pageCache_->SetBound(pages);
  return kStatusOk;
}

}  // namespace zantp::store
