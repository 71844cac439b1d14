// The data file's record and the store's result codes.
//
// ZANTP.DTA is a headerless array of 272-byte records; record n starts at byte n * 272.
// All multi-byte numbers are little-endian.
//
//   offset size  content
//        0   14  field 1: first name, <= 13 chars + NUL   (key of index "first")
//       14   27  field 2: last name,  <= 26 chars + NUL   (key of index "last")
//       41   50  field 3: address,    <= 49 chars + NUL
//       91   39  field 4: city,       <= 38 chars + NUL
//      130   19  field 5: state,      <= 18 chars + NUL
//      149   15  field 6: zip code,   <= 14 chars + NUL
//      164   49  field 7: telephone,  <= 48 chars + NUL
//      213   57  field 8: notes,      <= 56 chars + NUL
//      270    2  deleted flag: 0 live, 1 deleted (any non-zero counts as deleted when packing)
//
// Bytes after a field's NUL are kept as they are: records are always moved whole, and for
// fields 1 and 2 those bytes take part in the key order.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace zantp::store {

using RecNo = int32_t;

inline constexpr int kRecordSize = 272;
inline constexpr int kFieldCount = 8;
inline constexpr int kCriteriaSize = 270;
inline constexpr int kDeletedFlagOffset = 270;

struct FieldSlot {
  int offset;
  int width;  // characters; the slot is width + 1 bytes
};

// Fields 1..8 at index 0..7.
inline constexpr std::array<FieldSlot, kFieldCount> kFieldSlots = {{
    {0, 13}, {14, 26}, {41, 49}, {91, 38}, {130, 18}, {149, 14}, {164, 48}, {213, 56},
}};

// The picture of field n (1..8): 'X' repeated to the field's width.
const char* FieldPicture(int n);

// A record buffer: 272 bytes, or 270 for criteria (fields only).
template <int Size>
struct FieldBuffer {
  std::array<uint8_t, Size> bytes{};

  // Field n, 1..8, as a NUL-terminated text inside the buffer.
  char* Field(int n) { return reinterpret_cast<char*>(bytes.data() + kFieldSlots[n - 1].offset); }
  const char* Field(int n) const {
    return reinterpret_cast<const char*>(bytes.data() + kFieldSlots[n - 1].offset);
  }
  // Stores text in field n, cut to the field's width, and zero-fills the rest of its slot.
  void SetField(int n, const char* text) {
    const FieldSlot& s = kFieldSlots[n - 1];
    size_t len = strnlen(text, static_cast<size_t>(s.width));
    std::memset(bytes.data() + s.offset, 0, static_cast<size_t>(s.width) + 1);
    std::memcpy(bytes.data() + s.offset, text, len);
  }
  // Empties the eight fields (zero-fills their slots).
  void ClearFields() { std::memset(bytes.data(), 0, kCriteriaSize); }
  bool operator==(const FieldBuffer&) const = default;
};

struct DataRecord : FieldBuffer<kRecordSize> {
  uint16_t DeletedFlag() const {
    return static_cast<uint16_t>(bytes[kDeletedFlagOffset] | (bytes[kDeletedFlagOffset + 1] << 8));
  }
  void SetDeletedFlag(uint16_t flag) {
    bytes[kDeletedFlagOffset] = static_cast<uint8_t>(flag & 0xFF);
    bytes[kDeletedFlagOffset + 1] = static_cast<uint8_t>(flag >> 8);
  }
  bool operator==(const DataRecord&) const = default;
};

struct CriteriaFields : FieldBuffer<kCriteriaSize> {};

// The result of a store operation. The negative ones are failures that show no text; the
// others index StatusMessages, whose text ShowStatus shows for kStatusAbnormalExit and up.
// Slots 1 and 2 of the table are empty and no operation answers them.
enum StoreStatus : int16_t {
  kStatusInterrupted = -4,  // StoreUi::StopRequested ended the work
  kStatusNoBook = -3,       // opening for reading found no data file
  kStatusLocked = -2,       // another program has the address book open
  kStatusIoError = -1,      // an input/output failure or a damaged file
  kStatusOk = 0,
  kStatusAbnormalExit = 3,  // "Abnormal exit on previous run"
  kStatusEmpty = 4,         // "Data file is empty"
  kStatusNoSpace = 5,       // "Not enough space for file(s) expansion"
  kStatusSkipBottom = 6,    // "Skip beyond bottom record"
  kStatusSkipTop = 7,       // "Skip beyond top record"
  kStatusBeyondBottom = 8,  // "Move beyond bottom record"
  kStatusBeyondTop = 9,     // "Move beyond top record"
  kStatusAlreadyBottom = 10,  // "This is already the bottom record"
  kStatusAlreadyTop = 11,   // "This is already the top record"
  kStatusNotFound = 12,     // "No such record found"
};
inline constexpr int kStatusMessageCount = kStatusNotFound + 1;

// The texts of the statuses kStatusOk..kStatusNotFound, indexed by status (slots 0, 1 and 2
// are empty).
extern const char* const StatusMessages[kStatusMessageCount];

}  // namespace zantp::store
