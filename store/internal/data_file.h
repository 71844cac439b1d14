// Record-level access to ZANTP.DTA: whole 272-byte records by RecNo. Locate hands out records
// from a read-only mapping of the file, so a walk over the book in any order (the rebuild in
// RecNo order, the criteria search in index order) costs no system call and no copy: the
// records stay in the kernel's cache of the file, never in the process. Where the file cannot
// be mapped, Locate reads through a small cache of blocks of consecutive records (one read
// per block) instead. Read, for one record at a time, reads it from the file itself, so that
// it reports a file cut shorter behind the store's back or a failing disk exactly.
//
// Contract: every write goes straight to the file (and so into the mapping) and into any
// cached copy of its block, so a read always returns what the file holds as far as this
// handle has written it. A block that a failed write may have torn is dropped. Only complete
// records are read: the partial tail of a file that is not a whole number of records is never
// seen. The mapping is made again, over the whole file, when a read asks for a record that
// this handle wrote beyond it; the one before stays valid until the next such remap, so a
// record pointer handed out lives at least until the next Read, Locate, Write or DropCache.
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
  // Records per block of the block cache: one read brings in 128 records (34,816 bytes).
  static constexpr int kBlockRecords = 128;
  // Blocks kept at most where the file is not mapped (about 1 MB): enough for the walks in
  // RecNo order, which read each block once.
  static constexpr size_t kDefaultMaxBlocks = 32;

  explicit DataFile(std::unique_ptr<platform::File> file, size_t maxBlocks = kDefaultMaxBlocks);
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;

  // Reads record recNo (>= 0) into out. *found is false, and out untouched, when the file
  // does not hold the whole record.
  platform::Status Read(RecNo recNo, uint8_t* out, bool* found);
  // Read without the copy: *record points at the record (when *found); see the contract for
  // how long it stays valid. An error once a read of the mapping has faulted.
  platform::Status Locate(RecNo recNo, const uint8_t** record, bool* found);
  // An error when a read of the records that Locate handed out met a page that the file
  // could not deliver (it read zeros there); for the end of a walk.
  platform::Status CheckReads() const;
  // The record when it is in memory (mapped, or in a cached block), else nullptr; reads
  // nothing and changes nothing (for asking the processor for records ahead of their reads).
  const uint8_t* CachedRecord(RecNo recNo) const {
    if (const uint8_t* mapped = Mapped(recNo)) return mapped;
    const size_t b = static_cast<size_t>(recNo / kBlockRecords);
    if (b >= refs_.size()) return nullptr;
    const BlockRef& r = refs_[b];
    const int32_t off = recNo % kBlockRecords;
    return off < r.records ? r.bytes + static_cast<size_t>(off) * kRecordSize : nullptr;
  }
  // The first of count records when the mapping holds all of them (mapping the file again
  // when it has grown), else nullptr; valid as long as a record pointer of Locate. Reads of it
  // may go on on other threads while nothing writes the file.
  const uint8_t* MappedRecords(RecNo count);
  // Writes the 272 bytes of in as record recNo (>= 0), extending the file when needed.
  platform::Status Write(RecNo recNo, const uint8_t* in);
  // Writes n whole records from in, starting at record recNo, with one write.
  platform::Status WriteRecords(RecNo recNo, const uint8_t* in, size_t n);
  platform::Status Sync() { return file_->Sync(); }
  platform::Status Length(uint64_t* length) { return file_->Length(length); }

  // Forgets every cached block and the mapping (for a file changed behind this handle's back).
  void DropCache();
  bool mapped() const { return mapping_ != nullptr; }
  size_t CachedBlocks() const { return used_; }
  // Reads from the file since the handle was opened (one per block brought in).
  long FileReads() const { return fileReads_; }

 private:
  struct Block {
    std::unique_ptr<uint8_t[]> bytes;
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

  // The record in the mapping, or nullptr when the mapping does not hold all of it.
  const uint8_t* Mapped(RecNo recNo) const {
    if (!mapping_) return nullptr;
    const uint64_t end = (static_cast<uint64_t>(recNo) + 1) * kRecordSize;
    return end <= mapping_->size() ? mapping_->data() + (end - kRecordSize) : nullptr;
  }
  // Maps the file anew over the length this handle knows; false when it cannot (then the
  // block cache serves every read from now on).
  bool Remap();
  // The slot of block number b holding record offset off, loading the block when needed;
  // -1 when the file does not hold that record.
  platform::Status Load(int32_t b, int32_t off, int32_t* slot);
  // The bytes of record recNo, from the mapping or the block cache; nullptr when the file
  // does not hold the whole record.
  platform::Status Find(RecNo recNo, const uint8_t** record);
  // The cached copies of records [recNo, recNo + n) take the bytes just written (or, after a
  // failed write, are dropped).
  void UpdateBlocks(RecNo recNo, const uint8_t* in, size_t n, bool written);
  int32_t TakeSlot();
  // Marks a hit most recently used.
  void TouchOnHit(int32_t slot) {
    if (slot != newest_) {
      Unlink(slot);
      PushNewest(slot);
    }
  }
  void Unlink(int32_t slot);
  void PushNewest(int32_t slot);
  void Drop(int32_t slot);

  std::unique_ptr<platform::File> file_;
  uint64_t length_ = 0;  // the file's length as this handle knows it
  std::unique_ptr<platform::FileMapping> mapping_, previousMapping_;
  bool mappable_ = true;
  size_t maxBlocks_;
  std::vector<Block> blocks_;
  std::vector<BlockRef> refs_;  // by block number
  size_t used_ = 0;
  int32_t newest_ = -1, oldest_ = -1, free_ = -1;
  long fileReads_ = 0;
};

}  // namespace zantp::store
