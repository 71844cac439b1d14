// Moving through the leaves of an index in key order, finding an entry by a key prefix or
// by record number, and the report walk over every entry.
//
// Pages are looked at in the cache through PeekPage, without copying them; the page a call
// ends on is copied into PageBuffer once, so that PageBuffer holds the last page read when
// the call returns. Nothing here writes a page or a file. Within a page a find locates its
// slot by binary search over the ascending keys, which lands where a scan from the left
// would stop.
//
// Index bytes are outside input: a walk checks every page it reaches (a leaf where a leaf
// must be, a count inside the page), bounds every descent from the root by kMaxTreeDepth
// and counts the leaves it visits against the file's page count, so bad counts, links
// outside the file and loops give kStatusIoError, never a read outside a page or a walk without end.
//
// A position on page 0 (as SetCurrentIndex leaves it) names no entry. From there the next
// move starts afresh: NextEntry and a forward skip as if the position lay before the first
// entry, PrevEntry and a backward skip as if it lay after the last one; FirstEntry and
// LastEntry simply land (never kStatusAlreadyTop or kStatusAlreadyBottom); ReportNext starts the report walk at its first
// entry.
#include <cassert>
#include <cstdint>
#include <cstring>
#include <string>

#include "store/internal/index_file_state.h"
#include "store/internal/page_cache.h"
#include "store/store.h"

namespace zantp::store {

namespace {

constexpr int kForward = 1;
constexpr int kBackward = -1;
constexpr int kReportWalk = 2;

// Field 2 is the key of index 0 ("last"), field 1 the key of index 1 ("first").
int KeyField(int index) { return index == 0 ? 2 : 1; }

// The text of the key field of record, trimmed against the field's picture.
std::string SearchText(int index, const DataRecord& record) {
  const int field = KeyField(index);
  const char* text = record.Field(field);
  std::string s(text, strnlen(text, static_cast<size_t>(kFieldSlots[field - 1].width)));
  Store::TrimToPicture(s, FieldPicture(field));
  return s;
}

// Compares text with the first text.size() bytes of a key, unsigned: negative when the
// text is below the key, 0 when it is a prefix of it, positive when it is above. The text
// is never longer than the key (a field's width is one less than its slot).
int PrefixCompare(const std::string& text, const uint8_t* key) {
  if (text.empty()) return 0;
  return std::memcmp(text.data(), key, text.size());
}

// The first slot of a page whose key the text does not exceed (count when there is none).
// The keys of a page ascend, and with them the prefix comparison falls, so a binary search
// finds the slot that a scan from the left would stop at.
int FirstNotBelow(const PageImage& p, int entrySize, int count, const std::string& text) {
  int low = 0, high = count;
  while (low < high) {
    const int mid = (low + high) / 2;
    if (PrefixCompare(text, EntryKey(p.Entry(entrySize, mid))) > 0) low = mid + 1;
    else high = mid;
  }
  return low;
}

}  // namespace

// ---- Helpers ---------------------------------------------------------------------------

const PageImage* Store::NavPage(int index, int32_t page, StoreStatus* status) {
  // A walk mostly stays on the page it looked at last, which is then the most recently
  // used one: no hash lookup and no reordering needed.
  if (const CacheNode* mru = pageCache_->MostRecent(); mru != nullptr && mru->page == page && mru->index == index) {
    *status = kStatusOk;
    return &mru->image;
  }
  if (CacheNode* node = pageCache_->Lookup(index, page)) {
    *status = kStatusOk;
    return &node->image;
  }
  // Not in the cache: looked at where the index file's mapping holds it, checked as a page
  // loaded into the cache is, and not copied (a walk over a large book would otherwise copy
  // every page it passes into the process).
  if (page > 0 && page < index_[index]->pages) {
    const PageImage* image = LoadPage(index, page, nullptr, status);
    if (image != nullptr || *status != kStatusOk) return image;
  }
  return PeekPage(index, page, status);
}

void Store::HoldPage(const PageImage& image) {
  // A copy of a length the compiler cannot see goes to the library's vector copy, several
  // times faster for a kilobyte than the string move that a plain assignment becomes.
  static volatile size_t bytes = kPageImageSize;
  std::memcpy(PageBuffer.bytes.data(), image.bytes.data(), bytes);
}

const PageImage* Store::LeafPage(int index, int32_t page, StoreStatus* status) {
  const PageImage* p = NavPage(index, page, status);
  if (p == nullptr) {
    if (*status == kStatusOk) *status = Fail("page " + std::to_string(page) + " of " + Indexes[index].fileName + " cannot be read");
    return nullptr;
  }
  if (!p->IsLeaf() || p->Count() < 0 || p->Count() > Indexes[index].maxKeys) {
    *status = Fail("page " + std::to_string(page) + " of " + Indexes[index].fileName +
                   " is not a leaf with a valid count");
    return nullptr;
  }
  *status = kStatusOk;
  return p;
}

StoreStatus Store::ScanForward(int index, int slot, int32_t page, bool liveOnly, int32_t* hops, Spot* at) {
  StoreStatus st;
  const PageImage* p = LeafPage(index, page, &st);
  if (p == nullptr) return st;
  const int es = Indexes[index].entrySize;
  if (slot < 0) slot = 0;
  for (;;) {
    const int count = p->Count();
    for (; slot < count; ++slot) {
      if (!liveOnly || EntryDeleted(p->Entry(es, slot)) == 0) {
        *at = Spot{slot, page, p};
        return kStatusOk;
      }
    }
    const int32_t next = p->Next();
    if (next <= 0) {
      *at = Spot{count, page, p};
      return kStatusBeyondBottom;
    }
    if (++*hops > Indexes[index].lastPage)
      return Fail("the leaf chain of " + Indexes[index].fileName + " loops (next links)");
    page = next;
    p = LeafPage(index, page, &st);
    if (p == nullptr) return st;
    slot = 0;
  }
}

StoreStatus Store::ScanBackward(int index, int slot, int32_t page, int32_t* hops, Spot* at) {
  StoreStatus st;
  const PageImage* p = LeafPage(index, page, &st);
  if (p == nullptr) return st;
  const int es = Indexes[index].entrySize;
  if (slot >= p->Count()) slot = p->Count() - 1;
  for (;;) {
    for (; slot >= 0; --slot) {
      if (EntryDeleted(p->Entry(es, slot)) == 0) {
        *at = Spot{slot, page, p};
        return kStatusOk;
      }
    }
    const int32_t prev = p->Prev();
    if (prev <= 0) {
      *at = Spot{-1, page, p};
      return kStatusBeyondTop;
    }
    if (++*hops > Indexes[index].lastPage)
      return Fail("the leaf chain of " + Indexes[index].fileName + " loops (prev links)");
    page = prev;
    p = LeafPage(index, page, &st);
    if (p == nullptr) return st;
    slot = p->Count() - 1;
  }
}

int32_t Store::TrailHops(int index, const IndexPosition& position, int direction) const {
  const StepTrail& t = index_[index]->trail;
  return t.direction == direction && t.end == position ? t.hops : 0;
}

StoreStatus Store::CheckEntryRecNo(int index, int32_t page, int slot, RecNo recNo) {
  if (recNo >= 0 && recNo < TotalCount) return kStatusOk;
  return Fail(Path(Indexes[index].fileName) + " page " + std::to_string(page) + " slot " + std::to_string(slot) +
              ": record " + std::to_string(recNo) + " is beyond the " + std::to_string(TotalCount) + " of " +
              Path(kDataFileName));
}

StoreStatus Store::Land(int index, const Spot& at, int direction, int32_t hops, RecNo* recNo, IndexPosition& position) {
  // An entry that names no record of the data file is damage: reading "its" record would
  // hand out whatever the buffer held before.
  const RecNo r = EntryRecNo(at.image->Entry(Indexes[index].entrySize, at.slot));
  if (StoreStatus st = CheckEntryRecNo(index, at.page, at.slot, r); st != kStatusOk) return st;
  HoldPage(*at.image);
  position = IndexPosition{static_cast<int16_t>(at.slot), at.page};
  if (recNo != nullptr) *recNo = r;
  index_[index]->trail = StepTrail{position, direction, hops};
  return kStatusOk;
}

// ---- Moving ----------------------------------------------------------------------------

StoreStatus Store::FirstEntry(int index, RecNo& recNo, IndexPosition& position) {
  if (ActiveCount <= 0) return kStatusEmpty;
  int32_t hops = 0;
  Spot at;
  StoreStatus st = ScanForward(index, 0, 1, true, &hops, &at);
  if (st == kStatusIoError) return st;
  HoldPage(*at.image);
  if (st != kStatusOk) return Fail(Indexes[index].fileName + " holds no live entry, yet live records are counted");
  if (at.page == position.page && at.slot == position.slot) return kStatusAlreadyTop;
  return Land(index, at, kForward, hops, &recNo, position);
}

StoreStatus Store::LastEntry(int index, RecNo& recNo, IndexPosition& position) {
  if (ActiveCount <= 0) return kStatusEmpty;
  const IndexDef& def = Indexes[index];
  int32_t page = def.root;
  if (page <= 0) return Fail(def.fileName + " holds no tree, yet live records are counted");
  StoreStatus st;
  for (int depth = 1;; ++depth) {
    if (depth > kMaxTreeDepth) return Fail("the inner pages of " + def.fileName + " loop");
    const PageImage* p = NavPage(index, page, &st);
    if (p == nullptr) return st == kStatusOk ? Fail("page " + std::to_string(page) + " of " + def.fileName + " cannot be read") : st;
    if (p->IsLeaf()) break;
    const int count = p->Count();
    const int32_t child = count >= 1 && count <= def.maxKeys ? EntryChild(p->Entry(def.entrySize, count - 1)) : 0;
    if (child <= 0) return Fail("inner page " + std::to_string(page) + " of " + def.fileName + " has no last child");
    page = child;
  }
  int32_t hops = 0;
  Spot at;
  st = ScanBackward(index, def.maxKeys, page, &hops, &at);
  if (st == kStatusIoError) return st;
  HoldPage(*at.image);
  if (st != kStatusOk) return Fail(def.fileName + " holds no live entry, yet live records are counted");
  if (at.page == position.page && at.slot == position.slot) return kStatusAlreadyBottom;
  return Land(index, at, kBackward, hops, &recNo, position);
}

StoreStatus Store::NextEntry(int index, RecNo& recNo, IndexPosition& position) {
  if (ActiveCount <= 0) return kStatusEmpty;
  if (position.page == 0) return FirstEntry(index, recNo, position);
  int32_t hops = TrailHops(index, position, kForward);
  Spot at;
  StoreStatus st = ScanForward(index, position.slot + 1, position.page, true, &hops, &at);
  if (st == kStatusIoError) return st;
  if (st != kStatusOk) {
    HoldPage(*at.image);
    return st;
  }
  return Land(index, at, kForward, hops, &recNo, position);
}

StoreStatus Store::PrevEntry(int index, RecNo& recNo, IndexPosition& position) {
  if (ActiveCount <= 0) return kStatusEmpty;
  if (position.page == 0) return LastEntry(index, recNo, position);
  int32_t hops = TrailHops(index, position, kBackward);
  Spot at;
  StoreStatus st = ScanBackward(index, position.slot - 1, position.page, &hops, &at);
  if (st == kStatusIoError) return st;
  if (st != kStatusOk) {
    HoldPage(*at.image);
    return st;
  }
  return Land(index, at, kBackward, hops, &recNo, position);
}

StoreStatus Store::SkipEntries(int index, int32_t count, RecNo& recNo, IndexPosition& position) {
  if (ActiveCount <= 0) return kStatusEmpty;
  const int64_t steps = count < 0 ? -static_cast<int64_t>(count) : count;
  StoreStatus st = kStatusOk;
  for (int64_t k = 0; k < steps && st == kStatusOk; ++k)
    st = count > 0 ? NextEntry(index, recNo, position) : PrevEntry(index, recNo, position);
  if (st == kStatusBeyondBottom) return kStatusSkipBottom;
  if (st == kStatusBeyondTop) return kStatusSkipTop;
  return st;
}

// ---- Finding ---------------------------------------------------------------------------

StoreStatus Store::Locate(int index, const DataRecord& guide, bool byRecNo, RecNo wanted, RecNo* recNo,
                          IndexPosition& position) {
  const IndexDef& def = Indexes[index];
  const std::string text = SearchText(index, guide);
  const int es = def.entrySize;
  int32_t page = def.root;
  if (page <= 0) return kStatusNotFound;
  StoreStatus st;
  const PageImage* p = nullptr;
  int32_t visits = 0;
  // Down to the leftmost leaf that can hold a key beginning with the text: at each inner
  // page, to the left of the first separator that the text does not exceed.
  for (int depth = 1;; ++depth) {
    if (depth > kMaxTreeDepth) return Fail("the inner pages of " + def.fileName + " loop");
    p = NavPage(index, page, &st);
    if (p == nullptr) return st == kStatusOk ? Fail("page " + std::to_string(page) + " of " + def.fileName + " cannot be read") : st;
    const int count = p->Count();
    if (count < 0 || count > def.maxKeys)
      return Fail("page " + std::to_string(page) + " of " + def.fileName + " holds a bad count");
    if (p->IsLeaf()) break;
    const int i = FirstNotBelow(*p, es, count, text) - 1;
    const int32_t child = i < 0 ? p->Leftmost() : EntryChild(p->Entry(es, i));
    if (child <= 0) return Fail("inner page " + std::to_string(page) + " of " + def.fileName + " has no child");
    page = child;
  }
  // Along the leaves while the keys do not exceed the text: matches may begin in a later
  // leaf than the one reached, or lie there behind deleted ones.
  for (bool first = true;; first = false) {
    const int count = p->Count();
    for (int slot = first ? FirstNotBelow(*p, es, count, text) : 0; slot < count; ++slot) {
      const uint8_t* e = p->Entry(es, slot);
      const int c = PrefixCompare(text, EntryKey(e));
      if (c < 0) {
        HoldPage(*p);
        return kStatusNotFound;
      }
      if (c == 0 && EntryDeleted(e) == 0 && (!byRecNo || EntryRecNo(e) == wanted)) {
        return Land(index, Spot{slot, page, p}, 0, 0, recNo, position);
      }
    }
    const int32_t next = p->Next();
    if (next <= 0) {
      HoldPage(*p);
      return kStatusNotFound;
    }
    if (++visits > def.lastPage) return Fail("the leaf chain of " + def.fileName + " loops (next links)");
    page = next;
    p = LeafPage(index, page, &st);
    if (p == nullptr) return st;
  }
}

StoreStatus Store::FindByKey(int index, RecNo& recNo, IndexPosition& position) {
  if (ActiveCount <= 0) return kStatusEmpty;
  return Locate(index, WorkRecord, false, 0, &recNo, position);
}

StoreStatus Store::FindByRecNo(int index, RecNo recNo, IndexPosition& position) {
  if (ActiveCount <= 0) return kStatusEmpty;
  return Locate(index, CurrentRecord, true, recNo, nullptr, position);
}

// ---- The report walk: every entry, deleted ones too -------------------------------------

StoreStatus Store::ReportFirst(int index, RecNo& recNo, IndexPosition& position) {
  if (TotalCount <= 0) return kStatusEmpty;
  StoreStatus st;
  const PageImage* p = LeafPage(index, 1, &st);
  if (p == nullptr) return st;
  HoldPage(*p);
  if (p->Count() < 1) return Fail("page 1 of " + Indexes[index].fileName + " holds no entry, yet records are counted");
  return Land(index, Spot{0, 1, p}, kReportWalk, 0, &recNo, position);
}

StoreStatus Store::ReportNext(int index, RecNo& recNo, IndexPosition& position) {
  if (TotalCount <= 0) return kStatusEmpty;
  if (position.page == 0) return ReportFirst(index, recNo, position);
  int32_t hops = TrailHops(index, position, kReportWalk);
  Spot at;
  StoreStatus st = ScanForward(index, position.slot + 1, position.page, false, &hops, &at);
  if (st == kStatusIoError) return st;
  if (st != kStatusOk) {
    HoldPage(*at.image);
    return st;
  }
  return Land(index, at, kReportWalk, hops, &recNo, position);
}

// ---- Every entry against the data file ------------------------------------------------

StoreStatus Store::CheckEntriesInDataFile() {
  for (int index = 0; index < kIndexCount; ++index) {
    const IndexDef& def = Indexes[index];
    if (def.root <= 0) continue;  // an empty tree has no leaf to look at
    int32_t hops = 0;
    for (int32_t page = 1;;) {
      StoreStatus st;
      const PageImage* p = LeafPage(index, page, &st);
      if (p == nullptr) return st;
      for (int slot = 0; slot < p->Count(); ++slot)
        if ((st = CheckEntryRecNo(index, page, slot, EntryRecNo(p->Entry(def.entrySize, slot)))) != kStatusOk) return st;
      if (p->Next() <= 0) break;
      if (++hops > def.lastPage) return Fail("the leaf chain of " + def.fileName + " loops (next links)");
      page = p->Next();
    }
  }
  return kStatusOk;
}

// ---- Index choice and key comparison ---------------------------------------------------

void Store::SetCurrentIndex(int index) {
  assert(index >= 0 && index < kIndexCount);
  if (index < 0 || index >= kIndexCount) return;
  Indexes[CurrentIndex].position = IndexPosition{0, 0};
  CurrentIndex = static_cast<int16_t>(index);
  Indexes[CurrentIndex].position = IndexPosition{0, 0};
}

int Store::KeyPrefixCompare(int slot, int index, const DataRecord& record) {
  assert(slot >= 0 && slot < kIndexShapes[index].maxKeys);
  if (slot < 0 || slot >= kIndexShapes[index].maxKeys) return 1;
  return PrefixCompare(SearchText(index, record), EntryKey(PageBuffer.Entry(kIndexShapes[index].entrySize, slot)));
}

std::string& Store::TrimToPicture(std::string& text, const char* picture) {
  const size_t width = std::strlen(picture);
  if (text.size() < width) text.append(width - text.size(), ' ');
  // A character beyond the picture has no template character to equal, so a text longer
  // than its picture keeps everything.
  if (text.size() > width) return text;
  size_t end = text.size();
  while (end > 0) {
    const char c = picture[end - 1];
    const bool placeholder = c == 'X' || c == 'Y' || c == 'L' || c == 'A' || c == 'N' || c == '!' ||
                             c == '#' || c == '9';
    if (text[end - 1] != (placeholder ? ' ' : c)) break;
    --end;
  }
  text.resize(end);
  return text;
}

}  // namespace zantp::store
