// Records as aligned lines of text, one a record: the fields in form order, each column as
// wide as its widest value, columns that are empty in every record left out, two blanks
// between columns and none at the end of a line. Characters are those the form shows (a
// control byte as its symbol), so a line stays one line. The table is measured over every
// record first and written after, so that the records need not be held meanwhile.
//
// A caller that writes many lines measures each record's fields once (LengthsOf) and hands
// the lengths to both passes; WriteLine then copies the fields straight into the caller's
// buffer.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "store/record.h"

namespace zantp::tool {

// The lengths of a record's fields as FieldView gives them (a field without its NUL is as
// long as its slot), and whether every field is printable ASCII, which is its own text.
struct FieldLengths {
  std::array<uint8_t, store::kFieldCount> of{};
  bool plain = true;
};

// The lengths of the fields of a record's 272 bytes; reads nothing outside them.
FieldLengths LengthsOf(const uint8_t* record);

class RecordTable {
 public:
  // Takes a record (and the text to stand before it) into the widths.
  void Measure(const store::DataRecord& record, std::string_view prefix = {});
  void Measure(const FieldLengths& lengths, size_t prefixLength);
  // Writes a measured record's line.
  void Write(const store::DataRecord& record, std::string_view prefix, std::ostream& out) const;
  // Appends a measured record's line to *out.
  void Append(const store::DataRecord& record, std::string_view prefix, std::string* out) const;

  // The room that WriteLine needs for a line with a prefix of that length: the longest line
  // there can be.
  size_t LineRoom(size_t prefixLength) const;
  // Writes the line of a record (its 272 bytes and their lengths) at out, which has
  // LineRoom(prefix.size()) bytes; returns the end of the line.
  char* WriteLine(const uint8_t* record, const FieldLengths& lengths, std::string_view prefix, char* out) const;

 private:
  std::array<size_t, store::kFieldCount> widths_{};
  size_t prefixWidth_ = 0;
  mutable std::string line_;  // the line being written, kept for its room
};

}  // namespace zantp::tool
