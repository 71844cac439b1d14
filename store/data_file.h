// Record-level access to ZANTP.DTA: whole 272-byte records by RecNo through positioned
// reads and writes, with a cache of blocks of consecutive records so that readers that walk
// the book (the rebuild in RecNo order, the criteria search and the report in index order,
// which is RecNo order shuffled) pay one system call per block, not per record.
//
// Contract: every write goes straight to the file and then into any cached copy of its
// block, so a read always returns what the file holds as far as this handle has written
// it. A block that a failed write may have torn is dropped. Only complete records are
// cached: the partial tail of a file that is not a whole number of records is never seen.
// A block is found by its number in a table of its own (bytes and records held), so a read
// from memory costs one look there and one at the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/file.h"
#include "store/record.h"

namespace zantp::store {

class DataFile {
 public:
  // Records per block: one read brings in 128 records (34,816 bytes).
  static constexpr int kBlockRecords = 128;
  // Blocks kept at most (about 400 MB): a book of a million records (272 MB) stays wholly
  // in memory, so walking it in index order costs no system call once each block has been
  // read. Memory is taken only as blocks are read.
  static constexpr size_t kDefaultMaxBlocks = 12000;

  explicit DataFile(std::unique_ptr<platform::File> file, size_t maxBlocks = kDefaultMaxBlocks);
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;

  // Reads record recNo (>= 0) into out. *found is false, and out untouched, when the file
  // does not hold the whole record.
  platform::Status Read(RecNo recNo, uint8_t* out, bool* found);
  // Read without the copy: *record points at the record in the cache (when *found) and
  // stays valid until the next Read, Locate, Write or DropCache.
  platform::Status Locate(RecNo recNo, const uint8_t** record, bool* found);
  // The record when its block is in memory, else nullptr; reads nothing and changes
  // nothing (for asking the processor for records ahead of their reads).
  const uint8_t* CachedRecord(RecNo recNo) const {
    const size_t b = static_cast<size_t>(recNo / kBlockRecords);
    if (b >= refs_.size()) return nullptr;
    const BlockRef& r = refs_[b];
    const int32_t off = recNo % kBlockRecords;
    return off < r.records ? r.bytes + static_cast<size_t>(off) * kRecordSize : nullptr;
  }
  // Writes the 272 bytes of in as record recNo (>= 0), extending the file when needed.
  platform::Status Write(RecNo recNo, const uint8_t* in);
  platform::Status Sync() { return file_->Sync(); }
  platform::Status Length(uint64_t* length) { return file_->Length(length); }

  // Forgets every cached block (for a file changed behind this handle's back).
  void DropCache();
  size_t CachedBlocks() const { return used_; }
  // Reads from the file since the handle was opened (one per block brought in).
  long FileReads() const { return fileReads_; }

 private:
  struct Block {
    uint8_t* bytes = nullptr;  // in arenas_
    int32_t number = -1;   // block number: records number * kBlockRecords ..
    int32_t newer = -1;    // neighbours in most-recently-used order (slots in blocks_)
    int32_t older = -1;
  };

  // Where block number b lies in memory: nothing (records 0, slot -1) when not cached.
  struct BlockRef {
    uint8_t* bytes = nullptr;
    int32_t records = 0;  // complete records held, from the block's first
    int32_t slot = -1;    // in blocks_
  };

  // The slot of block number b holding record offset off, loading the block when needed;
  // -1 when the file does not hold that record.
  platform::Status Load(int32_t b, int32_t off, int32_t* slot);
  // The cached bytes of record recNo, loading its block when needed; nullptr when the file
  // does not hold the whole record.
  platform::Status Find(RecNo recNo, const uint8_t** record);
  int32_t TakeSlot();
  // Marks a hit most recently used. While blocks can still be added the order decides
  // nothing (it only picks the block to reuse at the bound), so it is kept only from then
  // on: three scattered writes a read less for a book that fits in memory.
  void TouchOnHit(int32_t slot) {
    if (slot != newest_ && free_ < 0 && blocks_.size() >= maxBlocks_) {
      Unlink(slot);
      PushNewest(slot);
    }
  }
  void Unlink(int32_t slot);
  void PushNewest(int32_t slot);
  void Drop(int32_t slot);

  // Block memory comes in 2 MB arenas, from the second on in memory that the kernel may
  // back with huge pages: a large book is read at random over hundreds of MB, and small
  // memory pages would cost a TLB miss on nearly every record.
  struct FreeArena {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  uint8_t* NewBlockBytes();
  std::vector<std::unique_ptr<uint8_t, FreeArena>> arenas_;
  size_t arenaBlocksLeft_ = 0;

  std::unique_ptr<platform::File> file_;
  size_t maxBlocks_;
  std::vector<Block> blocks_;
  std::vector<BlockRef> refs_;  // by block number
  size_t used_ = 0;
  int32_t newest_ = -1, oldest_ = -1, free_ = -1;
  long fileReads_ = 0;
};

}  // namespace zantp::store
