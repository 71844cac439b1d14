// The listing that duplicates writes: for each group a heading, then a line for each of its
// records (its number and its fields, as a RecordTable aligns them over the group), the
// groups and their members in the order of index "last". That order jumps about the data
// file, and a read of each record as its line is made would wait on memory for nearly every
// one: the records are gathered instead a window of the listing at a time into a buffer, their
// reads asked for well ahead so that many overlap, and the listing then reads it straight
// through. Each record's fields are measured once, when its window is gathered, and its line
// is copied from the gathered bytes straight into the window's text.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tool/book_duplicates.h"
#include "interchange/record_table.h"
#include "store/record_scan.h"
#include "store/store.h"

namespace zantp::tool {

struct DuplicateListing {
  std::vector<DuplicateGroup> groups;  // members: record numbers in the order of the listing
  std::vector<uint32_t> order;         // the groups as they are listed
  // The tables of the groups too large to be held while they are measured (measured in a
  // pass of their own beforehand), and by group its table among them, or kNoTable.
  static constexpr uint32_t kNoTable = UINT32_MAX;
  std::vector<RecordTable> largeTables;
  std::vector<uint32_t> tableOf;
};

// Fills in the members of listing->groups from the records in the order of index "last"
// (walked) and the group of each record (groupOf, kNoGroup for none), and puts the groups in
// listing->order in the order of their first member there.
void ListInIndexOrder(const std::vector<uint32_t>& walked, const std::vector<uint32_t>& groupOf,
                      DuplicateListing* listing);

// Groups of at most this many records are measured from the records as they are read for
// their lines; the larger ones need their tables beforehand.
inline constexpr size_t kHeldGroupRecords = 256;

// "  record 12", the text before a record's line, made without an allocation; valid until the
// next call.
class RecordNumber {
 public:
  std::string_view operator()(store::RecNo n) {
    char* end = std::to_chars(text_ + kPrefix.size(), text_ + sizeof text_, n).ptr;
    return std::string_view(text_, static_cast<size_t>(end - text_));
  }

 private:
  static constexpr std::string_view kPrefix = "  record ";
  char text_[32] = "  record ";
};

// The listing's text, a window of it at a time. A window holds whole groups (a small group
// larger than a window, one alone), but for a large group, which may go on into the next.
// Its records are copied in the listing's order, each by its number (RecordScan::Copy).
class DuplicateLines {
 public:
  // Records in a window at most: about 2.2 MB of them.
  static constexpr size_t kWindowRecords = 8192;
  DuplicateLines(store::Store& store, const DuplicateListing& listing, size_t windowRecords = kWindowRecords);

  // Writes the listing's text through write (false once it fails, which ends the listing);
  // false when the records could not be read (the store's LastError says why).
  bool Write(const std::function<bool(std::string_view)>& write);

 private:
  struct Window {
    size_t first = 0, end = 0;     // its places in the listing
    size_t group = 0, member = 0;  // where its first record stands: order[group]'s member
  };
  // A window's records in the listing's order, and their fields' lengths.
  struct Gathered {
    std::vector<uint8_t> records;
    std::vector<FieldLengths> lengths;
  };
  // A window's text, in a buffer kept from window to window (bytes past the text are not
  // set: they are room).
  class Text {
   public:
    // Where the text goes on, with n bytes of room there.
    char* Room(size_t n);
    // The text now ends at end (inside the room).
    void EndAt(const char* end) { used_ = static_cast<size_t>(end - bytes_.get()); }
    void Clear() { used_ = 0; }
    std::string_view View() const { return {bytes_.get(), used_}; }

   private:
    std::unique_ptr<char[]> bytes_;
    size_t room_ = 0, used_ = 0;
  };
  // The records of window w into *g: from the mapping, or through the store; false when they
  // cannot be read.
  bool Gather(size_t w, Gathered* g);
  // Window w's text into *text (gathering its records into *g first).
  bool Make(size_t w, Gathered* g, Text* text);
  store::RecordScan scan_;
  const DuplicateListing& listing_;
  std::vector<Window> windows_;
  std::vector<uint32_t> listed_;   // the numbers of the records in the order of the listing
};

}  // namespace zantp::tool
