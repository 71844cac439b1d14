// Criteria search: the next or previous live record, in index order, whose eight fields
// begin with the texts of CriteriaRecord. A criterion is a case-sensitive prefix with its
// trailing blanks removed; an empty one matches anything. The search polls the keyboard
// between records (Esc aborts) and keeps its own position until it finds a record.
#include <chrono>
#include <cstring>
#include <string>

#include "store/store.h"

namespace zantp::store {
namespace {

constexpr int kEsc = 27;
constexpr int kCounterColumn = 70;
// The keyboard is asked about this often at most while nothing is typed.
constexpr auto kPollInterval = std::chrono::milliseconds(1);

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

using TrimmedCriteria = std::array<std::string, kFieldCount>;

TrimmedCriteria TrimAll(const CriteriaFields& criteria) {
  TrimmedCriteria out;
  for (int n = 1; n <= kFieldCount; ++n) out[n - 1] = TrimmedCriterion(criteria.Field(n), FieldPicture(n));
  return out;
}

bool MatchesAll(const DataRecord& record, const TrimmedCriteria& criteria) {
  for (int n = 1; n <= kFieldCount; ++n)
    if (!HasPrefix(record.Field(n), criteria[n - 1])) return false;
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
  const TrimmedCriteria criteria = TrimAll(CriteriaRecord);
  DataRecord record;  // read with itself as the copy: one copy less per record
  long counter = 0;
  bool aborted = false;
  bool scanCodeNext = false;  // the previous character was the 0 of an extended key
  bool pollNow = true;
  auto lastPoll = std::chrono::steady_clock::now();
  StoreStatus step = kStatusOk;
  for (;;) {
    step = forward ? NextEntry(index, found, pos) : PrevEntry(index, found, pos);
    // A record that cannot be read must not be tested with what the buffer held before.
    if (step == kStatusOk && ReadRecord(found, record, record) != kStatusOk) return kStatusIoError;

    auto now = std::chrono::steady_clock::now();
    if (pollNow || now - lastPoll >= kPollInterval) {
      lastPoll = now;
      pollNow = false;
      if (ui_.KeyWaiting()) {
        int c = ui_.ReadCharNoEcho();
        // The second half of an extended key is a scan code, not a character.
        if (!scanCodeNext && c == kEsc) {
          aborted = true;
          break;
        }
        scanCodeNext = !scanCodeNext && c == 0;
        pollNow = true;  // read the rest of what was typed on the next passes
      }
    }

    ui_.ShowCounter(kCounterColumn, counter);
    ++counter;
    if (step != kStatusOk || MatchesAll(record, criteria)) break;
  }
  if (aborted) return kStatusNotFound;
  if (step == kStatusIoError) return kStatusIoError;
  if (step != kStatusOk) return kStatusNotFound;
  recNo = found;
  position = pos;
  return kStatusOk;
}

}  // namespace zantp::store
