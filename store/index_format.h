// The index files I1ZANTP.INX ("last", index 0) and I2ZANTP.INX ("first", index 1).
//
// A file is a sequence of 1024-byte pages; page n lies at byte n * 1024. Page 0 is the
// header; pages 1.. form a B+-tree. Page numbers only grow; page 1 stays the leftmost leaf.
// All numbers are little-endian.
//
// Tree page:
//   offset size  field
//        0    2  count of entries in use (0..maxKeys)
//        2    4  leftmost child (keys below entry 0); 0 in leaves
//        6    4  prev leaf; -1 in the first leaf; 0 in inner pages
//       10    4  next leaf; -1 in the last leaf;  0 in inner pages (a leaf has next != 0)
//       14    maxKeys * entrySize entry slots (999 bytes for "last", 1008 for "first")
//     rest       padding, written as zeros
//
// Entry (entrySize = 10 + key bytes):
//        0    2  deleted flag: 0 live, 1 deleted
//        2    4  child (keys >= this key) in inner pages; 0 in leaves
//        6    4  RecNo in leaves; -1 in inner pages
//       10    27 ("last") or 14 ("first") key: the whole slot of the record's key field
//
// Header page (page 0): root at offset 2 (0 = empty tree), DeletedCount at 6 and
// ValidFlag at 14 (both meaningful in I1ZANTP.INX only). Other bytes are written as zeros.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace zantp::store {

inline constexpr int kIndexCount = 2;
inline constexpr int kPageSize = 1024;
inline constexpr int kPageImageSize = 1022;  // head + the larger of the two entry areas
inline constexpr int kPageHeadSize = 14;

// No sound tree is deeper: every inner page but the root has at least 14 children and every
// leaf at least 14 entries, so even 2^31 pages make fewer than 10 levels. A descent that goes
// deeper is in a damaged file (a child that points back up), and ends there.
inline constexpr int kMaxTreeDepth = 32;

inline constexpr int kHeaderRootOffset = 2;
inline constexpr int kHeaderDeletedOffset = 6;
inline constexpr int kHeaderValidOffset = 14;

// Per-index constants: key slot in the record, entry size, slots per page, split point.
struct IndexShape {
  int keyOffset;
  int keyBytes;
  int entrySize;
  int maxKeys;
  int splitPoint;  // maxKeys / 2 + 1
  int usedBytes;   // kPageHeadSize + maxKeys * entrySize: the bytes of a page that matter
};
inline constexpr std::array<IndexShape, kIndexCount> kIndexShapes = {{
    {14, 27, 37, 27, 14, 14 + 27 * 37},
    {0, 14, 24, 42, 22, 14 + 42 * 24},
}};

// Little-endian field access in byte buffers.
inline int16_t GetI16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }
inline int32_t GetI32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}
inline void PutI16(uint8_t* p, int16_t v) {
  auto u = static_cast<uint16_t>(v);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
}
inline void PutI32(uint8_t* p, int32_t v) {
  auto u = static_cast<uint32_t>(v);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
  p[2] = static_cast<uint8_t>(u >> 16);
  p[3] = static_cast<uint8_t>(u >> 24);
}

// The in-memory image of one page: the first 1022 bytes of its 1024.
struct PageImage {
  std::array<uint8_t, kPageImageSize> bytes{};

  int16_t Count() const { return GetI16(&bytes[0]); }
  int32_t Leftmost() const { return GetI32(&bytes[2]); }
  int32_t Prev() const { return GetI32(&bytes[6]); }
  int32_t Next() const { return GetI32(&bytes[10]); }
  void SetCount(int16_t v) { PutI16(&bytes[0], v); }
  void SetLeftmost(int32_t v) { PutI32(&bytes[2], v); }
  void SetPrev(int32_t v) { PutI32(&bytes[6], v); }
  void SetNext(int32_t v) { PutI32(&bytes[10], v); }
  bool IsLeaf() const { return Next() != 0; }

  // Entry slot s of a page of an index whose entries are entrySize bytes.
  uint8_t* Entry(int entrySize, int s) { return &bytes[kPageHeadSize + s * entrySize]; }
  const uint8_t* Entry(int entrySize, int s) const { return &bytes[kPageHeadSize + s * entrySize]; }

  // Header page fields.
  int32_t Root() const { return GetI32(&bytes[kHeaderRootOffset]); }
  int32_t StoredDeletedCount() const { return GetI32(&bytes[kHeaderDeletedOffset]); }
  int16_t ValidFlag() const { return GetI16(&bytes[kHeaderValidOffset]); }
  void SetRoot(int32_t v) { PutI32(&bytes[kHeaderRootOffset], v); }
  void SetStoredDeletedCount(int32_t v) { PutI32(&bytes[kHeaderDeletedOffset], v); }
  void SetValidFlag(int16_t v) { PutI16(&bytes[kHeaderValidOffset], v); }
};

// Entry fields, on a pointer from PageImage::Entry.
inline int16_t EntryDeleted(const uint8_t* e) { return GetI16(e); }
inline int32_t EntryChild(const uint8_t* e) { return GetI32(e + 2); }
inline int32_t EntryRecNo(const uint8_t* e) { return GetI32(e + 6); }
inline const uint8_t* EntryKey(const uint8_t* e) { return e + 10; }
inline void SetEntryDeleted(uint8_t* e, int16_t v) { PutI16(e, v); }
inline void SetEntryChild(uint8_t* e, int32_t v) { PutI32(e + 2, v); }
inline void SetEntryRecNo(uint8_t* e, int32_t v) { PutI32(e + 6, v); }
inline uint8_t* EntryKey(uint8_t* e) { return e + 10; }

}  // namespace zantp::store
