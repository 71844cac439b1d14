// Fuzz target for the index page layer and navigation: arbitrary bytes become one index
// file on an in-memory file system, beside a small data file, and every navigation
// operation walks it: first to last with NextEntry, last to first with PrevEntry, skips,
// fast find, find by record number and the report walk, then two inserts and a flag
// change, then the walks again. Nothing may crash, read outside a buffer or walk without
// end; every status must be one the operation can give, and every landing must name a
// leaf entry that PageBuffer holds, with the RecNo reported (and one that a record can
// have: a move onto a negative RecNo is an error).
//
// Input: byte 0 flags (bit 0: index "first" instead of "last"; bit 1: skip the inserts;
// bit 2: a page cache of two pages, so that every walk evicts the pages it has looked at),
// byte 1 a skip count (signed), byte 2 ActiveCount, byte 3 the length n of the search text
// (cut to 15), then n text bytes; the rest is the index file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "platform/test_file_systems.h"
#include "store/store.h"

namespace {

using namespace zantp::store;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "index_fuzz: %s\n", what);
    std::abort();
  }
}

bool OneOf(StoreStatus st, std::initializer_list<StoreStatus> allowed) {
  for (StoreStatus a : allowed)
    if (st == a) return true;
  return false;
}

class Session {
 public:
  Session(int index, zantp::platform::MemFileSystem& fs, NullStoreUi& ui) : index_(index), store_(fs, "b", ui) {}

  bool Open(int32_t active, bool tinyCache) {
    store_.InitStore();
    if (tinyCache) store_.SetPageCacheBound(2);
    store_.SetCurrentIndex(index_);
    if (store_.OpenDataFile(false) != kStatusOk) return false;
    if (store_.OpenIndexFile(index_) != kStatusOk) return false;
    PageImage header;
    if (store_.ReadPage(index_, 0, header) != kStatusOk) return false;
    store_.Indexes[index_].root = header.Root();
    store_.Indexes[index_].lastPage = store_.IndexPageCount(index_) - 1;
    store_.ActiveCount = active;
    // Every RecNo that an entry may name counts as a record here, so that the walks go on
    // over the whole file; the data file itself holds only a few.
    store_.TotalCount = INT32_MAX;
    return true;
  }

  // Every way of moving, finding and listing, each walk bounded by what a sound file of
  // this many pages can hold: beyond that a walk has gone round a loop unnoticed.
  void Walk(int32_t skip, const std::string& text) {
    const IndexDef& def = store_.Indexes[index_];
    const long bound = (static_cast<long>(def.lastPage) + 2) * def.maxKeys + 2;
    IndexPosition& pos = store_.Indexes[index_].position;
    RecNo& rec = store_.CurrentRecNo;

    StoreStatus st = store_.FirstEntry(index_, rec, pos);
    Check(OneOf(st, {kStatusIoError, kStatusOk, kStatusEmpty, kStatusAlreadyTop}), "FirstEntry status");
    Landed(st, true);
    long steps = 0;
    while (st == kStatusOk && steps++ <= bound) {
      st = store_.NextEntry(index_, rec, pos);
      Check(OneOf(st, {kStatusIoError, kStatusOk, kStatusEmpty, kStatusBeyondBottom}), "NextEntry status");
      Landed(st, true);
    }
    Check(st != kStatusOk, "NextEntry walks without end");

    st = store_.LastEntry(index_, rec, pos);
    Check(OneOf(st, {kStatusIoError, kStatusOk, kStatusEmpty, kStatusAlreadyBottom}), "LastEntry status");
    Landed(st, true);
    steps = 0;
    while (st == kStatusOk && steps++ <= bound) {
      st = store_.PrevEntry(index_, rec, pos);
      Check(OneOf(st, {kStatusIoError, kStatusOk, kStatusEmpty, kStatusBeyondTop}), "PrevEntry status");
      Landed(st, true);
    }
    Check(st != kStatusOk, "PrevEntry walks without end");

    for (int32_t n : {skip, -skip, INT32_MAX, INT32_MIN}) {
      st = store_.SkipEntries(index_, n, rec, pos);
      Check(OneOf(st, {kStatusIoError, kStatusOk, kStatusEmpty, kStatusSkipBottom, kStatusSkipTop}), "SkipEntries status");
      // A skip that stopped early leaves PageBuffer on the page where its last step looked
      // in vain, so only a complete skip can be checked against it.
      if (st == kStatusOk && n != 0) Landed(st, true);
    }

    store_.WorkRecord.ClearFields();
    store_.WorkRecord.SetField(index_ == 0 ? 2 : 1, text.c_str());
    st = store_.FindByKey(index_, rec, pos);
    Check(OneOf(st, {kStatusIoError, kStatusOk, kStatusEmpty, kStatusNotFound}), "FindByKey status");
    Landed(st, true);
    if (st == kStatusOk) {
      // The entry found must begin with the text, and its record be found by number.
      Check(store_.KeyPrefixCompare(pos.slot, index_, store_.WorkRecord) == 0, "FindByKey lands on another key");
      store_.CurrentRecord = store_.WorkRecord;
      RecNo wanted = rec;
      IndexPosition at;
      st = store_.FindByRecNo(index_, wanted, at);
      Check(st == kStatusOk || st == kStatusIoError, "FindByRecNo misses the entry FindByKey found");
    }

    RecNo r = 0;
    IndexPosition at;
    st = store_.ReportFirst(index_, r, at);
    Check(OneOf(st, {kStatusIoError, kStatusOk, kStatusEmpty}), "ReportFirst status");
    steps = 0;
    while (st == kStatusOk && steps++ <= bound) {
      Check(at.page >= 1 && at.page <= def.lastPage, "report position outside the file");
      st = store_.ReportNext(index_, r, at);
      Check(OneOf(st, {kStatusIoError, kStatusOk, kStatusEmpty, kStatusBeyondBottom}), "ReportNext status");
    }
    Check(st != kStatusOk, "the report walk does not end");
  }

  // Two inserts, a deleted flag set at the position, a flush: the page layer on a file
  // that may be damaged.
  void Change(const std::string& text) {
    store_.WorkRecord.ClearFields();
    store_.WorkRecord.SetField(index_ == 0 ? 2 : 1, text.c_str());
    IndexPosition& pos = store_.Indexes[index_].position;
    if (store_.InsertKey(index_, 7, pos) != kStatusOk) return;
    store_.WorkRecord.SetField(index_ == 0 ? 2 : 1, (text + "Z").c_str());
    if (store_.InsertKey(index_, 8, pos) != kStatusOk) return;
    if (pos.page >= 1) store_.MarkEntryDeleted(index_, pos);
    store_.FlushPages(false);
  }

 private:
  // After a move that reports 0, the position names a live leaf entry of PageBuffer.
  void Landed(StoreStatus st, bool live) {
    if (st != kStatusOk) return;
    const IndexDef& def = store_.Indexes[index_];
    const IndexPosition& pos = def.position;
    const PageImage& p = store_.PageBuffer;
    Check(pos.page >= 1 && pos.page <= def.lastPage, "position outside the file");
    Check(p.IsLeaf() && pos.slot >= 0 && pos.slot < p.Count(), "position outside PageBuffer's leaf");
    const uint8_t* e = p.Entry(def.entrySize, pos.slot);
    Check(EntryRecNo(e) == store_.CurrentRecNo, "RecNo is not that of the entry");
    Check(store_.CurrentRecNo >= 0, "a move lands on an entry that names no record");
    if (live) Check(EntryDeleted(e) == 0, "a move lands on a deleted entry");
  }

  int index_;
  Store store_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int index = data[0] & 1;
  const bool change = (data[0] & 2) == 0;
  const int32_t skip = static_cast<int8_t>(data[1]);
  const int32_t active = data[2];
  size_t textLength = data[3] & 15;
  if (4 + textLength > size) textLength = size - 4;
  std::string text(reinterpret_cast<const char*>(data + 4), textLength);
  text = text.substr(0, std::strlen(text.c_str()));
  const uint8_t* file = data + 4 + textLength;
  const size_t fileSize = size - 4 - textLength;

  zantp::platform::MemFileSystem fs;
  std::vector<uint8_t>& dta = fs.Bytes("b/ZANTP.DTA");
  for (int n = 0; n < 5; ++n) {
    DataRecord r;
    r.SetField(1, ("F" + std::to_string(n)).c_str());
    r.SetField(2, ("L" + std::to_string(n)).c_str());
    dta.insert(dta.end(), r.bytes.begin(), r.bytes.end());
  }
  fs.Bytes(std::string("b/") + (index == 0 ? "I1ZANTP.INX" : "I2ZANTP.INX")).assign(file, file + fileSize);

  NullStoreUi ui;
  Session session(index, fs, ui);
  if (!session.Open(active, (data[0] & 4) != 0)) return 0;
  session.Walk(skip, text);
  if (change) {
    session.Change(text);
    session.Walk(skip, text);
  }
  return 0;
}
