// Criteria search: the next or previous live record, in index order, whose eight fields
// begin with the texts of CriteriaRecord. A criterion is a case-sensitive prefix with its
// trailing blanks removed; an empty one matches anything. The search polls the keyboard
// between records (Esc aborts) and keeps its own position until it finds a record.
//
// The search steps ahead through a batch of entries first (on its own position, exactly the
// steps it would take one by one), and then examines them in order, testing the fields where
// the records lie, with one look at the clock for the batch. Nothing of the outcome depends on
// the batch: records are examined in index order, the first match ends the search, the
// counter and the keyboard go record by record, and when the search ends inside a batch the
// store is set back to the state of the step it ended on (page buffer, walk trail and, when
// only a step further ahead failed, the error state).
#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "store/internal/data_file.h"
#include "store/internal/index_file_state.h"
#include "store/internal/page_cache.h"
#include "store/store.h"

namespace zantp::store {
namespace {

constexpr int kEsc = 27;
constexpr int kCounterColumn = 70;
// The keyboard is asked about this often at most while nothing is typed.
constexpr auto kPollInterval = std::chrono::milliseconds(1);
// Entries stepped to ahead of their examination: enough loads in flight to hide most of
// the memory latency, few enough that a search that stops early wastes little.
constexpr int kStepsAhead = 32;
// A search that has examined this many records of a book of at least kBookForMatchTable
// records without a match tests every record once, in RecNo order (the order of the data
// file, which the processor and the disk read ahead), into a table of one bit per record,
// and goes on in index order with the table: the same records examined, in the same order,
// with the same answer, without a scattered read of each record.
constexpr long kExaminedBeforeMatchTable = 4096;
constexpr RecNo kBookForMatchTable = 16384;

// The criterion as it is compared: a copy trimmed against the field's picture.
std::string TrimmedCriterion(const char* criterion, const char* picture) {
  std::string text(criterion, strnlen(criterion, std::strlen(picture)));
  Store::TrimToPicture(text, picture);
  return text;
}

bool HasPrefix(const char* field, const std::string& prefix) {
  // strncmp compares as unsigned bytes and stops at the field's NUL, which no criterion
  // character equals.
  return prefix.empty() || std::strncmp(field, prefix.c_str(), prefix.size()) == 0;
}

// A criterion that takes part in the test: where its field lies, and the text the field
// must begin with. Empty criteria match every field and are left out.
struct FieldTest {
  size_t offset;
  std::string prefix;
};

std::vector<FieldTest> FieldTests(const CriteriaFields& criteria) {
  std::vector<FieldTest> out;
  for (int n = 1; n <= kFieldCount; ++n) {
    std::string prefix = TrimmedCriterion(criteria.Field(n), FieldPicture(n));
    if (!prefix.empty()) out.push_back({static_cast<size_t>(kFieldSlots[n - 1].offset), std::move(prefix)});
  }
  return out;
}

// The same answer as the field-by-field test: a criterion holds no NUL and is never longer
// than its field's width, so a byte comparison over its length stays inside the field's slot
// and fails at a NUL of the field exactly where strncmp would.
bool MatchesAll(const uint8_t* record, const std::vector<FieldTest>& tests) {
  for (const FieldTest& t : tests)
    if (record[t.offset] != static_cast<uint8_t>(t.prefix[0]) ||
        std::memcmp(record + t.offset, t.prefix.data(), t.prefix.size()) != 0)
      return false;
  return true;
}

}  // namespace

int Store::FieldMatchesCriterion(const char* field, const char* picture, const char* criterion) {
  return HasPrefix(field, TrimmedCriterion(criterion, picture)) ? 1 : 0;
}

int Store::RecordMatchesCriteria(const DataRecord& record) {
  for (int n = 1; n <= kFieldCount; ++n)
    if (!FieldMatchesCriterion(record.Field(n), FieldPicture(n), CriteriaRecord.Field(n))) return 0;
  return 1;
}

StoreStatus Store::CriteriaSearch(int index, char direction, RecNo& recNo, IndexPosition& position) {
  IndexPosition pos = position;
  RecNo found = recNo;
  if (ActiveCount <= 0) return kStatusEmpty;
  const bool forward = direction == 'F' || direction == 'f';

  ui_.ClearMessageLine();
  ui_.ShowText(1, "Criteria Search ongoing. Press Esc to abort.");
  ui_.ShowText(60, "Counter : 0");

  // The criteria do not change during a search: trim them once, not once per record.
  const std::vector<FieldTest> tests = FieldTests(CriteriaRecord);
  // The record examined last (zeros before the first).
  const DataRecord none;
  const uint8_t* record = none.bytes.data();
  long counter = 0;
  bool aborted = false;
  bool scanCodeNext = false;  // the previous character was the 0 of an extended key
  bool pollNow = true;
  auto lastPoll = std::chrono::steady_clock::now();
  StoreStatus step = kStatusOk;

  // The steps are NextEntry's or PrevEntry's own scans, taken without their landing work
  // (the copy of the page into PageBuffer and the walk trail): that is done once, for the
  // step the search ends on.
  const int trailDirection = forward ? 1 : -1;  // as NextEntry and PrevEntry record it
  const int entrySize = Indexes[index].entrySize;
  int32_t hops = TrailHops(index, pos, trailDirection);
  auto stepOnce = [&](RecNo& r, IndexPosition& at) -> StoreStatus {
    if (at.page == 0) {
      // No entry yet: the first step is FirstEntry's or LastEntry's, landing as usual.
      StoreStatus st = forward ? NextEntry(index, r, at) : PrevEntry(index, r, at);
      if (st == kStatusOk) hops = index_[index]->trail.hops;
      return st;
    }
    Spot spot;
    StoreStatus st = forward ? ScanForward(index, at.slot + 1, at.page, true, &hops, &spot)
                             : ScanBackward(index, at.slot - 1, at.page, &hops, &spot);
    if (st == kStatusIoError) return st;
    if (st != kStatusOk) {
      HoldPage(*spot.image);  // the last step of all: nothing moves PageBuffer after it
      return st;
    }
    // As a landing does: an entry that names no record of the data file is damage.
    const RecNo next = EntryRecNo(spot.image->Entry(entrySize, spot.slot));
    if (StoreStatus bad = CheckEntryRecNo(index, spot.page, spot.slot, next); bad != kStatusOk) return bad;
    at = IndexPosition{static_cast<int16_t>(spot.slot), spot.page};
    r = next;
    return kStatusOk;
  };

  // One step taken ahead: its result, where it left the position and RecNo, and the hops
  // of the walk so far.
  struct Step {
    StoreStatus status;
    RecNo recNo;
    IndexPosition position;
    int32_t hops;
  };
  std::array<Step, kStepsAhead> ahead;
  int taken = 0;
  int16_t validBefore = IndexesValid;
  std::string errorBefore;
  // The last step examined that landed on an entry.
  bool landed = false;
  IndexPosition landedAt;
  int32_t landedHops = 0;
  auto holdLandedPage = [&] {
    if (const CacheNode* node = pageCache_->Find(index, landedAt.page)) {
      HoldPage(node->image);
      return;
    }
    // Evicted by the steps ahead (a small cache): loaded again, without a trace of failure.
    const int16_t valid = IndexesValid;
    std::string error = LastError;
    StoreStatus st;
    if (const PageImage* image = PeekPage(index, landedAt.page, &st)) HoldPage(*image);
    IndexesValid = valid;
    LastError = std::move(error);
  };
  // Leaves the store as the steps up to ahead[i], one by one, would have left it.
  auto finish = [&](int i) {
    const StoreStatus st = ahead[static_cast<size_t>(i)].status;
    if (landed) {
      index_[index]->trail = StepTrail{landedAt, trailDirection, landedHops};
      if (st == kStatusOk || st == kStatusIoError) holdLandedPage();
    }
    // Only a step beyond this one can have failed since the batch began.
    if (i < taken - 1) {
      IndexesValid = validBefore;
      LastError = errorBefore;
    }
  };

  // The match of every record, once the search has gone far enough to be worth it.
  std::vector<uint64_t> matchTable;
  const auto buildMatchTable = [&] {
    const uint8_t* records = data_ ? data_->MappedRecords(TotalCount) : nullptr;
    if (records == nullptr) return;
    matchTable.assign((static_cast<size_t>(TotalCount) + 63) / 64, 0);
    for (RecNo n = 0; n < TotalCount; ++n)
      if (MatchesAll(records + static_cast<size_t>(n) * kRecordSize, tests))
        matchTable[static_cast<size_t>(n) / 64] |= uint64_t{1} << (n % 64);
  };
  const auto matches = [&](RecNo n) { return (matchTable[static_cast<size_t>(n) / 64] >> (n % 64)) & 1; };

  for (bool done = false; !done;) {
    if (matchTable.empty() && counter >= kExaminedBeforeMatchTable && TotalCount >= kBookForMatchTable)
      buildMatchTable();
    const bool tabled = !matchTable.empty();
    validBefore = IndexesValid;
    errorBefore = LastError;
    taken = 0;
    IndexPosition at = pos;
    RecNo r = found;
    while (taken < kStepsAhead) {
      Step& s = ahead[static_cast<size_t>(taken++)];
      s.status = stepOnce(r, at);
      s.recNo = r;
      s.position = at;
      s.hops = hops;
      if (s.status != kStatusOk) break;
    }

    // One look at the clock per batch: a batch takes microseconds against a poll interval of
    // 1 ms.
    const auto now = std::chrono::steady_clock::now();
    for (int i = 0; i < taken; ++i) {
      const Step& s = ahead[static_cast<size_t>(i)];
      step = s.status;
      found = s.recNo;
      pos = s.position;
      if (step == kStatusOk) {
        landed = true;
        landedAt = pos;
        landedHops = s.hops;
        // A record that cannot be read must not be tested with what the buffer held before.
        const uint8_t* bytes = nullptr;
        if (!tabled && LocateRecord(found, &bytes) != kStatusOk) {
          const std::string why = LastError;
          finish(i);
          Fail(why);
          return kStatusIoError;
        }
        if (bytes != nullptr) record = bytes;
      }

      if (pollNow || now - lastPoll >= kPollInterval) {
        lastPoll = now;
        pollNow = false;
        if (ui_.KeyWaiting()) {
          int c = ui_.ReadCharNoEcho();
          // The second half of an extended key is a scan code, not a character.
          if (!scanCodeNext && c == kEsc) {
            aborted = true;
            finish(i);
            done = true;
            break;
          }
          scanCodeNext = !scanCodeNext && c == 0;
          pollNow = true;  // read the rest of what was typed on the next passes
        }
      }

      ui_.ShowCounter(kCounterColumn, counter);
      ++counter;
      if (step != kStatusOk || (tabled ? matches(found) : MatchesAll(record, tests))) {
        finish(i);
        done = true;
        break;
      }
    }
  }
  if (step == kStatusIoError) return kStatusIoError;
  // Every record examined must have been read whole.
  if (CheckRecordReads() != kStatusOk) return kStatusIoError;
  if (aborted) return kStatusNotFound;
  if (step != kStatusOk) return kStatusNotFound;
  recNo = found;
  position = pos;
  return kStatusOk;
}

}  // namespace zantp::store
