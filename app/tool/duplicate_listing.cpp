#include "app/tool/duplicate_listing.h"

#include <algorithm>
#include <cstring>

#include "store/data_file.h"

namespace zantp::tool {
namespace {

constexpr uint32_t kNoPlace = UINT32_MAX;

}  // namespace

ListingRecords::ListingRecords(store::Store& store, const DuplicateListing& listing, size_t windowRecords)
    : store_(store), mapped_(store.MappedRecords()), windowRecords_(std::max<size_t>(1, windowRecords)) {
  placeOf_.assign(static_cast<size_t>(std::max(0, store.TotalCount)), kNoPlace);
  for (uint32_t g : listing.order)
    for (uint32_t n : listing.groups[g].members) placeOf_[n] = static_cast<uint32_t>(total_++);
  // A counting sort of the records by their window, which keeps the order of their numbers.
  const size_t windows = (total_ + windowRecords_ - 1) / windowRecords_;
  windowStarts_.assign(windows + 1, 0);
  for (uint32_t place : placeOf_)
    if (place != kNoPlace) ++windowStarts_[place / windowRecords_ + 1];
  for (size_t w = 0; w < windows; ++w) windowStarts_[w + 1] += windowStarts_[w];
  byWindow_.resize(total_);
  std::vector<size_t> at(windowStarts_.begin(), windowStarts_.end() - 1);
  for (size_t n = 0; n < placeOf_.size(); ++n)
    if (placeOf_[n] != kNoPlace) byWindow_[at[placeOf_[n] / windowRecords_]++] = static_cast<uint32_t>(n);
  const size_t bytes = std::min(total_, windowRecords_) * store::kRecordSize;
  windows_[0].resize(bytes);
  if (mapped_ != nullptr && windows > 1) windows_[1].resize(bytes);
}

ListingRecords::~ListingRecords() {
  if (ahead_.joinable()) ahead_.join();
}

void ListingRecords::GatherMapped(size_t w, std::vector<uint8_t>* to) const {
  const uint32_t* numbers = byWindow_.data() + windowStarts_[w];
  const size_t count = windowStarts_[w + 1] - windowStarts_[w];
  const size_t first = w * windowRecords_;
  // The records a few ahead are asked for meanwhile, so that their reads overlap.
  constexpr size_t kAhead = 8;
  for (size_t i = 0; i < count; ++i) {
    if (i + kAhead < count) {
      const uint8_t* ahead = mapped_ + static_cast<size_t>(numbers[i + kAhead]) * store::kRecordSize;
      for (size_t at = 0; at < store::kRecordSize; at += 64) store::PrefetchLine(ahead + at);
      store::PrefetchLine(ahead + store::kRecordSize - 1);
    }
    std::memcpy(to->data() + (placeOf_[numbers[i]] - first) * store::kRecordSize,
                mapped_ + static_cast<size_t>(numbers[i]) * store::kRecordSize, store::kRecordSize);
  }
}

bool ListingRecords::GatherThroughStore(size_t w, std::vector<uint8_t>* to) {
  const uint32_t* numbers = byWindow_.data() + windowStarts_[w];
  const size_t count = windowStarts_[w + 1] - windowStarts_[w];
  const size_t first = w * windowRecords_;
  size_t i = 0;
  return store_.ForEachRecordRun([&](store::RecNo runFirst, const uint8_t* records, size_t runCount) {
    const auto from = static_cast<uint32_t>(runFirst);
    for (; i < count && numbers[i] < from + runCount; ++i)
      std::memcpy(to->data() + (placeOf_[numbers[i]] - first) * store::kRecordSize,
                  records + (numbers[i] - from) * store::kRecordSize, store::kRecordSize);
    return i < count;
  }) == store::kStatusOk;
}

bool ListingRecords::Advance() {
  const size_t w = next_ / windowRecords_;
  first_ = next_;
  if (mapped_ == nullptr) return GatherThroughStore(w, &windows_[current_]);
  if (w == 0) GatherMapped(0, &windows_[0]);
  else ahead_.join();
  current_ = w % 2;
  if (w + 2 < windowStarts_.size()) {
    std::vector<uint8_t>* to = &windows_[(w + 1) % 2];
    ahead_ = std::thread([this, w, to] { GatherMapped(w + 1, to); });
  }
  return true;
}

const uint8_t* ListingRecords::Next() {
  if (next_ == total_) return nullptr;
  if ((next_ == 0 || next_ - first_ == windowRecords_) && !Advance()) return nullptr;
  return windows_[current_].data() + (next_++ - first_) * store::kRecordSize;
}

bool WriteDuplicateListing(const DuplicateListing& listing, ListingRecords& records,
                           const std::function<bool(const std::string&)>& write) {
  // The listing is gathered in a buffer and written in large pieces: a write of the stream
  // for each of a million lines would cost more than making them.
  constexpr size_t kWriteAt = 1 << 16;
  std::string text;
  text.reserve(kWriteAt + 1024);
  const auto spill = [&] {
    if (text.size() < kWriteAt) return true;
    const bool written = write(text);
    text.clear();
    return written;
  };
  const auto read = [&](store::DataRecord* record) {
    const uint8_t* bytes = records.Next();
    if (bytes != nullptr) std::memcpy(record->bytes.data(), bytes, store::kRecordSize);
    return bytes != nullptr;
  };
  RecordNumber number;
  std::vector<store::DataRecord> held;
  for (size_t k = 0; k < listing.order.size(); ++k) {
    if (!spill()) return true;
    const DuplicateGroup& group = listing.groups[listing.order[k]];
    const uint32_t large = listing.tableOf[listing.order[k]];
    const bool hold = large == DuplicateListing::kNoTable;
    // A small group's records are held while it is measured; a large one's table is measured
    // already, and each record is read as its line is written.
    held.resize(hold ? group.members.size() : 1);
    RecordTable small;
    for (size_t i = 0; hold && i < group.members.size(); ++i) {
      if (!read(&held[i])) return false;
      small.Measure(held[i], number(static_cast<store::RecNo>(group.members[i])));
    }
    const RecordTable& table = hold ? small : listing.largeTables[large];
    text += k > 0 ? "\nGroup " : "Group ";
    text += std::to_string(k + 1) + ": " + std::to_string(group.members.size()) + " records with the same ";
    text += group.sameName && group.sameTelephone ? "name or telephone number:\n"
            : group.sameName                      ? "name:\n"
                                                  : "telephone number:\n";
    for (size_t i = 0; i < group.members.size(); ++i) {
      const auto n = static_cast<store::RecNo>(group.members[i]);
      if (!hold && !read(&held[0])) return false;
      table.Append(held[hold ? i : 0], number(n), &text);
      if (!hold && !spill()) return true;
    }
  }
  return write(text);
}

}  // namespace zantp::tool
