#include "app/tool/held_rows.h"

#include <cstring>

namespace zantp::tool {
namespace {

void PutNumber(uint64_t n, std::vector<uint8_t>* out) {
  while (n >= 0x80) {
    out->push_back(static_cast<uint8_t>(n | 0x80));
    n >>= 7;
  }
  out->push_back(static_cast<uint8_t>(n));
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
  if (pieces_.empty() || pieces_.back().size() + kMostRowBytes > kPieceBytes) {
    pieces_.emplace_back();
    pieces_.back().reserve(kPieceBytes);
    pieceLine_ = 0;
  }
  std::vector<uint8_t>& piece = pieces_.back();
  const size_t start = piece.size();
  // Lines go forward; a line before the last one's is kept as a difference all the same.
  PutNumber(static_cast<uint64_t>(row.line - pieceLine_), &piece);
  // What the texts leave of the record, the deleted flag aside: kept only when it is all
  // zeros, as Unpack gives it back (a record with bytes after a text is not kept).
  store::DataRecord rest = row.record;
  store::PutI16(rest.bytes.data() + store::kDeletedFlagOffset, 0);
  for (const store::FieldSlot& slot : store::kFieldSlots) {
    const uint8_t* text = row.record.bytes.data() + slot.offset;
    const size_t length = strnlen(reinterpret_cast<const char*>(text), static_cast<size_t>(slot.width) + 1);
    piece.insert(piece.end(), text, text + length);
    piece.push_back(0);
    std::memset(rest.bytes.data() + slot.offset, 0, length);
  }
  bytes_ += piece.size() - start;
  static_assert(store::kRecordSize % 8 == 0);
  uint64_t left = 0;
  for (size_t at = 0; at < rest.bytes.size(); at += 8) {
    uint64_t word;
    std::memcpy(&word, rest.bytes.data() + at, 8);
    left |= word;
  }
  if (left != 0 || bytes_ > baseBytes_ + bytesPerRow_ * (rows_ + 1)) {
    Release();
    return false;
  }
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
  for (std::vector<uint8_t>& piece : other.pieces_) pieces_.push_back(std::move(piece));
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
  std::vector<std::vector<uint8_t>>().swap(pieces_);
}

void HeldRows::ForEach(const std::function<bool(const ImportRow&)>& take) const {
  ImportRow row;
  size_t left = rows_;
  for (const std::vector<uint8_t>& piece : pieces_) {
    row.line = 0;
    const uint8_t* at = piece.data();
    const uint8_t* end = at + piece.size();
    while (left > 0 && at < end) {
      row.line += static_cast<long>(GetNumber(&at));
      Unpack(&at, &row.record);
      --left;
      if (!take(row)) return;
    }
  }
}

}  // namespace zantp::tool
