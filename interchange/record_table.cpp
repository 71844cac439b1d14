/*
 * Lays records out as aligned lines in two passes. Measure widens the columns and the prefix
 * width, and has to see all records before the first line is written; WriteLine then pads by those
 * widths. Append and Write wrap WriteLine, measuring the record's lengths again and providing the
 * buffer. Write keeps its line in the mutable line_, so threads must not call it on one table at
 * the same time.
 */
#include "interchange/record_table.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "interchange/book_text.h"

namespace zantp::tool {
namespace {

constexpr size_t kWidestSlot = 57;  // field 8's
// The most a line's columns can take: each column two blanks, its padding, and its text at
// three bytes a character; then the line feed.
constexpr size_t kMostColumns = store::kFieldCount * (2 + kWidestSlot + 3 * kWidestSlot) + 1;

bool Printable(uint8_t b) { return b >= 0x20 && b < 0x7F; }

char* Blanks(char* out, size_t n) {
  std::memset(out, ' ', n);
  return out + n;
}

char* Bytes(char* out, const uint8_t* record, size_t offset, size_t n) {
  std::memcpy(out, record + offset, n);
  return out + n;
}

// Copies a fixed number of bytes and moves on by the character's real length, so the next
// character overwrites the surplus. The last copy may write past the returned end, and the buffer
// must have room for that.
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
    // A slot is one byte longer than its width, for the NUL. Without a NUL the whole slot counts:
    // 57 for the notes, whose width is 56.
    const size_t length = strnlen(reinterpret_cast<const char*>(slot), static_cast<size_t>(store::kFieldSlots[f].width) + 1);
    out.plain = out.plain && std::all_of(slot, slot + length, Printable);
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
  // The address is taken after resize, which may have moved the text.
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
    // A record that was not measured would lose its value here.
    if (width == 0) continue;
    if (any) pending += 2;
    const size_t length = lengths.of[f];
    if (length > 0) {
      out = Blanks(out, pending);
      const auto offset = static_cast<size_t>(store::kFieldSlots[f].offset);
      out = lengths.plain ? Bytes(out, record, offset, length) : ShownText(out, record + offset, length);
      pending = 0;
    }
    // Padding is owed, not written, so a line never ends in blanks. After "Li" in a column of 6,
    // with empty columns of 6 and 8 following, 4 + 8 + 10 + 2 = 24 blanks precede the next text.
    pending += width - std::min(width, length);
    any = true;
  }
  *out++ = '\n';
  return out;
}

}  // namespace zantp::tool
