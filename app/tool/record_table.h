// Records as aligned lines of text, one a record: the fields in form order, each column as
// wide as its widest value, columns that are empty in every record left out, two blanks
// between columns and none at the end of a line. Characters are those the form shows (a
// control byte as its symbol), so a line stays one line. The table is measured over every
// record first and written after, so that the records need not be held meanwhile.
#pragma once

#include <array>
#include <ostream>
#include <string>
#include <string_view>

#include "store/record.h"

namespace zantp::tool {

class RecordTable {
 public:
  // Takes a record (and the text to stand before it) into the widths.
  void Measure(const store::DataRecord& record, std::string_view prefix = {});
  // Writes a measured record's line.
  void Write(const store::DataRecord& record, std::string_view prefix, std::ostream& out) const;
  // Appends a measured record's line to *out.
  void Append(const store::DataRecord& record, std::string_view prefix, std::string* out) const;

 private:
  std::array<size_t, store::kFieldCount> widths_{};
  size_t prefixWidth_ = 0;
  mutable std::string line_;  // the line being written, kept for its room
};

}  // namespace zantp::tool
