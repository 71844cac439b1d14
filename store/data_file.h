// Record-level access to ZANTP.DTA: whole 272-byte records by RecNo through positioned
// reads and writes, with a cache of blocks of consecutive records so that readers that walk
// the book (the rebuild in RecNo order, the criteria search and the report in index order,
// which is RecNo order shuffled) pay one system call per block, not per record.
//
// Contract: every write goes straight to the file and then into any cached copy of its
// block, so a read always returns what the file holds as far as this handle has written
// it. A block that a failed write may have torn is dropped. Only complete records are
// cached: the partial tail of a file that is not a whole number of records is never seen.
#pragma once

#include <cstddef>
#include <cstdint>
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
    std::unique_ptr<uint8_t[]> bytes;
    int32_t number = -1;   // block number: records number * kBlockRecords ..
    int32_t records = 0;   // complete records held, from the block's first
    int32_t newer = -1;    // neighbours in most-recently-used order (slots in blocks_)
    int32_t older = -1;
  };

  // The slot of block number b holding record offset off, loading the block when needed;
  // -1 when the file does not hold that record.
  platform::Status Load(int32_t b, int32_t off, int32_t* slot);
  int32_t TakeSlot();
  void Unlink(int32_t slot);
  void PushNewest(int32_t slot);
  void Drop(int32_t slot);

  std::unique_ptr<platform::File> file_;
  size_t maxBlocks_;
  std::vector<Block> blocks_;
  std::vector<int32_t> slotOf_;  // block number -> slot in blocks_, -1 when not cached
  size_t used_ = 0;
  int32_t newest_ = -1, oldest_ = -1, free_ = -1;
  long fileReads_ = 0;
};

}  // namespace zantp::store
