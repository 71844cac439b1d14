// The change journal: writing, blanking and removing its entries, and reading them back.
#include "store/internal/journal.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "store/index_format.h"

namespace zantp::store {
namespace {

constexpr char kMagic[8] = {'Z', 'A', 'N', 'T', 'P', 'J', '1', '\0'};
constexpr size_t kSequenceOffset = 8;
constexpr size_t kRecNoOffset = 16;
constexpr size_t kRecordOffset = 24;
constexpr size_t kCrcOffset = Journal::kSlotSize - 4;

uint32_t SlotCrc(const uint8_t* slot) {
  return static_cast<uint32_t>(crc32(0L, slot, static_cast<uInt>(kCrcOffset)));
}

void PutU64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint64_t GetU64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
  return v;
}

}  // namespace

Journal::Journal(platform::FileSystem& fs, std::string path, std::string folder)
    : fs_(fs), path_(std::move(path)), folder_(std::move(folder)) {}

platform::Status Journal::Create() {
  std::unique_ptr<platform::File> file;
  platform::Status s = fs_.Create(path_, &file);
  // Every slot is written now, so that a commit later overwrites bytes that the file holds
  // already and its sync need not change the file's length.
  std::vector<uint8_t> empty(kSlots * kSlotSize, 0);
  if (s.ok()) s = file->Write(0, empty.data(), empty.size());
  if (s.ok()) s = file->Sync();
  if (s.ok()) s = fs_.SyncFolder(folder_);
  if (!s.ok()) {
    // A journal that could not be made ready is not left behind (a 0-byte file on a full
    // disk, say): removing it frees space rather than taking any.
    file.reset();
    if (fs_.Exists(path_)) fs_.Remove(path_);
    return s;
  }
  file_ = std::move(file);
  sequence_ = 0;
  used_ = 0;
  last_ = -1;
  return platform::Status::Ok();
}

platform::Status Journal::Commit(RecNo recNo, const uint8_t* record) {
  if (!file_) {
    if (platform::Status s = Create(); !s.ok()) return s;
  }
  if (Full()) return platform::Status::Error(EINVAL, path_ + ": no free slot (the data file was not synced)");
  std::array<uint8_t, kSlotSize> slot{};
  std::memcpy(slot.data(), kMagic, sizeof kMagic);
  PutU64(slot.data() + kSequenceOffset, sequence_ + 1);
  PutI32(slot.data() + kRecNoOffset, recNo);
  std::memcpy(slot.data() + kRecordOffset, record, kRecordSize);
  const uint32_t crc = SlotCrc(slot.data());
  PutI32(slot.data() + kCrcOffset, static_cast<int32_t>(crc));
  const int at = used_;
  platform::Status s = file_->Write(static_cast<uint64_t>(at) * kSlotSize, slot.data(), slot.size());
  // The slot is taken even when the write failed: it may hold part of the entry.
  ++used_;
  ++sequence_;
  last_ = at;
  lastWritten_ = s.ok();
  if (s.ok()) s = file_->Sync();
  return s;
}

platform::Status Journal::Cancel() {
  if (!file_ || last_ < 0 || !lastWritten_) {
    last_ = -1;
    return platform::Status::Ok();
  }
  const std::array<uint8_t, kSlotSize> empty{};
  platform::Status s = file_->Write(static_cast<uint64_t>(last_) * kSlotSize, empty.data(), empty.size());
  if (s.ok()) s = file_->Sync();
  if (s.ok()) last_ = -1;
  return s;
}

platform::Status Journal::Remove() {
  file_.reset();
  platform::Status s = fs_.Remove(path_);
  if (!s.ok() && s.code() != platform::FileSystem::kNotFoundCode) return s;
  return fs_.SyncFolder(folder_);
}

platform::Status Journal::ReadEntries(platform::FileSystem& fs, const std::string& path, std::vector<Entry>* entries) {
  entries->clear();
  std::unique_ptr<platform::File> file;
  platform::Status s = fs.OpenReadOnly(path, &file);
  if (s.code() == platform::FileSystem::kNotFoundCode) return platform::Status::Ok();
  if (!s.ok()) return s;
  // Only the slots that this program writes are looked at: a longer file is not read on.
  std::vector<uint8_t> bytes(kSlots * kSlotSize);
  size_t got = 0;
  if (s = file->Read(0, bytes.data(), bytes.size(), &got); !s.ok()) return s;
  for (size_t at = 0; at + kSlotSize <= got; at += kSlotSize) {
    const uint8_t* slot = bytes.data() + at;
    if (std::memcmp(slot, kMagic, sizeof kMagic) != 0) continue;
    if (static_cast<uint32_t>(GetI32(slot + kCrcOffset)) != SlotCrc(slot)) continue;
    Entry e;
    e.sequence = GetU64(slot + kSequenceOffset);
    e.recNo = GetI32(slot + kRecNoOffset);
    std::memcpy(e.record.data(), slot + kRecordOffset, kRecordSize);
    entries->push_back(e);
  }
  std::sort(entries->begin(), entries->end(), [](const Entry& a, const Entry& b) { return a.sequence < b.sequence; });
  return platform::Status::Ok();
}

}  // namespace zantp::store
