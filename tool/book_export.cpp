#include "tool/book_export.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "interchange/book_format.h"
#include "interchange/card_uid.h"

namespace zantp::tool {

using store::kStatusOk;

namespace {

store::StoreStatus Mismatch(store::Store& store, const std::string& what) {
  store.LastError = what + ": the index files do not match the data file";
  store.IndexesValid = 0;
  return store::kStatusIoError;
}

}  // namespace

namespace {

// Checks the entries of a walk through index one by one, as the walk meets them: that they
// name each of the live records of the data file once and nothing else.
class EntryCheck {
 public:
  EntryCheck(store::Store& store, int index)
      : store_(store),
        name_("index \"" + store.Indexes[static_cast<size_t>(index)].name + "\""),
        seen_(static_cast<size_t>(std::max(0, store.TotalCount))) {}
  // live: whether the data file holds recNo as a live record (-1 when it cannot tell: a
  // failed read). Anything but kStatusOk ends the walk with that status.
  store::StoreStatus Meet(store::RecNo recNo, int live) {
    if (live < 0) return store::kStatusIoError;
    if (live == 0) return Mismatch(store_, name_ + " names deleted record " + std::to_string(recNo) + " as live");
    if (seen_[static_cast<size_t>(recNo)])
      return Mismatch(store_, name_ + " names record " + std::to_string(recNo) + " twice");
    seen_[static_cast<size_t>(recNo)] = true;
    ++met_;
    return kStatusOk;
  }
  // The end of a walk whose last step gave walked: kStatusOk when it reached the end of the index
  // having met all liveCount live records.
  store::StoreStatus End(store::StoreStatus walked, int32_t liveCount) {
    if (walked != store::kStatusBeyondBottom) {
      if (store_.LastError.empty())
        store_.LastError = "the walk through " + name_ + " stopped with status " + std::to_string(walked);
      return store::kStatusIoError;
    }
    if (met_ != liveCount)
      return Mismatch(store_, name_ + " names " + std::to_string(met_) + " of the " + std::to_string(liveCount) +
                                  " live records");
    return kStatusOk;
  }

 private:
  store::Store& store_;
  std::string name_;
  std::vector<bool> seen_;  // one bit per record
  int32_t met_ = 0;
};

// A book whose index files count no live record: kStatusOk when the data file holds none
// either.
store::StoreStatus CheckNoLiveRecord(store::Store& store, int32_t liveCount) {
  if (liveCount > 0)
    return Mismatch(store, "the index files count no live record, the data file " + std::to_string(liveCount));
  return kStatusOk;
}

// Walks the live entries of index, checking them as EntryCheck does against the data file's
// liveCount live records. isLive(recNo) is the live of EntryCheck::Meet; visit(recNo)
// returns false to stop the walk there.
template <typename IsLive, typename Visit>
store::StoreStatus WalkChecked(store::Store& store, int index, int32_t liveCount, IsLive isLive, Visit visit) {
  if (store.ActiveCount <= 0) return CheckNoLiveRecord(store, liveCount);
  EntryCheck check(store, index);
  // A position of its own that names no entry, so FirstEntry always moves.
  store::IndexPosition position{-1, 0};
  store::RecNo recNo = 0;
  store::StoreStatus st = store.FirstEntry(index, recNo, position);
  while (st == kStatusOk) {
    if (store::StoreStatus c = check.Meet(recNo, isLive(recNo)); c != kStatusOk) return c;
    if (!visit(recNo)) return kStatusOk;
    st = store.NextEntry(index, recNo, position);
  }
  return check.End(st, liveCount);
}

}  // namespace

store::StoreStatus ForEachLiveRecord(store::Store& store, const std::function<bool(const store::DataRecord&)>& visit,
                                     int index) {
  return ForEachLiveEntry(store, [&](store::RecNo, const store::DataRecord& r) { return visit(r); }, index);
}

store::StoreStatus ForEachLiveEntry(store::Store& store,
                                    const std::function<bool(store::RecNo, const store::DataRecord&)>& visit,
                                    int index) {
  // The records themselves say how many are live; the walk must meet each of them once.
  int32_t deleted = 0;
  if (store.CountDeletedRecords(&deleted) != kStatusOk) return store::kStatusIoError;
  // Each record is copied from the data file's mapping, not read with a call of its own: it
  // halves an export of 1,000,000 records; what the file can no longer give fails there.
  store::RecordScan scan(store);
  store::DataRecord record;
  return WalkChecked(
      store, index, store.TotalCount - deleted,
      [&](store::RecNo recNo) {
        if (scan.CopyChecked(recNo, record) != kStatusOk) return -1;
        return record.DeletedFlag() == 0 ? 1 : 0;
      },
      [&](store::RecNo recNo) { return visit(recNo, record); });
}

store::StoreStatus WalkLiveEntries(store::Store& store, int index, const LiveRecords& live,
                                   const std::function<bool(store::RecNo)>& walk) {
  return WalkChecked(
      store, index, live.count, [&](store::RecNo recNo) { return live.live[static_cast<size_t>(recNo)] ? 1 : 0; },
      walk);
}

store::StoreStatus CollectEntries(store::Store& store, int index, std::vector<uint32_t>* recNos) {
  recNos->clear();
  if (store.ActiveCount <= 0) return store::kStatusBeyondBottom;
  recNos->reserve(static_cast<size_t>(store.ActiveCount));
  store::IndexPosition position{-1, 0};
  store::RecNo recNo = 0;
  store::StoreStatus st = store.FirstEntry(index, recNo, position);
  for (; st == kStatusOk; st = store.NextEntry(index, recNo, position)) recNos->push_back(static_cast<uint32_t>(recNo));
  return st;
}

store::StoreStatus CheckCollectedEntries(store::Store& store, int index, const LiveRecords& live,
                                         const std::vector<uint32_t>& recNos, store::StoreStatus walked) {
  if (store.ActiveCount <= 0) return CheckNoLiveRecord(store, live.count);
  EntryCheck check(store, index);
  for (uint32_t recNo : recNos)
    if (store::StoreStatus c = check.Meet(static_cast<store::RecNo>(recNo), live.live[recNo] ? 1 : 0); c != kStatusOk)
      return c;
  return check.End(walked, live.count);
}

ExportResult ExportBook(store::Store& store, ExportFormat format, std::ostream& out) {
  ExportResult result;
  const auto write = [&](const std::string& text) {
    errno = 0;
    out << text;
    if (!out && result.writeError == 0) result.writeError = errno != 0 ? errno : EIO;
    return static_cast<bool>(out);
  };
  if (format == ExportFormat::kCsv && !write(CsvHeaderRow())) return result;
  CardUids uids(2);  // the walk's index is "last"
  result.status = ForEachLiveRecord(store, [&](const store::DataRecord& r) {
    bool altered = false;
    if (!write(format == ExportFormat::kCsv ? RecordToCsv(r) : RecordToVcard(r, uids.Next(r), &altered))) return false;
    ++result.count;
    if (altered) ++result.altered;
    return true;
  });
  return result;
}

}  // namespace zantp::tool
