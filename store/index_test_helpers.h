// Helpers for the tests of the index pages, the page cache and insertion: a store over
// fresh, empty index files, key insertion from texts, and a walk of the leaf chain.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/test_file_systems.h"
#include "store/index_format.h"
#include "store/store.h"
#include "store/test_support.h"

namespace zantp::store::testing {

// One leaf entry as the walk finds it.
struct LeafEntry {
  std::string key;  // all key bytes, terminator and trailing bytes included
  RecNo recNo;
  int16_t deleted;
  IndexPosition position;
  bool operator==(const LeafEntry& o) const { return key == o.key && recNo == o.recNo && deleted == o.deleted; }
};

// The whole key slot of a text as the record buffer holds it after SetField.
inline std::string KeyBytes(int index, const std::string& text) {
  std::string k(static_cast<size_t>(kIndexShapes[index].keyBytes), '\0');
  k.replace(0, std::min(text.size(), k.size() - 1), text.substr(0, k.size() - 1));
  return k;
}

// Empties index files as a rebuild does: recreate, then page 0 with root 0.
inline void StartEmptyIndex(Store& s, int index) {
  s.Indexes[index].root = 0;
  s.Indexes[index].lastPage = 0;
  ASSERT_EQ(s.RecreateIndexFile(index), kStatusOk);
  ASSERT_EQ(s.WritePage(index, 0, PageImage{}), kStatusOk);
}

// Inserts the key slot given as raw bytes (for keys with bytes after the terminator).
inline IndexPosition InsertRawKey(Store& s, int index, const std::string& key, RecNo recNo, uint16_t deleted = 0) {
  const IndexShape& shape = kIndexShapes[index];
  s.WorkRecord = DataRecord{};
  std::memcpy(s.WorkRecord.bytes.data() + shape.keyOffset, key.data(), static_cast<size_t>(shape.keyBytes));
  s.WorkRecord.SetDeletedFlag(deleted);
  IndexPosition pos;
  EXPECT_EQ(s.InsertKey(index, recNo, pos), kStatusOk) << s.LastError;
  return pos;
}

inline IndexPosition InsertText(Store& s, int index, const std::string& text, RecNo recNo) {
  return InsertRawKey(s, index, KeyBytes(index, text), recNo);
}

// Walks the leaf chain from page 1 through the cache (or straight from the file).
inline std::vector<LeafEntry> WalkLeaves(Store& s, int index, bool fromFile = false) {
  const IndexShape& shape = kIndexShapes[index];
  std::vector<LeafEntry> out;
  int32_t page = 1;
  int32_t prev = -1;
  for (int guard = 0; page > 0 && guard < 1000000; ++guard) {
    PageImage img;
    StoreStatus st = fromFile ? s.ReadPageFile(index, page, img) : s.ReadPage(index, page, img);
    EXPECT_EQ(st, kStatusOk) << s.LastError;
    if (st != kStatusOk) break;
    EXPECT_EQ(img.Prev(), prev) << "page " << page;
    EXPECT_NE(img.Next(), 0) << "page " << page << " is not a leaf";
    EXPECT_EQ(img.Leftmost(), 0);
    for (int slot = 0; slot < img.Count(); ++slot) {
      const uint8_t* e = img.Entry(shape.entrySize, slot);
      EXPECT_EQ(EntryChild(e), 0);
      out.push_back({std::string(reinterpret_cast<const char*>(EntryKey(e)), static_cast<size_t>(shape.keyBytes)),
                     EntryRecNo(e), EntryDeleted(e), IndexPosition{static_cast<int16_t>(slot), page}});
    }
    prev = page;
    page = img.Next();
  }
  return out;
}

inline std::string FileName(int index) { return index == 0 ? "I1ZANTP.INX" : "I2ZANTP.INX"; }

}  // namespace zantp::store::testing
