/*
 * Turns groups of duplicate records into listing text, one window of consecutive places at a time.
 * The constructor gives each listed record its place and window, and sorts the record numbers
 * within each window. Gather then copies a window's records in data file order into slots in
 * listing order, Make formats those slots, and Write hands the texts out in window order. With a
 * mapped data file and at least two windows, a worker thread makes every other window.
 */
#include "app/tool/duplicate_listing.h"

#include <algorithm>
#include <cstring>

#include "app/tool/background_task.h"
#include "store/data_file.h"

namespace zantp::tool {
namespace {

constexpr uint32_t kNoPlace = UINT32_MAX;

}  // namespace

// A record number has room for one place only, so a record may stand in at most one group. listing
// is read again by Make and tableOf needs an entry for every group in order.
DuplicateLines::DuplicateLines(store::Store& store, const DuplicateListing& listing, size_t windowRecords)
    : store_(store), listing_(listing), mapped_(store.MappedRecords()) {
  windowRecords = std::max<size_t>(windowRecords, 1);
  placeOf_.assign(static_cast<size_t>(std::max(0, store.TotalCount)), kNoPlace);
  // The windows: a small group goes into the next window when it would overfill this one; a
  // large one fills windows as they come.
  std::vector<uint32_t> windowOf(placeOf_.size());  // by record number, for those listed
  size_t place = 0;
  windows_.push_back({});
  for (size_t k = 0; k < listing.order.size(); ++k) {
    const uint32_t g = listing.order[k];
    const std::vector<uint32_t>& members = listing.groups[g].members;
    const bool large = listing.tableOf[g] != DuplicateListing::kNoTable;
    for (size_t i = 0; i < members.size(); ++i) {
      Window& w = windows_.back();
      // With windowRecords 4, small groups of 3 and 2 give windows of 3 and 2, since 3 + 2 is over
      // 4; a large group of 10 alone is cut into 4, 4 and 2. A small group is never cut, so one of
      // 6 makes a window longer than the limit.
      const bool full = large ? place - w.first >= windowRecords : i == 0 && place - w.first + members.size() > windowRecords;
      // A window that holds nothing yet is not closed, so an oversized small group at the very
      // start leaves no empty window before it.
      if (full && place > w.first) {
        w.end = place;
        windows_.push_back({place, place, k, i});
      }
      placeOf_[members[i]] = static_cast<uint32_t>(place++);
      windowOf[members[i]] = static_cast<uint32_t>(windows_.size() - 1);
    }
  }
  windows_.back().end = place;
  // A counting sort of the records by their window, which keeps the order of their numbers.
  numbersAt_.assign(windows_.size() + 1, 0);
  // Counts go one entry up, so that the running sums become starts: windows of 3 and 2 records
  // give 0, 3, 5, and the last entry is the end of the last window.
  for (size_t n = 0; n < placeOf_.size(); ++n)
    if (placeOf_[n] != kNoPlace) ++numbersAt_[windowOf[n] + 1];
  for (size_t w = 0; w < windows_.size(); ++w) numbersAt_[w + 1] += numbersAt_[w];
  numbers_.resize(place);
  std::vector<size_t> at(numbersAt_.begin(), numbersAt_.end() - 1);
  for (size_t n = 0; n < placeOf_.size(); ++n)
    if (placeOf_[n] != kNoPlace) numbers_[at[windowOf[n]]++] = static_cast<uint32_t>(n);
}

// Fills records with window w. The mapped path only reads shared members, so two threads may run
// it for different windows with buffers of their own.
bool DuplicateLines::Gather(size_t w, std::vector<uint8_t>* records) {
  const uint32_t* numbers = numbers_.data() + numbersAt_[w];
  const size_t count = numbersAt_[w + 1] - numbersAt_[w];
  const size_t first = windows_[w].first;
  records->resize(count * store::kRecordSize);
  const auto slot = [&](uint32_t n) { return records->data() + (placeOf_[n] - first) * store::kRecordSize; };
  if (mapped_ == nullptr) {
    size_t i = 0;
    return store_.ForEachRecordRun([&](store::RecNo runFirst, const uint8_t* run, size_t runCount) {
      const auto from = static_cast<uint32_t>(runFirst);
      // i carries over from run to run: both the runs and the window's numbers have to ascend, and
      // one pass then finds every record. The pass stops once the last one is copied.
      for (; i < count && numbers[i] < from + runCount; ++i)
        std::memcpy(slot(numbers[i]), run + (numbers[i] - from) * store::kRecordSize, store::kRecordSize);
      return i < count;
    }) == store::kStatusOk;
  }
  // The records a few ahead are asked for meanwhile, so that their reads overlap.
  constexpr size_t kAhead = 8;
  for (size_t i = 0; i < count; ++i) {
    if (i + kAhead < count)
      store::PrefetchRecordBytes(mapped_ + static_cast<size_t>(numbers[i + kAhead]) * store::kRecordSize);
    std::memcpy(slot(numbers[i]), mapped_ + static_cast<size_t>(numbers[i]) * store::kRecordSize, store::kRecordSize);
  }
  return true;
}

// Replaces text with the lines of window w. The gathered records already lie in listing order, so
// read just steps through them, and each must be read exactly once.
bool DuplicateLines::Make(size_t w, std::vector<uint8_t>* records, std::string* text) {
  text->clear();
  if (!Gather(w, records)) return false;
  const Window& window = windows_[w];
  const uint8_t* next = records->data();
  const auto read = [&](store::DataRecord* record) {
    std::memcpy(record->bytes.data(), next, store::kRecordSize);
    next += store::kRecordSize;
  };
  RecordNumber number;
  std::vector<store::DataRecord> held;
  size_t left = window.end - window.first;
  for (size_t k = window.group, from = window.member; left > 0; ++k, from = 0) {
    const DuplicateGroup& group = listing_.groups[listing_.order[k]];
    const uint32_t large = listing_.tableOf[listing_.order[k]];
    const bool hold = large == DuplicateListing::kNoTable;
    // A large group of 10 entered at member 4 with 4 records left in the window stops at member 8;
    // the next window goes on from there. A small group always runs from 0 to its end.
    const size_t to = std::min(group.members.size(), from + left);
    left -= to - from;
    // A small group's records are held while it is measured; a large one's table is measured
    // already.
    held.resize(hold ? group.members.size() : 1);
    RecordTable small;
    for (size_t i = 0; hold && i < group.members.size(); ++i) {
      read(&held[i]);
      small.Measure(held[i], number(static_cast<store::RecNo>(group.members[i])));
    }
    const RecordTable& table = hold ? small : listing_.largeTables[large];
    // A group continued from the window before gets no second heading.
    if (from == 0) {
      *text += k > 0 ? "\nGroup " : "Group ";
      *text += std::to_string(k + 1) + ": " + std::to_string(group.members.size()) + " records with the same ";
      *text += group.sameName && group.sameTelephone ? "name or telephone number:\n"
               : group.sameName                      ? "name:\n"
                                                     : "telephone number:\n";
    }
    for (size_t i = from; i < to; ++i) {
      if (!hold) read(&held[0]);
      table.Append(held[hold ? i : 0], number(static_cast<store::RecNo>(group.members[i])), text);
    }
  }
  return true;
}

// A write that returns false ends the listing but still gives true here; false means that records
// could not be read.
bool DuplicateLines::Write(const std::function<bool(const std::string&)>& write) {
  const size_t count = windows_.back().end > 0 ? windows_.size() : 0;
  std::vector<uint8_t> records;
  std::string text;
  if (mapped_ == nullptr || count < 2) {
    for (size_t w = 0; w < count; ++w) {
      if (!Make(w, &records, &text)) return false;
      if (!write(text)) return true;
    }
    return true;
  }
  // The even windows here, the odd ones on the worker, which makes window w + 3 (into the
  // other of its two texts) while this thread writes windows w and w + 1.
  std::vector<uint8_t> theirRecords;
  std::string theirs[2];
  BackgroundTask worker;
  const auto launch = [&](size_t w) {
    // Make's result can go unused in this branch, because Gather from the mapping always returns
    // true. Windows 1, 3, 5 use texts 0, 1, 0.
    if (w < count) worker.Start([&, w] { Make(w, &theirRecords, &theirs[(w / 2) % 2]); });
  };
  launch(1);
  for (size_t w = 0; w < count; w += 2) {
    Make(w, &records, &text);
    // The worker has to be done before its text is written and before the next launch, which fills
    // theirRecords again.
    worker.Join();
    launch(w + 3);
    if (!write(text) || (w + 1 < count && !write(theirs[(w / 2) % 2]))) break;
  }
  // After a break the worker may still be filling the local buffers, so it is joined before they
  // go out of scope.
  worker.Join();
  return true;
}

}  // namespace zantp::tool
