// The criteria search steps ahead through batches of entries before it examines them, and
// over a large book tests every record at once into a table of matches once it has gone far.
// These tests hold it to the outcome of examining one record at a time: the same result,
// counter texts, keys read and store state, wherever the search ends inside a batch, before
// the table or after it.
#include <gtest/gtest.h>

#include <cstdio>

#include "store/store_fixture_test.h"

namespace zantp::store::testing {
namespace {

// What a search leaves behind.
struct Outcome {
  StoreStatus status = kStatusOk;
  RecNo recNo = 0;
  IndexPosition position;
  std::vector<std::string> counters;
  size_t keysLeft = 0;
  PageImage pageBuffer;
  int16_t indexesValid = 0;
  std::string lastError;
  std::vector<std::pair<RecNo, IndexPosition>> after;  // the next steps from where it left off

  bool operator==(const Outcome& o) const {
    return status == o.status && recNo == o.recNo && position == o.position && counters == o.counters &&
           keysLeft == o.keysLeft && pageBuffer.bytes == o.pageBuffer.bytes && indexesValid == o.indexesValid &&
           lastError == o.lastError && after == o.after;
  }
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  return os << "status " << o.status << " recNo " << o.recNo << " at (" << o.position.slot << "," << o.position.page
            << ") " << o.counters.size() << " counters, " << o.keysLeft << " keys left, valid " << o.indexesValid
            << " error \"" << o.lastError << "\"";
}

struct SearchCase {
  const char* what;
  char direction;
  int start;         // place in the index order to start from; -1: before the first entry
  int targetOffset;  // the matching record, this many live entries on; 0: a criterion nothing matches
  std::vector<int> keys;
};

class CriteriaLookahead : public StoreFixture {
 protected:
  virtual int Records() const { return 300; }
  void SetUp() override {
    ASSERT_EQ(Start(), kStatusEmpty);
    const int records = Records();
    for (int i = 0; i < records; ++i) {
      char last[16], street[16];
      std::snprintf(last, sizeof last, "N%05d", (i * 37) % records);  // index order differs from RecNo order
      std::snprintf(street, sizeof street, "S%05d", i);
      ASSERT_EQ(Add({i % 5 == 0 ? "Jo" : "Al", last, street}), kStatusOk);
    }
    for (RecNo r = 3; r < records; r += 7) {  // deleted entries, some of them matching
      MakeCurrent(r);
      ASSERT_EQ(store->DeleteRecord(), kStatusOk);
    }
    // The live entries in index order, with their positions.
    RecNo recNo = 0;
    IndexPosition pos{-1, 0};
    for (StoreStatus st = store->FirstEntry(0, recNo, pos); st == kStatusOk; st = store->NextEntry(0, recNo, pos))
      order.push_back({recNo, pos});
  }

  // Puts the walk state that a search starts from in a known shape.
  void Reset() {
    RecNo r = 0;
    IndexPosition p{-1, 0};
    store->LastEntry(0, r, p);
    store->FirstEntry(0, r, p);
  }

  Outcome Finish(StoreStatus status, RecNo recNo, IndexPosition pos) {
    Outcome o;
    o.status = status;
    o.recNo = recNo;
    o.position = pos;
    o.counters = ui.At(70);
    o.keysLeft = ui.keys.size();
    o.pageBuffer = store->PageBuffer;
    o.indexesValid = store->IndexesValid;
    o.lastError = store->LastError;
    for (int k = 0; k < 40 && store->NextEntry(0, recNo, pos) == kStatusOk; ++k) o.after.push_back({recNo, pos});
    return o;
  }

  // The search as the batched one must behave: one step, one read, one poll, one counter.
  Outcome OneByOne(char direction, RecNo recNo, IndexPosition pos, const std::vector<int>& keys) {
    Reset();
    ui.shown.clear();
    ui.keys.assign(keys.begin(), keys.end());
    RecNo found = recNo;
    IndexPosition p = pos;
    DataRecord record;
    long counter = 0;
    bool scanCodeNext = false;
    StoreStatus step;
    for (;;) {
      step = direction == 'F' ? store->NextEntry(0, found, p) : store->PrevEntry(0, found, p);
      if (step == kStatusOk && store->ReadRecord(found, record, record) != kStatusOk)
        return Finish(kStatusIoError, recNo, pos);
      if (ui.KeyWaiting()) {
        int c = ui.ReadCharNoEcho();
        if (!scanCodeNext && c == 27) return Finish(kStatusNotFound, recNo, pos);
        scanCodeNext = !scanCodeNext && c == 0;
      }
      ui.ShowCounter(70, counter++);
      if (step != kStatusOk || store->RecordMatchesCriteria(record)) break;
    }
    if (step != kStatusOk) return Finish(step == kStatusIoError ? kStatusIoError : kStatusNotFound, recNo, pos);
    return Finish(kStatusOk, found, p);
  }

  Outcome Batched(char direction, RecNo recNo, IndexPosition pos, const std::vector<int>& keys) {
    Reset();
    ui.shown.clear();
    ui.keys.assign(keys.begin(), keys.end());
    StoreStatus st = store->CriteriaSearch(0, direction, recNo, pos);
    return Finish(st, recNo, pos);
  }

  // Runs the case both ways; the outcome of the search, which must be the one-by-one one.
  Outcome ExpectAsOneByOne(const SearchCase& c, bool secondCriterion = false);
  // Searches forward from the first entry to the next match, rounds times (or to the end).
  void ExpectMatchAfterMatchAsOneByOne(int rounds);

  // Field 3 of the record of the live entry at place i of the index order.
  std::string StreetAt(size_t i) {
    DataRecord r, copy;
    EXPECT_EQ(store->ReadRecord(order[i].first, r, copy), kStatusOk);
    return r.Field(3);
  }

  std::vector<std::pair<RecNo, IndexPosition>> order;
};

// n other keys, then Esc.
std::vector<int> EscAfter(int n) {
  std::vector<int> keys(static_cast<size_t>(n), 'x');
  keys.push_back(27);
  return keys;
}

Outcome CriteriaLookahead::ExpectAsOneByOne(const SearchCase& c, bool secondCriterion) {
  const int n = static_cast<int>(order.size());
  store->CriteriaRecord.ClearFields();
  const int step = c.direction == 'F' ? 1 : -1;
  const int target = c.start + step * c.targetOffset;
  if (c.targetOffset > 0) {
    EXPECT_TRUE(target >= 0 && target < n);
    store->CriteriaRecord.SetField(3, StreetAt(static_cast<size_t>(target)).c_str());
    if (secondCriterion) store->CriteriaRecord.SetField(1, target % 2 == 0 ? "" : "A");  // one of them empty
  } else {
    store->CriteriaRecord.SetField(3, "nobody");
  }
  RecNo recNo = c.start >= 0 ? order[static_cast<size_t>(c.start)].first : 0;
  IndexPosition pos = c.start >= 0 ? order[static_cast<size_t>(c.start)].second : IndexPosition{-1, 1};
  Outcome expected = OneByOne(c.direction, recNo, pos, c.keys);
  Outcome got = Batched(c.direction, recNo, pos, c.keys);
  EXPECT_EQ(got, expected);
  if (c.targetOffset > 0 && c.keys.empty()) {
    EXPECT_EQ(got.status, kStatusOk);
    EXPECT_EQ(got.recNo, order[static_cast<size_t>(target)].first);
    EXPECT_EQ(got.counters.size(), static_cast<size_t>(c.targetOffset));
  }
  return got;
}

void CriteriaLookahead::ExpectMatchAfterMatchAsOneByOne(int rounds) {
  RecNo recNo = order[0].first;
  IndexPosition pos = order[0].second;
  for (int round = 0; round < rounds; ++round) {
    Outcome expected = OneByOne('F', recNo, pos, {});
    Outcome got = Batched('F', recNo, pos, {});
    ASSERT_EQ(got, expected) << round;
    if (got.status != kStatusOk) break;
    recNo = got.recNo;
    pos = got.position;
  }
}

TEST_F(CriteriaLookahead, EndsWhereExaminingOneRecordAtATimeEnds) {
  const int n = static_cast<int>(order.size());
  const SearchCase cases[] = {
      {"the very next record", 'F', 10, 1, {}},
      {"in the middle of the first batch", 'F', 10, 17, {}},
      {"the last of the first batch", 'F', 10, 32, {}},
      {"the first of the second batch", 'F', 10, 33, {}},
      {"deep into a later batch", 'F', 0, 150, {}},
      {"nothing: the batches run into the end", 'F', 5, 0, {}},
      {"nothing, from the last entry", 'F', n - 1, 0, {}},
      {"from before the first entry", 'F', -1, 40, {}},
      {"backward in the middle of a batch", 'B', n - 3, 20, {}},
      {"backward into the beginning", 'B', 60, 0, {}},
      {"Esc on the first record", 'F', 10, 0, {27}},
      {"Esc in the middle of a batch", 'F', 10, 0, {'a', 'b', 'c', 'd', 'e', 27}},
      {"Esc early in the second batch", 'F', 10, 0, EscAfter(34)},
      {"an extended key, then Esc", 'F', 10, 0, {0, 72, 27}},
      {"Esc before a match further on", 'F', 10, 20, {'q', 27}},
      {"keys read, then a match", 'F', 10, 20, {'q', 0, 80}},
  };
  for (bool smallCache : {false, true}) {
    if (smallCache) {
      ASSERT_EQ(store->SetPageCacheBound(2), kStatusOk);
    }
    for (const SearchCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (smallCache ? ", two-page cache" : ""));
      ExpectAsOneByOne(c);
    }
  }
}

// A book large enough for the table of matches.
class CriteriaMatchTable : public CriteriaLookahead {
 protected:
  int Records() const override { return 20000; }
};

TEST_F(CriteriaMatchTable, EndsWhereExaminingOneRecordAtATimeEnds) {
  const int n = static_cast<int>(order.size());
  const SearchCase cases[] = {
      {"before the table", 'F', 10, 3000, {}},
      {"just after the table is made", 'F', 10, 4200, {}},
      {"far on", 'F', -1, 15000, {}},
      {"nothing", 'F', 100, 0, {}},
      {"backward, far on", 'B', n - 1, 9000, {}},
      {"backward, nothing", 'B', n - 20, 0, {}},
      {"Esc after the table", 'F', 10, 0, EscAfter(5000)},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectAsOneByOne(c, true);
  }
  // Matches spread over the book: the search moves from one match to the next.
  store->CriteriaRecord.ClearFields();
  store->CriteriaRecord.SetField(1, "Jo");
  store->CriteriaRecord.SetField(3, "S1");
  ExpectMatchAfterMatchAsOneByOne(6);
}

TEST_F(CriteriaLookahead, SeveralMatchesInOneBatchStopAtTheFirst) {
  store->CriteriaRecord.SetField(1, "Jo");  // every fifth record
  ExpectMatchAfterMatchAsOneByOne(12);
}

TEST_F(CriteriaLookahead, ADamagedPageAheadOfTheMatchIsNotAnError) {
  // The match is the last live entry of its leaf; the leaf after it is damaged.
  size_t last = 0;
  for (size_t i = 0; i + 1 < order.size() && last == 0; ++i)
    if (i > 40 && order[i + 1].second.page != order[i].second.page) last = i;
  ASSERT_GT(last, 0u);
  const int32_t damaged = order[last + 1].second.page;
  ASSERT_EQ(store->FlushPages(true), kStatusOk);
  ASSERT_EQ(store->SetPageCacheBound(2), kStatusOk);
  PutI16(&IndexBytes(0)[static_cast<size_t>(damaged) * kPageSize], 999);  // a count no page can hold

  const size_t start = last - 5;
  store->CriteriaRecord.SetField(3, StreetAt(last).c_str());
  Outcome expected = OneByOne('F', order[start].first, order[start].second, {});
  ASSERT_EQ(expected.status, kStatusOk);
  store->IndexesValid = 1;  // the steps after the search went into the damage
  store->LastError.clear();
  Outcome got = Batched('F', order[start].first, order[start].second, {});
  EXPECT_EQ(got.status, kStatusOk);
  EXPECT_EQ(got.indexesValid, 1);
  EXPECT_TRUE(got.lastError.empty()) << got.lastError;
  EXPECT_EQ(got.recNo, order[last].first);
  EXPECT_EQ(got.counters, expected.counters);
  EXPECT_EQ(got.pageBuffer.bytes, expected.pageBuffer.bytes);

  // With nothing to find before it, the damage ends the search as it would one by one.
  store->IndexesValid = 1;
  store->LastError.clear();
  store->CriteriaRecord.SetField(3, "nobody");
  expected = OneByOne('F', order[start].first, order[start].second, {});
  store->IndexesValid = 1;
  store->LastError.clear();
  got = Batched('F', order[start].first, order[start].second, {});
  EXPECT_EQ(got.status, kStatusIoError);
  EXPECT_EQ(got.indexesValid, 0);
  EXPECT_EQ(got.lastError, expected.lastError);
  EXPECT_EQ(got.counters, expected.counters);
}

}  // namespace
}  // namespace zantp::store::testing
