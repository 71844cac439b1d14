#include "interchange/record_table.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "interchange/book_text.h"

namespace zantp::tool {
namespace {

// Text and blanks are copied in chunks of this many bytes, the last one whole: a line may
// write up to this many bytes past its end, which the next line writes over.
constexpr size_t kChunk = 16;
constexpr size_t kWidestSlot = 57;  // field 8's
// The most a line's columns can take: each column two blanks, its padding, and its text at
// three bytes a character; then the line feed and the chunk written past it.
constexpr size_t kMostColumns = store::kFieldCount * (2 + kWidestSlot + 3 * kWidestSlot) + 1 + kChunk;

// In each byte of the word its top bit when the byte is not printable ASCII (below 0x20,
// 0x7F, or above); the bytes are looked at one by one, so no byte's answer leaks into another.
uint64_t NotPrintable(uint64_t word) {
  constexpr uint64_t kTop = 0x8080808080808080ULL;
  const uint64_t low = word & ~kTop;
  const uint64_t atLeastBlank = (low + 0x6060606060606060ULL) & kTop;  // low 7 bits >= 0x20
  const uint64_t del = (low + 0x0101010101010101ULL) & kTop;           // low 7 bits == 0x7F
  return (word & kTop) | (~atLeastBlank & kTop) | del;
}

// The first byte of the word in memory order.
int FirstByteOf(uint64_t bits) {
  if constexpr (std::endian::native == std::endian::big) return std::countl_zero(bits) / 8;
  return std::countr_zero(bits) / 8;
}

char* Blanks(char* out, size_t n) {
  static constexpr char kBlanks[kChunk] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                           ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  for (size_t i = 0; i < n; i += kChunk) std::memcpy(out + i, kBlanks, kChunk);
  return out + n;
}

// The n bytes of a record at offset, whole chunks where they stay inside the record.
char* Bytes(char* out, const uint8_t* record, size_t offset, size_t n) {
  if (offset + (n + kChunk - 1) / kChunk * kChunk <= store::kRecordSize) {
    for (size_t i = 0; i < n; i += kChunk) std::memcpy(out + i, record + offset + i, kChunk);
  } else {
    std::memcpy(out, record + offset, n);
  }
  return out + n;
}

char* ShownText(char* out, const uint8_t* text, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const ScreenChar& c = ScreenCharOf(text[i]);
    std::memcpy(out, c.bytes, sizeof c.bytes);
    out += c.length;
  }
  return out;
}

}  // namespace

FieldLengths LengthsOf(const uint8_t* record) {
  FieldLengths out;
  for (size_t f = 0; f < store::kFieldCount; ++f) {
    const uint8_t* slot = record + store::kFieldSlots[f].offset;
    const auto n = static_cast<size_t>(store::kFieldSlots[f].width) + 1;  // every slot has 8 bytes or more
    size_t length = n;
    for (size_t at = 0; at < n; at += 8) {
      // The last word of the slot ends with it, and looks again at bytes that held no stop.
      const size_t from = std::min(at, n - 8);
      uint64_t word;
      std::memcpy(&word, slot + from, 8);
      const uint64_t stops = NotPrintable(word);
      if (stops == 0) continue;
      const size_t first = from + static_cast<size_t>(FirstByteOf(stops));
      if (slot[first] == 0) {
        length = first;
      } else {
        out.plain = false;
        length = first + strnlen(reinterpret_cast<const char*>(slot + first), n - first);
      }
      break;
    }
    out.of[f] = static_cast<uint8_t>(length);
  }
  return out;
}

void RecordTable::Measure(const store::DataRecord& record, std::string_view prefix) {
  Measure(LengthsOf(record.bytes.data()), prefix.size());
}

void RecordTable::Measure(const FieldLengths& lengths, size_t prefixLength) {
  for (size_t f = 0; f < store::kFieldCount; ++f) widths_[f] = std::max<size_t>(widths_[f], lengths.of[f]);
  prefixWidth_ = std::max(prefixWidth_, prefixLength);
}

void RecordTable::Write(const store::DataRecord& record, std::string_view prefix, std::ostream& out) const {
  line_.clear();
  Append(record, prefix, &line_);
  out.write(line_.data(), static_cast<std::streamsize>(line_.size()));
}

void RecordTable::Append(const store::DataRecord& record, std::string_view prefix, std::string* out) const {
  const size_t size = out->size();
  out->resize(size + LineRoom(prefix.size()));
  char* end = WriteLine(record.bytes.data(), LengthsOf(record.bytes.data()), prefix, out->data() + size);
  out->resize(static_cast<size_t>(end - out->data()));
}

size_t RecordTable::LineRoom(size_t prefixLength) const { return prefixLength + prefixWidth_ + kMostColumns; }

char* RecordTable::WriteLine(const uint8_t* record, const FieldLengths& lengths, std::string_view prefix,
                             char* out) const {
  out = std::copy(prefix.begin(), prefix.end(), out);
  size_t pending = prefixWidth_ - std::min(prefixWidth_, prefix.size());  // blanks owed before the next text
  bool any = prefixWidth_ > 0;
  for (size_t f = 0; f < store::kFieldCount; ++f) {
    const size_t width = widths_[f];
    if (width == 0) continue;
    if (any) pending += 2;
    const size_t length = lengths.of[f];
    if (length > 0) {
      out = Blanks(out, pending);
      const auto offset = static_cast<size_t>(store::kFieldSlots[f].offset);
      out = lengths.plain ? Bytes(out, record, offset, length) : ShownText(out, record + offset, length);
      pending = 0;
    }
    pending += width - std::min(width, length);
    any = true;
  }
  *out++ = '\n';
  return out;
}

}  // namespace zantp::tool
