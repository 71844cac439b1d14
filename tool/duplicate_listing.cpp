/*
 * Turns groups of duplicate records into the text of a listing, a bounded window at a time.
 * ListInIndexOrder fills the listing first; the DuplicateLines constructor then only plans,
 * cutting the listed record numbers into windows without reading a record. Write goes through the
 * windows in turn: Make has Gather copy and measure a window's records, then puts headings and
 * lines into a text buffer that the next window reuses. The listing is held by reference, so it
 * must outlive the object and stay unchanged until Write is done.
 */
#include "tool/duplicate_listing.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>

namespace zantp::tool {

// The groups' members must be empty on entry, since an empty list is what marks a group's first
// record. With walked {4, 1, 3}, records 4 and 3 in group 1 and record 1 in group 0, order becomes
// {1, 0} and group 1 gets {4, 3}.
void ListInIndexOrder(const std::vector<uint32_t>& walked, const std::vector<uint32_t>& groupOf,
                      DuplicateListing* listing) {
  std::vector<DuplicateGroup>& groups = listing->groups;
  listing->order.reserve(groups.size());
  for (size_t i = 0; i < walked.size(); ++i) {
    const uint32_t g = groupOf[walked[i]];
    if (g == kNoGroup) continue;
    std::vector<uint32_t>& members = groups[g].members;
    if (members.empty()) {
      members.reserve(groups[g].size);
      listing->order.push_back(g);
    }
    members.push_back(walked[i]);
  }
}

DuplicateLines::DuplicateLines(store::Store& store, const DuplicateListing& listing, size_t windowRecords)
    : scan_(store), listing_(listing) {
  windowRecords = std::max<size_t>(windowRecords, 1);
  // The windows: a small group goes into the next window when it would overfill this one; a
  // large one fills windows as they come.
  windows_.push_back({});
  for (size_t k = 0; k < listing.order.size(); ++k) {
    const uint32_t g = listing.order[k];
    const std::vector<uint32_t>& members = listing.groups[g].members;
    const bool large = listing.tableOf[g] != DuplicateListing::kNoTable;
    for (size_t i = 0; i < members.size(); ++i) {
      Window& w = windows_.back();
      const size_t place = listed_.size();
      // A large group asks before each record whether the window is full; a small one asks only
      // before its first, counting all its members, so it is not split. With windows of 3 and
      // groups of 2, 3 (large) and 3 records, the windows cover places 0 to 2, 3 to 4 and 5 to 7.
      const bool full = large ? place - w.first >= windowRecords : i == 0 && place - w.first + members.size() > windowRecords;
      // A window with nothing in it is not closed, so a small group larger than a window goes
      // whole into one.
      if (full && place > w.first) {
        // Set before push_back, which may move the windows and leave w dangling.
        w.end = place;
        windows_.push_back({place, place, k, i});
      }
      listed_.push_back(members[i]);
    }
  }
  windows_.back().end = listed_.size();
}

// The pointer holds only until the next call, which may move the text to a larger buffer. The room
// counts as text only once EndAt is called.
char* DuplicateLines::Text::Room(size_t n) {
  if (room_ - used_ < n) {
    const size_t room = std::max({2 * room_, used_ + n, size_t{1} << 16});
    auto bytes = std::make_unique_for_overwrite<char[]>(room);
    if (used_ > 0) std::memcpy(bytes.get(), bytes_.get(), used_);
    bytes_ = std::move(bytes);
    room_ = room;
  }
  return bytes_.get() + used_;
}

bool DuplicateLines::Gather(size_t w, Gathered* g) {
  const size_t first = windows_[w].first;
  const size_t count = windows_[w].end - first;
  g->records.resize(count * store::kRecordSize);
  // In the listing's order, each record by its number.
  store::DataRecord record;
  for (size_t i = 0; i < count; ++i) {
    if (scan_.Copy(static_cast<store::RecNo>(listed_[first + i]), record) != store::kStatusOk) return false;
    std::memcpy(g->records.data() + i * store::kRecordSize, record.bytes.data(), store::kRecordSize);
  }
  // Measured once all are copied.
  g->lengths.resize(count);
  for (size_t k = 0; k < count; ++k) g->lengths[k] = LengthsOf(g->records.data() + k * store::kRecordSize);
  return true;
}

bool DuplicateLines::Make(size_t w, Gathered* g, Text* text) {
  text->Clear();
  if (!Gather(w, g)) return false;
  const Window& window = windows_[w];
  const auto copy = [](char* out, std::string_view s) {
    std::memcpy(out, s.data(), s.size());
    return out + s.size();
  };
  const auto decimal = [](char* out, size_t n) { return std::to_chars(out, out + 20, n).ptr; };
  RecordNumber number;
  size_t at = 0;  // the window's record that comes next
  size_t left = window.end - window.first;
  // Only the window's first group can begin past its member 0; from is 0 for those after it.
  for (size_t k = window.group, from = window.member; left > 0; ++k, from = 0) {
    const DuplicateGroup& group = listing_.groups[listing_.order[k]];
    const uint32_t large = listing_.tableOf[listing_.order[k]];
    const bool hold = large == DuplicateListing::kNoTable;
    const size_t to = std::min(group.members.size(), from + left);
    left -= to - from;
    // A small group is measured here, and is in this window whole; a large one's table is
    // measured already.
    RecordTable small;
    // A small group lies whole in its window, so from is 0 here and at + i stays inside the
    // gathered lengths.
    for (size_t i = 0; hold && i < group.members.size(); ++i)
      small.Measure(g->lengths[at + i], number(static_cast<store::RecNo>(group.members[i])).size());
    const RecordTable& table = hold ? small : listing_.largeTables[large];
    // A large group carried on from the window before gets no second heading.
    if (from == 0) {
      // The longest heading takes 98 bytes, with both numbers at 20 digits.
      char* out = text->Room(128);
      out = copy(out, k > 0 ? "\nGroup " : "Group ");
      out = decimal(out, k + 1);
      out = copy(out, ": ");
      out = decimal(out, group.members.size());
      out = copy(out, " records with the same ");
      out = copy(out, group.sameName && group.sameTelephone ? "name or telephone number:\n"
                      : group.sameName                      ? "name:\n"
                                                            : "telephone number:\n");
      text->EndAt(out);
    }
    for (size_t i = from; i < to; ++i, ++at) {
      const std::string_view prefix = number(static_cast<store::RecNo>(group.members[i]));
      char* out = text->Room(table.LineRoom(prefix.size()));
      text->EndAt(table.WriteLine(g->records.data() + at * store::kRecordSize, g->lengths[at], prefix, out));
    }
  }
  return true;
}

bool DuplicateLines::Write(const std::function<bool(std::string_view)>& write) {
  // An empty listing still has the window made at the start, with end 0: nothing is written then.
  const size_t count = windows_.back().end > 0 ? windows_.size() : 0;
  Gathered gathered;
  Text text;
  for (size_t w = 0; w < count; ++w) {
    if (!Make(w, &gathered, &text)) return false;
    // A write that fails ends the listing but still gives true, as false is kept for records that
    // could not be read; the caller must note its own failure.
    if (!write(text.View())) return true;
  }
  return true;
}

}  // namespace zantp::tool
