// The data file's record transfers and its block cache, and the Store operations over them.
#include "store/internal/data_file.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "store/store.h"

namespace zantp::store {

namespace {

// The text names no file, so DataError puts the path in front of it before a Store caller sees it.
platform::Status FaultedStatus() {
  return platform::Status::Error(EIO, "a part of it could not be read (the file was cut shorter while in use, or the disk "
                                      "failed)");
}

constexpr size_t kBlockBytes = static_cast<size_t>(DataFile::kBlockRecords) * kRecordSize;

// Widening before the multiplication keeps large files addressable: with records of 100 bytes,
// record 50,000,000 starts at 5,000,000,000, past 32 bits. A negative number would wrap to a huge
// offset, so callers rule it out first.
uint64_t RecordOffset(RecNo recNo) { return static_cast<uint64_t>(recNo) * kRecordSize; }

}  // namespace

// At least one block is allowed, because TakeSlot at the bound needs an oldest block to reuse.
DataFile::DataFile(std::unique_ptr<platform::File> file, size_t maxBlocks)
    : file_(std::move(file)), maxBlocks_(maxBlocks < 1 ? 1 : maxBlocks) {
  if (!file_->Length(&length_).ok()) length_ = 0;
  if (length_ >= kRecordSize) Remap();
}

// Maps the file anew over its present length_. A failure leaves the old mapping in place for the
// records it covers and stops further attempts until DropCache.
bool DataFile::Remap() {
  if (!mappable_ || length_ < kRecordSize) return false;
  std::unique_ptr<platform::FileMapping> mapping;
  if (!file_->Map(length_, &mapping).ok()) {
    // What lies beyond the mapping is read through the block cache from now on.
    mappable_ = false;
    return false;
  }
  // The replaced mapping is kept for one more round, so a record pointer handed out just before
  // survives one remapping, but not two.
  previousMapping_ = std::move(mapping_);
  mapping_ = std::move(mapping);
  return true;
}

// Both mappings count, since a caller may still be reading through a pointer into the previous
// one.
platform::Status DataFile::CheckReads() const {
  if (mapping_ && mapping_->Faulted()) return FaultedStatus();
  if (previousMapping_ && previousMapping_->Faulted()) return FaultedStatus();
  return platform::Status::Ok();
}

// Tries the mapping, then a new mapping, then the block cache. An Ok status with a null record
// means that the file does not reach that far. A pointer into a block holds only until that block
// is reloaded, reused or dropped.
platform::Status DataFile::Find(RecNo recNo, const uint8_t** record) {
  assert(recNo >= 0);
  // A read of the mapping that faulted read zeros: nothing after it can be trusted.
  if (platform::Status s = CheckReads(); !s.ok()) {
    *record = nullptr;
    return s;
  }
  if ((*record = Mapped(recNo)) != nullptr) return platform::Status::Ok();
  // Written by this handle beyond the mapping: map the file again, over all of it.
  if (mappable_ && RecordOffset(recNo) + kRecordSize <= length_ && Remap() &&
      (*record = Mapped(recNo)) != nullptr)
    return platform::Status::Ok();
  // With 64 records to a block, for instance, record 130 would be in block 2 at offset 2.
  const int32_t b = recNo / kBlockRecords;
  const int32_t off = recNo % kBlockRecords;
  const size_t bi = static_cast<size_t>(b);
  int32_t slot;
  if (bi < refs_.size() && off < refs_[bi].records) {
    slot = refs_[bi].slot;
    TouchOnHit(slot);
  } else {
    // Also reached for a cached block that was short when loaded: reading it again picks up
    // records the file has gained since.
    platform::Status s = Load(b, off, &slot);
    if (!s.ok() || slot < 0) return s;
  }
  *record = refs_[bi].bytes + static_cast<size_t>(off) * kRecordSize;
  return platform::Status::Ok();
}

const uint8_t* DataFile::MappedRecords(RecNo count) {
  if (count <= 0) return nullptr;
  // The mapping starts at record 0 and has no gaps, so if the last record wanted lies within it,
  // so do those before it.
  if (Mapped(count - 1) == nullptr && !(mappable_ && RecordOffset(count) <= length_ && Remap())) return nullptr;
  return Mapped(count - 1) != nullptr ? mapping_->data() : nullptr;
}

platform::Status DataFile::Read(RecNo recNo, uint8_t* out, bool* found) {
  // Straight from the file: what it holds now, with every error and a file cut shorter
  // behind this handle's back reported as such.
  uint8_t record[kRecordSize];
  size_t got = 0;
  platform::Status s = file_->Read(RecordOffset(recNo), record, kRecordSize, &got);
  *found = s.ok() && got == kRecordSize;
  // Going through a local buffer leaves out untouched when the read fails or ends inside the
  // record.
  if (*found) std::memcpy(out, record, kRecordSize);
  return s;
}

platform::Status DataFile::Locate(RecNo recNo, const uint8_t** record, bool* found) {
  platform::Status s = Find(recNo, record);
  *found = *record != nullptr;
  return s;
}

// Reads block b whole, into its present slot or a new one. The slot comes back as -1 when record
// off is not in the file, even if the block itself was loaded and kept.
platform::Status DataFile::Load(int32_t b, int32_t off, int32_t* slot) {
  *slot = -1;
  const size_t bi = static_cast<size_t>(b);
  int32_t s = bi < refs_.size() ? refs_[bi].slot : -1;
  const bool fresh = s < 0;
  if (fresh) s = TakeSlot();
  // Taken only after TakeSlot, which may grow blocks_ and move its elements. The byte buffers stay
  // where they are, so the pointers in refs_ remain good.
  Block& block = blocks_[static_cast<size_t>(s)];
  size_t got = 0;
  platform::Status st = file_->Read(RecordOffset(b * kBlockRecords), block.bytes.get(), kBlockBytes, &got);
  ++fileReads_;
  // Division drops an incomplete record at the end: 250 bytes read with records of 100 bytes would
  // give 2 records.
  const int32_t records = st.ok() ? static_cast<int32_t>(got / kRecordSize) : 0;
  if (records == 0) {
    // Nothing of this block is in the file (or the read failed): keep no block for it.
    if (fresh) {
      // A new slot is not in the use list and has no block number yet, so Drop cannot take it
      // back; it goes straight onto the free list.
      block.older = free_;
      free_ = s;
    } else {
      Drop(s);
    }
    return st;
  }
  if (fresh) {
    block.number = b;
    if (refs_.size() <= bi) refs_.resize(bi + 1);
    refs_[bi] = BlockRef{block.bytes.get(), records, s};
    ++used_;
  } else {
    refs_[bi].records = records;
    // A reloaded block is still in the use list and must leave it before PushNewest links it
    // again.
    Unlink(s);
  }
  PushNewest(s);
  if (off < records) *slot = s;
  return st;
}

platform::Status DataFile::Write(RecNo recNo, const uint8_t* in) { return WriteRecords(recNo, in, 1); }

// The file is written first and the cached blocks are then brought into line, so a cached block
// never holds a record the file refused.
platform::Status DataFile::WriteRecords(RecNo recNo, const uint8_t* in, size_t n) {
  assert(recNo >= 0);
  platform::Status st = file_->Write(RecordOffset(recNo), in, n * kRecordSize);
  // A failed write may have extended the file by part of what it wrote.
  uint64_t length = 0;
  // The maximum matters because overwriting an early record must not shorten the known length.
  if (st.ok()) length_ = std::max(length_, RecordOffset(recNo) + n * kRecordSize);
  else if (file_->Length(&length).ok()) length_ = length;
  UpdateBlocks(recNo, in, n, st.ok());
  return st;
}

// Touches only blocks already cached and loads none. After a failed write the first record of a
// block drops it, and the others of that block are then skipped for want of a slot.
void DataFile::UpdateBlocks(RecNo recNo, const uint8_t* in, size_t n, bool written) {
  for (size_t i = 0; i < n; ++i) {
    const RecNo r = recNo + static_cast<RecNo>(i);
    const size_t bi = static_cast<size_t>(r / kBlockRecords);
    const int32_t off = r % kBlockRecords;
    if (bi >= refs_.size() || refs_[bi].slot < 0) continue;
    BlockRef& ref = refs_[bi];
    if (!written) {
      // The file may now hold part of the record: read it again from the file next time.
      Drop(ref.slot);
      continue;
    }
    if (off > ref.records) continue;  // beyond a gap: the block stays as it was
    std::memcpy(ref.bytes + static_cast<size_t>(off) * kRecordSize, in + i * kRecordSize, kRecordSize);
    // A record right behind the last one extends the block, which lets a run grow it step by step:
    // with 3 records held, offsets 3 and 4 are both accepted in turn, while offset 4 alone is
    // passed over.
    if (off == ref.records) ++ref.records;
  }
}

// Every record pointer handed out earlier ends here. The length is taken from the file again and
// mapping is allowed once more, but a new mapping is made only when a record is next asked for.
void DataFile::DropCache() {
  blocks_.clear();
  refs_.clear();
  used_ = 0;
  newest_ = oldest_ = free_ = -1;
  mapping_.reset();
  previousMapping_.reset();
  mappable_ = true;
  if (!file_->Length(&length_).ok()) length_ = 0;
}

// Prefers a freed slot, then a new one, then the oldest in use. The slot returned is in neither
// list and not counted in used_; Load must link it or give it back.
int32_t DataFile::TakeSlot() {
  if (free_ >= 0) {
    int32_t s = free_;
    free_ = blocks_[static_cast<size_t>(s)].older;
    return s;
  }
  if (blocks_.size() < maxBlocks_) {
    blocks_.emplace_back();
    // The buffer starts uninitialised; the record count in BlockRef keeps readers within what was
    // actually loaded.
    blocks_.back().bytes = std::make_unique_for_overwrite<uint8_t[]>(kBlockBytes);
    return static_cast<int32_t>(blocks_.size() - 1);
  }
  // At the bound: reuse the least recently used block.
  int32_t s = oldest_;
  Block& victim = blocks_[static_cast<size_t>(s)];
  Unlink(s);
  refs_[static_cast<size_t>(victim.number)] = BlockRef{};
  victim.number = -1;
  --used_;
  return s;
}

// The slot must be in use: its block number is needed to clear the entry in refs_.
void DataFile::Drop(int32_t slot) {
  Block& block = blocks_[static_cast<size_t>(slot)];
  Unlink(slot);
  refs_[static_cast<size_t>(block.number)] = BlockRef{};
  block.number = -1;
  // In a free slot older serves as the link of the free list, so this has to follow Unlink, which
  // still needs the old value and then resets it.
  block.older = free_;
  free_ = slot;
  --used_;
}

// A missing neighbour means the block is at that end of the list, so newest_ or oldest_ moves
// instead of a neighbour's link.
void DataFile::Unlink(int32_t slot) {
  Block& block = blocks_[static_cast<size_t>(slot)];
  if (block.newer >= 0) blocks_[static_cast<size_t>(block.newer)].older = block.older;
  else newest_ = block.older;
  if (block.older >= 0) blocks_[static_cast<size_t>(block.older)].newer = block.newer;
  else oldest_ = block.newer;
  block.newer = block.older = -1;
}

// Expects a slot that is not linked. In an empty list the block becomes both newest and oldest.
void DataFile::PushNewest(int32_t slot) {
  Block& block = blocks_[static_cast<size_t>(slot)];
  block.newer = -1;
  block.older = newest_;
  if (newest_ >= 0) blocks_[static_cast<size_t>(newest_)].newer = slot;
  newest_ = slot;
  if (oldest_ < 0) oldest_ = slot;
}

// ---- Store operations ------------------------------------------------------------------

namespace {

// The message of a failed record transfer, naming the data file.
std::string DataError(const std::string& path, const platform::Status& s) {
  // A message that already contains the path is passed on as it is, so the path does not appear
  // twice.
  if (s.message().find(path) != std::string::npos) return s.message();
  return "cannot read " + path + ": " + (s.message().empty() ? "input/output failure" : s.message());
}

}  // namespace

// A mapped page can fault while the caller reads through a pointer from LocateRecord, after that
// call reported success. Checking again after the bytes are used is what reveals it.
StoreStatus Store::CheckRecordReads() {
  if (!data_) return kStatusOk;
  platform::Status s = data_->CheckReads();
  return s.ok() ? kStatusOk : Fail(DataError(Path(kDataFileName), s));
}

// The old file is closed first, so a failed open leaves no data file and a TotalCount of 0.
// Creation takes precedence over read-only mode.
StoreStatus Store::OpenDataFile(bool create) {
  data_.reset();
  TotalCount = 0;
  const std::string path = Path(kDataFileName);
  std::unique_ptr<platform::File> file;
  platform::Status s = create ? fs_.Create(path, &file) : readOnly_ ? fs_.OpenReadOnly(path, &file) : fs_.Open(path, &file);
  if (!s.ok()) return Fail(s.message().empty() ? "cannot open " + path : s.message());
  return AdoptDataFile(std::move(file));
}

StoreStatus Store::AdoptDataFile(std::unique_ptr<platform::File> file) {
  data_.reset();
  TotalCount = 0;
  uint64_t length = 0;
  platform::Status s = file->Length(&length);
  if (!s.ok()) return Fail(s.message());
  // Record numbers are 32-bit: a longer file cannot be this program's data file.
  if (length / kRecordSize > static_cast<uint64_t>(INT32_MAX))
    return Fail(Path(kDataFileName) + " holds " + std::to_string(length / kRecordSize) +
                " records, more than a record number can count");
  data_ = std::make_unique<DataFile>(std::move(file));
  // An incomplete record at the end is not counted. The check above makes the narrowing cast
  // lossless.
  TotalCount = static_cast<int32_t>(length / kRecordSize);
  return kStatusOk;
}

void Store::CloseDataFile() { data_.reset(); }

// Reads from the file itself, not from the mapping or the blocks. On an error neither target nor
// copy is changed.
StoreStatus Store::ReadRecord(RecNo recNo, DataRecord& target, DataRecord& copy) {
  if (recNo < 0) return Fail("record number " + std::to_string(recNo) + " from a damaged index");
  if (recNo < TotalCount) {
    if (!data_) return Fail(Path(kDataFileName) + " is not open");
    bool found = false;
    platform::Status s = data_->Read(recNo, target.bytes.data(), &found);
    if (!s.ok()) return Fail(DataError(Path(kDataFileName), s));
    if (!found)
      return Fail(Path(kDataFileName) + " ends before record " + std::to_string(recNo) + " of " +
                  std::to_string(TotalCount));
  }
  // At or beyond TotalCount nothing is read: the copy receives the target as it is.
  if (&copy != &target) copy = target;
  return kStatusOk;
}

// Success with null bytes means a number at or beyond TotalCount; a record below it that the file
// lacks is an error.
StoreStatus Store::LocateRecord(RecNo recNo, const uint8_t** bytes) {
  *bytes = nullptr;
  if (recNo < 0) return Fail("record number " + std::to_string(recNo) + " from a damaged index");
  if (recNo >= TotalCount) return kStatusOk;
  if (!data_) return Fail(Path(kDataFileName) + " is not open");
  bool found = false;
  platform::Status s = data_->Locate(recNo, bytes, &found);
  if (!s.ok()) return Fail(DataError(Path(kDataFileName), s));
  if (!found)
    return Fail(Path(kDataFileName) + " ends before record " + std::to_string(recNo) + " of " +
                std::to_string(TotalCount));
  return kStatusOk;
}

// Gives null instead of an error for a number out of range or a closed file.
const uint8_t* Store::CachedRecord(RecNo recNo) const {
  return recNo >= 0 && recNo < TotalCount && data_ ? data_->CachedRecord(recNo) : nullptr;
}

// TotalCount is not raised here: a record written at or past it stays invisible to ReadRecord and
// LocateRecord until the count is raised.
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
