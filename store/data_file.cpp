// The data file's record transfers and its block cache, and the Store operations over them.
#include "store/data_file.h"

#include <cassert>
#include <cstring>

#include "store/store.h"

namespace zantp::store {

namespace {

// Serves records by number from blocks read whole into memory, and builds the Store's open, read,
// write and sync operations on that. A read looks up its block's slot in slotOf_ and calls Load
// only when the slot or the record in it is absent; a write goes to the file first and then
// patches a cached block. Slots in use form a doubly linked list from newest_ to oldest_, and
// freed ones a chain from free_. Store operations turn failures into Fail texts and need
// OpenDataFile to have succeeded first.
constexpr size_t kBlockBytes = static_cast<size_t>(DataFile::kBlockRecords) * kRecordSize;

// Widened before multiplying: record 8,000,000 starts at byte 2,176,000,000, past the range of a
// signed 32-bit integer.
uint64_t RecordOffset(RecNo recNo) { return static_cast<uint64_t>(recNo) * kRecordSize; }

}  // namespace

// A bound of 0 becomes 1, so that TakeSlot, at the bound with no free slot, has an oldest block to
// reuse.
DataFile::DataFile(std::unique_ptr<platform::File> file, size_t maxBlocks)
    : file_(std::move(file)), maxBlocks_(maxBlocks < 1 ? 1 : maxBlocks) {}

platform::Status DataFile::Read(RecNo recNo, uint8_t* out, bool* found) {
  assert(recNo >= 0);
  *found = false;
  // Record 300 is in block 2 at offset 44.
  const int32_t b = recNo / kBlockRecords;
  const int32_t off = recNo % kBlockRecords;
  int32_t slot = static_cast<size_t>(b) < slotOf_.size() ? slotOf_[static_cast<size_t>(b)] : -1;
  // A cached block can be shorter than the file by now, so an offset past its records loads it
  // again instead of reporting the record absent.
  if (slot < 0 || off >= blocks_[static_cast<size_t>(slot)].records) {
    platform::Status s = Load(b, off, &slot);
    if (!s.ok() || slot < 0) return s;
  } else if (slot != newest_) {
    Unlink(slot);
    PushNewest(slot);
  }
  std::memcpy(out, blocks_[static_cast<size_t>(slot)].bytes.get() + static_cast<size_t>(off) * kRecordSize,
              kRecordSize);
  *found = true;
  return platform::Status::Ok();
}

platform::Status DataFile::Load(int32_t b, int32_t off, int32_t* slot) {
  *slot = -1;
  const size_t bi = static_cast<size_t>(b);
  int32_t s = bi < slotOf_.size() ? slotOf_[bi] : -1;
  const bool fresh = s < 0;
  if (fresh) s = TakeSlot();
  // Taken only after TakeSlot, which may grow blocks_ and move its elements.
  Block& block = blocks_[static_cast<size_t>(s)];
  size_t got = 0;
  platform::Status st = file_->Read(RecordOffset(b * kBlockRecords), block.bytes.get(), kBlockBytes, &got);
  ++fileReads_;
  const int32_t records = st.ok() ? static_cast<int32_t>(got / kRecordSize) : 0;
  if (records == 0) {
    // Nothing of this block is in the file (or the read failed): keep no block for it.
    if (fresh) {
      block.older = free_;
      free_ = s;
    } else {
      // The read went into the block's own buffer, so its old contents can't be relied on any
      // more.
      Drop(s);
    }
    return st;
  }
  block.records = records;
  if (fresh) {
    block.number = b;
    if (slotOf_.size() <= bi) slotOf_.resize(bi + 1, -1);
    slotOf_[bi] = s;
    ++used_;
  } else {
    Unlink(s);
  }
  PushNewest(s);
  if (off < records) *slot = s;
  return st;
}

platform::Status DataFile::Write(RecNo recNo, const uint8_t* in) {
  assert(recNo >= 0);
  platform::Status st = file_->Write(RecordOffset(recNo), in, kRecordSize);
  const size_t bi = static_cast<size_t>(recNo / kBlockRecords);
  const int32_t off = recNo % kBlockRecords;
  if (bi >= slotOf_.size() || slotOf_[bi] < 0) return st;
  const int32_t s = slotOf_[bi];
  Block& block = blocks_[static_cast<size_t>(s)];
  if (!st.ok()) {
    // The file may now hold part of the record: read it again from the file next time.
    Drop(s);
    return st;
  }
  // With 5 records held, writing offset 5 makes it 6, but writing offset 7 leaves 5, as offsets 5
  // and 6 were not read; a later Read of offset 7 reloads the block.
  if (off > block.records) return st;  // beyond a gap: the block stays as it was
  std::memcpy(block.bytes.get() + static_cast<size_t>(off) * kRecordSize, in, kRecordSize);
  if (off == block.records) ++block.records;
  return st;
}

void DataFile::DropCache() {
  blocks_.clear();
  slotOf_.clear();
  used_ = 0;
  newest_ = oldest_ = free_ = -1;
}

// Returns a slot that is in neither list and has no entry in slotOf_; the caller must link it in
// or put it back on the free chain.
int32_t DataFile::TakeSlot() {
  if (free_ >= 0) {
    int32_t s = free_;
    free_ = blocks_[static_cast<size_t>(s)].older;
    return s;
  }
  if (blocks_.size() < maxBlocks_) {
    blocks_.emplace_back();
    blocks_.back().bytes = std::make_unique<uint8_t[]>(kBlockBytes);
    return static_cast<int32_t>(blocks_.size() - 1);
  }
  // At the bound: reuse the least recently used block.
  int32_t s = oldest_;
  Block& victim = blocks_[static_cast<size_t>(s)];
  Unlink(s);
  slotOf_[static_cast<size_t>(victim.number)] = -1;
  victim.number = -1;
  victim.records = 0;
  --used_;
  return s;
}

// The older link now serves the free chain, so Unlink has to come first, while it still names a
// neighbour.
void DataFile::Drop(int32_t slot) {
  Block& block = blocks_[static_cast<size_t>(slot)];
  Unlink(slot);
  slotOf_[static_cast<size_t>(block.number)] = -1;
  block.number = -1;
  block.records = 0;
  block.older = free_;
  free_ = slot;
  --used_;
}

// The slot must be in the list: for one already unlinked, both links are -1 and the two ends would
// be cleared, losing the other blocks.
void DataFile::Unlink(int32_t slot) {
  Block& block = blocks_[static_cast<size_t>(slot)];
  if (block.newer >= 0) blocks_[static_cast<size_t>(block.newer)].older = block.older;
  else newest_ = block.older;
  if (block.older >= 0) blocks_[static_cast<size_t>(block.older)].newer = block.newer;
  else oldest_ = block.newer;
  block.newer = block.older = -1;
}

void DataFile::PushNewest(int32_t slot) {
  Block& block = blocks_[static_cast<size_t>(slot)];
  block.newer = -1;
  block.older = newest_;
  if (newest_ >= 0) blocks_[static_cast<size_t>(newest_)].newer = slot;
  newest_ = slot;
  if (oldest_ < 0) oldest_ = slot;
}

// ---- Store operations ------------------------------------------------------------------

StoreStatus Store::OpenDataFile(bool create) {
  // Cleared first, so a failed open leaves no file and a count of 0.
  data_.reset();
  TotalCount = 0;
  const std::string path = Path(kDataFileName);
  std::unique_ptr<platform::File> file;
  platform::Status s = create ? fs_.Create(path, &file) : fs_.Open(path, &file);
  if (!s.ok()) return Fail(s.message().empty() ? "cannot open " + path : s.message());
  uint64_t length = 0;
  s = file->Length(&length);
  if (!s.ok()) return Fail(s.message());
  data_ = std::make_unique<DataFile>(std::move(file));
  // Rounds down: 1000 bytes count as 3 records, and the last 184 bytes are ignored.
  TotalCount = static_cast<int32_t>(length / kRecordSize);
  return kStatusOk;
}

void Store::CloseDataFile() { data_.reset(); }

StoreStatus Store::ReadRecord(RecNo recNo, DataRecord& target, DataRecord& copy) {
  if (recNo < 0) return Fail("record number " + std::to_string(recNo) + " from a damaged index");
  if (recNo < TotalCount) {
    if (!data_) return Fail(Path(kDataFileName) + " is not open");
    bool found = false;
    platform::Status s = data_->Read(recNo, target.bytes.data(), &found);
    if (!s.ok()) return Fail(s.message());
    if (!found)
      return Fail(Path(kDataFileName) + " ends before record " + std::to_string(recNo) + " of " +
                  std::to_string(TotalCount));
  }
  // At or beyond TotalCount nothing is read: the copy receives the target as it is.
  if (&copy != &target) copy = target;
  return kStatusOk;
}

// TotalCount stays as it is, so a record written at that number is not read back by ReadRecord
// until the caller raises the count.
StoreStatus Store::WriteRecord(const DataRecord& source, RecNo recNo) {
  if (recNo < 0) return Fail("record number " + std::to_string(recNo) + " from a damaged index");
  if (!data_) return Fail(Path(kDataFileName) + " is not open");
  platform::Status s = data_->Write(recNo, source.bytes.data());
  if (!s.ok()) return Fail(s.message());
  return kStatusOk;
}

StoreStatus Store::SyncData() {
  if (!data_) return Fail(Path(kDataFileName) + " is not open");
  platform::Status s = data_->Sync();
  if (!s.ok()) return Fail(s.message());
  return kStatusOk;
}

}  // namespace zantp::store
