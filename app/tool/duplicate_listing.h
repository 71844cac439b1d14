// The listing that duplicates writes: for each group a heading, then a line for each of its
// records (its number and its fields, as a RecordTable aligns them over the group), the
// groups and their members in the order of index "last". That order jumps about the data
// file, and a read of each record where it lies would wait on memory for nearly every one:
// the records are gathered instead a window of the listing at a time, in the data file's own
// order, into a buffer that the listing then reads straight through.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/tool/book_duplicates.h"
#include "app/tool/record_table.h"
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

// The records of a listing, one after another in its order. Each window of the listing is
// gathered in one pass in the order of the data file: from its mapping where it holds every
// record (Store::MappedRecords), the next window on a thread of its own while this one's
// records are handed out; else through Store::ForEachRecordRun.
class ListingRecords {
 public:
  // Records in a window: about 9 MB of them (two windows are held at once).
  static constexpr size_t kWindowRecords = 32768;
  ListingRecords(store::Store& store, const DuplicateListing& listing, size_t windowRecords = kWindowRecords);
  ~ListingRecords();
  ListingRecords(const ListingRecords&) = delete;
  ListingRecords& operator=(const ListingRecords&) = delete;
  // The bytes of the next record of the listing, valid until the next call; nullptr when the
  // records could not be read (the store's LastError says why) or all have been handed out.
  const uint8_t* Next();

 private:
  // Window w gathered into *to: from the mapping (on any thread), or through the store.
  void GatherMapped(size_t w, std::vector<uint8_t>* to) const;
  bool GatherThroughStore(size_t w, std::vector<uint8_t>* to);
  // Makes the window of next_ the current one; false when it cannot be read.
  bool Advance();
  store::Store& store_;
  const uint8_t* mapped_;
  size_t windowRecords_;
  std::vector<uint32_t> placeOf_;  // by record number: its place in the listing, or kNoPlace
  // The numbers of the records of each window in the data file's order, one window after
  // another; window w's begin at windowStarts_[w].
  std::vector<uint32_t> byWindow_;
  std::vector<size_t> windowStarts_;
  // The records of two windows, each in the listing's order: the current one, and the next
  // one that ahead_ gathers meanwhile.
  std::vector<uint8_t> windows_[2];
  std::thread ahead_;
  size_t current_ = 0;  // of windows_
  size_t total_ = 0;    // records listed
  size_t first_ = 0;    // the place of the current window's first record
  size_t next_ = 0;     // the place of the next record handed out
};

// Writes the listing's groups through write (false once it fails, which ends the listing);
// false when the records could not be read.
bool WriteDuplicateListing(const DuplicateListing& listing, ListingRecords& records,
                           const std::function<bool(const std::string&)>& write);

}  // namespace zantp::tool
