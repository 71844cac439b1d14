#include "tool/held_rows.h"

#include <cstring>

namespace zantp::tool {
namespace {

// Whether the n bytes at p are all zeros: eight at a time.
bool AllZero(const uint8_t* p, size_t n) {
  uint64_t any = 0;
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    any |= word;
  }
  for (; n > 0; --n) any |= *p++;
  return any == 0;
}

uint64_t GetNumber(const uint8_t** at) {
  uint64_t n = 0;
  for (int shift = 0;; shift += 7) {
    const uint8_t b = *(*at)++;
    n |= static_cast<uint64_t>(b & 0x7F) << shift;
    if (b < 0x80) return n;
  }
}

// The record that the texts of row's fields give: zeros after each text, flag 0.
void Unpack(const uint8_t** at, store::DataRecord* record) {
  record->bytes.fill(0);
  for (const store::FieldSlot& slot : store::kFieldSlots) {
    const size_t length = std::strlen(reinterpret_cast<const char*>(*at));
    std::memcpy(record->bytes.data() + slot.offset, *at, length);
    *at += length + 1;
  }
}

}  // namespace

bool HeldRows::Add(const ImportRow& row) {
  if (!whole_) return false;
  // The most a row takes: its line's difference, and each slot's bytes with a NUL after them.
  constexpr size_t kMostRowBytes = 10 + store::kRecordSize + store::kFieldCount;
  if (pieces_.empty() || pieces_.back().size + kMostRowBytes > kPieceBytes) {
    pieces_.push_back({std::make_unique_for_overwrite<uint8_t[]>(kPieceBytes), 0});
    pieceLine_ = 0;
  }
  Piece& piece = pieces_.back();
  uint8_t* const start = piece.bytes.get() + piece.size;
  uint8_t* out = start;
  // Lines go forward; a line before the last one's is kept as a difference all the same.
  uint64_t n = static_cast<uint64_t>(row.line - pieceLine_);
  for (; n >= 0x80; n >>= 7) *out++ = static_cast<uint8_t>(n | 0x80);
  *out++ = static_cast<uint8_t>(n);
  // The slots and the deleted flag make the whole record. What follows a text in its slot
  // must be zeros, as Unpack gives it back: a record with bytes after a text is not kept.
  static_assert(store::kFieldSlots.back().offset + store::kFieldSlots.back().width + 1 == store::kDeletedFlagOffset);
  for (const store::FieldSlot& slot : store::kFieldSlots) {
    const uint8_t* text = row.record.bytes.data() + slot.offset;
    const size_t room = static_cast<size_t>(slot.width) + 1;
    const size_t length = strnlen(reinterpret_cast<const char*>(text), room);
    if (!AllZero(text + length, room - length)) {
      Release();
      return false;
    }
    std::memcpy(out, text, length);
    out[length] = 0;
    out += length + 1;
  }
  const size_t used = static_cast<size_t>(out - start);
  if (bytes_ + used > baseBytes_ + bytesPerRow_ * (rows_ + 1)) {
    Release();
    return false;
  }
  piece.size += used;
  bytes_ += used;
  ++rows_;
  lastLine_ = pieceLine_ = row.line;
  return true;
}

bool HeldRows::Append(HeldRows&& other) {
  if (!whole_ || !other.whole_ || bytes_ + other.bytes_ > baseBytes_ + bytesPerRow_ * (rows_ + other.rows_)) {
    Release();
    other.Release();
    return false;
  }
  if (other.rows_ == 0) return true;
  for (Piece& piece : other.pieces_) pieces_.push_back(std::move(piece));
  rows_ += other.rows_;
  bytes_ += other.bytes_;
  lastLine_ = other.lastLine_;
  pieceLine_ = other.pieceLine_;
  other.pieces_.clear();
  other.rows_ = other.bytes_ = 0;
  other.lastLine_ = other.pieceLine_ = 0;
  return true;
}

void HeldRows::Release() {
  whole_ = false;
  rows_ = 0;
  bytes_ = 0;
  std::vector<Piece>().swap(pieces_);
}

void HeldRows::ForEach(const std::function<bool(const ImportRow&)>& take) const {
  ImportRow row;
  size_t left = rows_;
  for (const Piece& piece : pieces_) {
    row.line = 0;
    const uint8_t* at = piece.bytes.get();
    const uint8_t* end = at + piece.size;
    while (left > 0 && at < end) {
      row.line += static_cast<long>(GetNumber(&at));
      Unpack(&at, &row.record);
      --left;
      if (!take(row)) return;
    }
  }
}

}  // namespace zantp::tool
