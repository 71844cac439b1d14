// Moving through an index, finding entries and the report walk, over index files built
// byte by byte (so every shape, and every kind of damage, can be set up exactly) and over
// trees grown by InsertKey.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/test_file_systems.h"
#include "store/store.h"
#include "store/test_support.h"

namespace zantp::store {
namespace {

using platform::MemFileSystem;
using testing::RecordingUi;

// One index entry as the tests spell it. With deleted defaulting to 0, {"A", 10} is a live entry
// and {"B", 11, 1} a deleted one.
struct Entry {
  std::string key;
  RecNo recNo;
  int deleted = 0;
};
using Leaf = std::vector<Entry>;

// Builds the bytes of an index file: page 0, the leaves as pages 1..n chained in order,
// and for n > 1 one inner root page n + 1 whose separators are the first keys of leaves
// 2..n. (A single inner level is a real tree shape up to maxKeys + 1 leaves.)
std::vector<uint8_t> IndexFileBytes(int index, const std::vector<Leaf>& leaves) {
  // Leaves 2..n must not be empty when n > 1, because the root takes its separators from their
  // first entries. Keys must come in index order, as nothing here sorts them.
  const IndexShape& shape = kIndexShapes[index];
  const int n = static_cast<int>(leaves.size());
  // With no leaves there is no tree and the root is 0, and a single leaf is its own root. Three
  // leaves give leaf pages 1, 2 and 3 and root page 4.
  const int32_t root = n == 0 ? 0 : n == 1 ? 1 : n + 1;
  // Page 0 is counted in as well: 1 page without leaves, 2 pages for one leaf, n + 2 beyond that,
  // so three leaves make 5 pages. The zero fill also supplies the end byte of each key.
  std::vector<uint8_t> file(static_cast<size_t>(kPageSize) * static_cast<size_t>(n == 0 ? 1 : n + (n > 1 ? 2 : 1)), 0);
  auto page = [&](int p) { return file.data() + static_cast<size_t>(p) * kPageSize; };
  // Entry layout: deleted flag in 2 bytes at 0, child page in 4 bytes at 2, record number in 4
  // bytes at 6, key text from 10.
  auto putEntry = [&](uint8_t* e, const std::string& key, int32_t child, RecNo recNo, int deleted) {
    PutI16(e, static_cast<int16_t>(deleted));
    PutI32(e + 2, child);
    PutI32(e + 6, recNo);
    // At most keyBytes - 1 characters are copied, so a key that is too long is cut and still ends
    // in a zero byte.
    std::memcpy(e + 10, key.data(), std::min<size_t>(key.size(), static_cast<size_t>(shape.keyBytes) - 1));
  };
  PutI32(page(0) + kHeaderRootOffset, root);
  for (int i = 0; i < n; ++i) {
    uint8_t* p = page(i + 1);
    PutI16(p, static_cast<int16_t>(leaves[i].size()));
    // Leaf i sits on page i + 1, so its previous page is i and its next page is i + 2; -1 marks
    // both ends of the chain. For three leaves page 2 links back to 1 and on to 3.
    PutI32(p + 6, i == 0 ? -1 : i);
    PutI32(p + 10, i == n - 1 ? -1 : i + 2);
    for (size_t s = 0; s < leaves[i].size(); ++s) {
      const Entry& e = leaves[i][s];
      putEntry(p + kPageHeadSize + s * static_cast<size_t>(shape.entrySize), e.key, 0, e.recNo, e.deleted);
    }
  }
  if (n > 1) {
    uint8_t* p = page(n + 1);
    PutI16(p, static_cast<int16_t>(n - 1));
    // The child below the first separator is page 1; each separator then leads to the leaf whose
    // first key it repeats. Three leaves give two root entries, with children 2 and 3.
    PutI32(p + 2, 1);
    for (int i = 1; i < n; ++i)
      putEntry(p + kPageHeadSize + (i - 1) * shape.entrySize, leaves[i][0].key, i + 1, -1, 0);
  }
  return file;
}

// The pointer goes into the vector itself, so a write through it damages the image before Load
// puts it in place. It holds only while the vector is not resized.
uint8_t* PageAt(std::vector<uint8_t>& file, int page) { return file.data() + static_cast<size_t>(page) * kPageSize; }

// Runs the store on an in-memory file system. Tests write an index image with Load, set a start
// with Place, and then move through Pos() and Rec(), which refer to the store's own position and
// record number, so each move starts where the last one ended.
class Navigation : public ::testing::Test {
 protected:
  Navigation() { store_.InitStore(); }

  // Puts the index file in place and opens it as OpenStore would; live records counted
  // from the entries.
  void Load(int index, const std::vector<uint8_t>& bytes, int32_t active = -1) {
    store_.FlushPages(true);  // forget the pages of the file before
    // The image has to be in place before OpenIndexFile, and the root and last page are then taken
    // from the file, since these tests do not go through OpenStore.
    fs_.Bytes(Path(index)) = bytes;
    ASSERT_EQ(store_.OpenIndexFile(index), kStatusOk);
    PageImage header;
    ASSERT_EQ(store_.ReadPage(index, 0, header), kStatusOk);
    store_.Indexes[index].root = header.Root();
    store_.Indexes[index].lastPage = store_.IndexPageCount(index) - 1;
    // A caller that gives no count gets 1, because a count of 0 would make the moves answer
    // kStatusEmpty before they look at the index. An explicit 0 is kept.
    if (active < 0) active = 1;
    store_.ActiveCount = active;
    // Kept above ActiveCount so that the report walk, which goes by TotalCount, has records to
    // list even when the live count is 0.
    store_.TotalCount = active + 100;
  }
  // Counts the live entries itself. A test that needs a count at odds with the entries has to use
  // the overload that takes bytes.
  void Load(int index, const std::vector<Leaf>& leaves) {
    int32_t live = 0;
    for (const Leaf& l : leaves)
      for (const Entry& e : l) live += e.deleted == 0;
    Load(index, IndexFileBytes(index, leaves), live);
  }
  std::string Path(int index) { return "book/" + store_.Indexes[index].fileName; }
  IndexPosition& Pos(int index = 0) { return store_.Indexes[index].position; }
  RecNo& Rec() { return store_.CurrentRecNo; }
  // Moves to the entry of recNo with FindByRecNo, guided by its key.
  void Place(int index, const std::string& key, RecNo recNo) {
    // FindByRecNo looks under the key held in CurrentRecord, so the field must be set first: field
    // 2 for index 0, field 1 for index 1.
    store_.CurrentRecord.SetField(index == 0 ? 2 : 1, key.c_str());
    ASSERT_EQ(store_.FindByRecNo(index, recNo, Pos(index)), kStatusOk) << key << " " << recNo;
    // FindByRecNo sets only the position, so the record number is set here to keep the two in
    // step.
    Rec() = recNo;
  }
  // FindByKey takes its text from WorkRecord, not from CurrentRecord as FindByRecNo does. Clearing
  // the record first keeps text of an earlier search out of it.
  StoreStatus FindKey(int index, const std::string& text) {
    store_.WorkRecord.ClearFields();
    store_.WorkRecord.SetField(index == 0 ? 2 : 1, text.c_str());
    return store_.FindByKey(index, Rec(), Pos(index));
  }
  // The RecNos that NextEntry visits from the current position to the end.
  std::vector<RecNo> WalkForward(int index) {
    // The entry the walk starts on is not in the list, because NextEntry moves before the first
    // push. The walk ends at the first status other than kStatusOk, so a failure shows up as a
    // short list.
    std::vector<RecNo> seen;
    while (store_.NextEntry(index, Rec(), Pos(index)) == kStatusOk) seen.push_back(Rec());
    return seen;
  }

  MemFileSystem fs_;
  RecordingUi ui_;
  // Declared after fs_ and ui_ because members are built in order of declaration and the store is
  // handed both.
  Store store_{fs_, "book", ui_};
};

// Leaves of the "last" index: A, B (deleted), C spread over three leaves, and the same in
// one leaf, so that the steps are checked both inside a page and across pages.
const std::vector<std::vector<Leaf>> kAbcShapes = {
    {{{"A", 10}, {"B", 11, 1}, {"C", 12}}},
    {{{"A", 10}}, {{"B", 11, 1}}, {{"C", 12}}},
};

// From A (10) the next live entry is C (12), and the way back leads to A again. In the second
// shape B is alone on page 2, so the step has to pass a whole leaf without a live entry.
TEST_F(Navigation, StepsOverADeletedEntryBothWays) {
  for (const auto& leaves : kAbcShapes) {
    Load(0, leaves);
    Place(0, "A", 10);
    ASSERT_EQ(store_.NextEntry(0, Rec(), Pos()), kStatusOk);
    EXPECT_EQ(Rec(), 12);
    ASSERT_EQ(store_.PrevEntry(0, Rec(), Pos()), kStatusOk);
    EXPECT_EQ(Rec(), 10);
  }
}

// Running off an end and asking for the end while already there are different answers: from C,
// NextEntry gives kStatusBeyondBottom but LastEntry gives kStatusAlreadyBottom. Position and
// record number must survive both.
TEST_F(Navigation, StopsAtTheEndsWithoutMoving) {
  for (const auto& leaves : kAbcShapes) {
    Load(0, leaves);
    Place(0, "C", 12);
    // A copy, not a reference, so that it keeps the position from before the move for the
    // comparison.
    IndexPosition at = Pos();
    EXPECT_EQ(store_.NextEntry(0, Rec(), Pos()), kStatusBeyondBottom);
    EXPECT_EQ(Pos(), at);
    EXPECT_EQ(Rec(), 12);
    EXPECT_EQ(store_.LastEntry(0, Rec(), Pos()), kStatusAlreadyBottom);

    Place(0, "A", 10);
    at = Pos();
    EXPECT_EQ(store_.PrevEntry(0, Rec(), Pos()), kStatusBeyondTop);
    EXPECT_EQ(Pos(), at);
    EXPECT_EQ(Rec(), 10);
    EXPECT_EQ(store_.FirstEntry(0, Rec(), Pos()), kStatusAlreadyTop);
    EXPECT_EQ(Pos(), at);
  }
}

// Pages 1 and 4 hold only deleted entries, so the first live entry is C in slot 0 of page 2 and
// the last is E in slot 0 of page 3. "Already there" is judged by live entries too: E counts as
// the bottom although F and G follow it.
TEST_F(Navigation, FirstAndLastSkipDeletedEntriesAtTheEnds) {
  Load(0, {{{"A", 1, 1}, {"B", 2, 1}}, {{"C", 3}, {"D", 4}}, {{"E", 5}, {"F", 6, 1}}, {{"G", 7, 1}}});
  Place(0, "D", 4);
  ASSERT_EQ(store_.FirstEntry(0, Rec(), Pos()), kStatusOk);
  EXPECT_EQ(Rec(), 3);
  EXPECT_EQ((Pos()), (IndexPosition{0, 2}));
  EXPECT_EQ(store_.FirstEntry(0, Rec(), Pos()), kStatusAlreadyTop);
  ASSERT_EQ(store_.LastEntry(0, Rec(), Pos()), kStatusOk);
  EXPECT_EQ(Rec(), 5);
  EXPECT_EQ((Pos()), (IndexPosition{0, 3}));
  EXPECT_EQ(store_.LastEntry(0, Rec(), Pos()), kStatusAlreadyBottom);
  EXPECT_EQ(store_.NextEntry(0, Rec(), Pos()), kStatusBeyondBottom);
  EXPECT_EQ(Rec(), 5);
}

TEST_F(Navigation, CrossesLeavesFullOfDeletedEntries) {
  Leaf dead;
  // 27 entries are as many as a page of this index holds, so both dead leaves are full. The step
  // from A on page 1 to Z on page 4 passes 54 deleted entries, and so does the step back.
  for (int i = 0; i < 27; ++i) dead.push_back({"M" + std::to_string(10 + i), 100 + i, 1});
  Load(0, {{{"A", 1}}, dead, dead, {{"Z", 2}}});
  Place(0, "A", 1);
  ASSERT_EQ(store_.NextEntry(0, Rec(), Pos()), kStatusOk);
  EXPECT_EQ(Rec(), 2);
  EXPECT_EQ((Pos()), (IndexPosition{0, 4}));
  ASSERT_EQ(store_.PrevEntry(0, Rec(), Pos()), kStatusOk);
  EXPECT_EQ(Rec(), 1);
  EXPECT_EQ((Pos()), (IndexPosition{0, 1}));
}

// Callers read the entry they landed on straight from PageBuffer, so after each move it must hold
// the page that the position names.
TEST_F(Navigation, LeavesTheLastPageReadInPageBuffer) {
  Load(0, {{{"A", 1}, {"B", 2}}, {{"C", 3, 1}}, {{"D", 4}}});
  Place(0, "A", 1);
  PageImage expect;
  ASSERT_EQ(store_.NextEntry(0, Rec(), Pos()), kStatusOk);
  ASSERT_EQ(store_.ReadPageFile(0, 1, expect), kStatusOk);
  // 1013 bytes are the used part of the page: a head of 14 bytes and 27 entries of 37 bytes each.
  EXPECT_EQ(std::memcmp(store_.PageBuffer.bytes.data(), expect.bytes.data(), 1013), 0);
  ASSERT_EQ(store_.NextEntry(0, Rec(), Pos()), kStatusOk);  // over page 2 to page 3
  ASSERT_EQ(store_.ReadPageFile(0, 3, expect), kStatusOk);
  EXPECT_EQ(std::memcmp(store_.PageBuffer.bytes.data(), expect.bytes.data(), 1013), 0);
  store_.CurrentRecord.SetField(2, "D");
  EXPECT_EQ(store_.KeyPrefixCompare(0, 0, store_.CurrentRecord), 0);
  // A move that fails at the bottom must not leave another page behind: PageBuffer still has to
  // match page 3, where the position stayed.
  EXPECT_EQ(store_.NextEntry(0, Rec(), Pos()), kStatusBeyondBottom);
  EXPECT_EQ(std::memcmp(store_.PageBuffer.bytes.data(), expect.bytes.data(), 1013), 0);
}

// A skip counts live entries only and, when they run out, stays on the last one reached and says
// so. From D (4) by 5 it passes 5 and 6, lands on 7 and answers kStatusSkipBottom; by 3 it lands
// on 7 too, but with kStatusOk. INT32_MIN is in the table because its positive counterpart does
// not fit in 32 bits.
TEST_F(Navigation, SkipsStepByStepAndStopsOnTheLastEntryReached) {
  // Live: 1 .. 7 with deleted ones between them, over three leaves.
  Load(0, {{{"A", 1}, {"B", 2}, {"BB", 90, 1}}, {{"C", 3}, {"D", 4}}, {{"E", 5}, {"EE", 91, 1}, {"F", 6}, {"G", 7}}});
  struct Case {
    RecNo from;
    int32_t count;
    StoreStatus status;
    RecNo lands;
  } cases[] = {
      {4, 5, kStatusSkipBottom, 7},   // only three live entries follow
      {4, 3, kStatusOk, 7},           // exactly to the last one
      {4, 0, kStatusOk, 4},           // no move at all
      {4, -2, kStatusOk, 2},
      {4, -5, kStatusSkipTop, 1},
      {1, 6, kStatusOk, 7},
      {7, INT32_MAX, kStatusSkipBottom, 7},
      {2, INT32_MIN, kStatusSkipTop, 1},
  };
  // Indexed by record number, so that keys[4] is "D"; slot 0 is only a filler, as no case starts
  // from record 0.
  const char* keys[] = {"", "A", "B", "C", "D", "E", "F", "G"};
  for (const Case& c : cases) {
    Place(0, keys[c.from], c.from);
    EXPECT_EQ(store_.SkipEntries(0, c.count, Rec(), Pos()), c.status) << c.from << " by " << c.count;
    EXPECT_EQ(Rec(), c.lands) << c.from << " by " << c.count;
  }
}

// "SM" passes over the deleted SMALLEY and finds SMITH (3). Trailing blanks in the text do not
// count, but leading ones and the case of letters do, so " SM" and "sm" find nothing. An empty or
// blank text begins every key and gives the first live entry.
TEST_F(Navigation, FindsTheFirstLiveKeyThatBeginsWithTheText) {
  Load(0, {{{"ADAMS", 1}, {"SMALLEY", 2, 1}, {"SMITH", 3}, {"SMITHSON", 4}, {"SMYTHE", 5}, {"TAYLOR", 6}}});
  struct Case {
    const char* text;
    StoreStatus status;
    RecNo found;
  } cases[] = {
      {"SM", kStatusOk, 3},    {"SM  ", kStatusOk, 3}, {"SMI", kStatusOk, 3}, {"SMITHS", kStatusOk, 4},
      {"SMY", kStatusOk, 5},   {"sm", kStatusNotFound, -9}, {"SMALLEY", kStatusNotFound, -9},
      {" SM", kStatusNotFound, -9}, {"Z", kStatusNotFound, -9}, {"AA", kStatusNotFound, -9},
      {"", kStatusOk, 1},      {"   ", kStatusOk, 1},
  };
  for (const Case& c : cases) {
    // Neither -9 nor the position {5, 1} belongs to an entry of this index, so a failed find that
    // changed either of them would show.
    Rec() = -9;
    Pos() = IndexPosition{5, 1};
    EXPECT_EQ(FindKey(0, c.text), c.status) << '"' << c.text << '"';
    EXPECT_EQ(Rec(), c.found) << '"' << c.text << '"';
    if (c.status != kStatusOk) {
      EXPECT_EQ((Pos()), (IndexPosition{5, 1})) << "a failed find leaves the position";
    }
  }
}

TEST_F(Navigation, FindGoesOnIntoTheFollowingLeaves) {
  // SMITH is the first key of page 3, and the separator that leads there; the SMITH
  // entries of page 2 are all deleted. A search that stopped in the leaf it reached would
  // find nothing.
  Load(0, {{{"ADAMS", 1, 1}, {"BROWN", 2, 1}},
           {{"JONES", 3}, {"SMITH", 4, 1}, {"SMITH", 5, 1}},
           {{"SMITH", 6}, {"SMITH", 7}},
           {{"TAYLOR", 8}}});
  // The two SMITH entries that end page 2 are deleted, so the answer is record 6 in slot 0 of page
  // 3.
  EXPECT_EQ(FindKey(0, "SMITH"), kStatusOk);
  EXPECT_EQ(Rec(), 6);
  EXPECT_EQ((Pos()), (IndexPosition{0, 3}));
  EXPECT_EQ(FindKey(0, "TAY"), kStatusOk);  // the first key of the last leaf
  EXPECT_EQ(Rec(), 8);
  EXPECT_EQ(FindKey(0, ""), kStatusOk);     // page 1 holds only deleted entries
  EXPECT_EQ(Rec(), 3);
  // SMITHY sorts after both live SMITH entries and before TAYLOR. The search has to give up at a
  // key beyond the text rather than accept SMITH, which is only the beginning of it.
  EXPECT_EQ(FindKey(0, "SMITHY"), kStatusNotFound);
  EXPECT_EQ(FindKey(0, "ZZ"), kStatusNotFound);
}

// JOHN runs over three leaves, so the key alone cannot tell the entries apart and the record
// number decides. Positions read {slot, page}: record 24 is at {2, 2}. Record 26 is live and
// directly follows the last JOHN, yet it is not found because its key does not match
// CurrentRecord.
TEST_F(Navigation, FindByRecNoPicksTheEntryOfThatRecordAmongDuplicates) {
  Load(1, {{{"ANN", 1}, {"JOHN", 20, 1}, {"JOHN", 21}},
           {{"JOHN", 22}, {"JOHN", 23, 1}, {"JOHN", 24}},
           {{"JOHN", 25}, {"MARY", 26}}});
  store_.CurrentRecord.SetField(1, "JOHN");
  struct Case {
    RecNo recNo;
    StoreStatus status;
    IndexPosition at;
  } cases[] = {
      {21, kStatusOk, {2, 1}},        {22, kStatusOk, {0, 2}}, {24, kStatusOk, {2, 2}},
      {25, kStatusOk, {0, 3}},        {20, kStatusNotFound, {9, 9}},  // its entry is deleted
      {23, kStatusNotFound, {9, 9}},  {26, kStatusNotFound, {9, 9}},  // MARY is not a JOHN
      {99, kStatusNotFound, {9, 9}},
  };
  for (const Case& c : cases) {
    // 77 and {9, 9} match no entry here, so the checks show that a miss leaves the position as it
    // was and that even a hit leaves the record number alone.
    Rec() = 77;
    Pos(1) = IndexPosition{9, 9};
    EXPECT_EQ(store_.FindByRecNo(1, c.recNo, Pos(1)), c.status) << c.recNo;
    EXPECT_EQ(Pos(1), c.at) << c.recNo;
    EXPECT_EQ(Rec(), 77) << "FindByRecNo sets only the position";
  }
}

// The report differs from NextEntry in listing deleted entries: records 2 and 3 appear. It runs on
// a record number and position of its own, and at the end both stay on the last entry, D on page
// 3.
TEST_F(Navigation, ReportWalkListsDeletedEntriesAndEndsAfterTheLast) {
  Load(0, {{{"A", 1}, {"B", 2, 1}}, {{"C", 3, 1}}, {{"D", 4}}});
  RecNo rec = -1;
  IndexPosition at;
  ASSERT_EQ(store_.ReportFirst(0, rec, at), kStatusOk);
  std::vector<RecNo> seen = {rec};
  StoreStatus st;
  while ((st = store_.ReportNext(0, rec, at)) == kStatusOk) seen.push_back(rec);
  EXPECT_EQ(st, kStatusBeyondBottom);
  EXPECT_EQ(seen, (std::vector<RecNo>{1, 2, 3, 4}));
  EXPECT_EQ((at), (IndexPosition{0, 3}));
  EXPECT_EQ(rec, 4);

  // The report works on TotalCount: with no live record at all it still lists them.
  store_.ActiveCount = 0;
  ASSERT_EQ(store_.ReportFirst(0, rec, at), kStatusOk);
  EXPECT_EQ(rec, 1);
  store_.TotalCount = 0;
  // Only a TotalCount of 0 makes the report answer kStatusEmpty, and ReportNext then does so as
  // well, although its position still names an entry.
  EXPECT_EQ(store_.ReportFirst(0, rec, at), kStatusEmpty);
  EXPECT_EQ(store_.ReportNext(0, rec, at), kStatusEmpty);
}

TEST_F(Navigation, AnEmptyBookAnswersFourWithoutReadingAPage) {
  // No index file is open: any page read would fail with kStatusIoError.
  store_.ActiveCount = 0;
  store_.TotalCount = 0;
  // A copy of the buffer for the comparison at the end, which shows that none of the calls brought
  // in a page.
  PageImage before = store_.PageBuffer;
  RecNo& r = Rec();
  IndexPosition& p = Pos();
  EXPECT_EQ(store_.FirstEntry(0, r, p), kStatusEmpty);
  EXPECT_EQ(store_.LastEntry(0, r, p), kStatusEmpty);
  EXPECT_EQ(store_.NextEntry(0, r, p), kStatusEmpty);
  EXPECT_EQ(store_.PrevEntry(0, r, p), kStatusEmpty);
  EXPECT_EQ(store_.SkipEntries(0, 5, r, p), kStatusEmpty);
  // The empty check comes before the count is looked at: a skip by 0 answers kStatusEmpty here,
  // but kStatusOk when there are live records.
  EXPECT_EQ(store_.SkipEntries(0, 0, r, p), kStatusEmpty);
  EXPECT_EQ(store_.FindByKey(0, r, p), kStatusEmpty);
  EXPECT_EQ(store_.FindByRecNo(0, 3, p), kStatusEmpty);
  EXPECT_EQ(store_.ReportFirst(0, r, p), kStatusEmpty);
  EXPECT_EQ(store_.ReportNext(0, r, p), kStatusEmpty);
  // A negative count must be treated like 0, not as a sign that there are records.
  store_.ActiveCount = -1;
  EXPECT_EQ(store_.NextEntry(0, r, p), kStatusEmpty);
  EXPECT_EQ(store_.PageBuffer.bytes, before.bytes);
  EXPECT_EQ(store_.LastError, "");
}

// Position {0, 0} lies on page 0, the header, so there is no entry to move from. A forward move
// then begins at the first live entry and a backward one at the last: skip+2 visits 1 and 3,
// skip-2 visits 5 and 4, and skip+9 runs out on 5. A skip by 0 leaves even the record number at
// -7.
TEST_F(Navigation, AMoveFromAPositionThatNamesNoEntryStartsAfresh) {
  Load(0, {{{"A", 1}, {"B", 2, 1}}, {{"C", 3}, {"D", 4}}, {{"E", 5}, {"F", 6, 1}}});
  struct Case {
    const char* move;
    StoreStatus status;
    RecNo lands;
  } cases[] = {
      {"next", kStatusOk, 1},  {"prev", kStatusOk, 5},     {"first", kStatusOk, 1},
      {"last", kStatusOk, 5},  {"skip+2", kStatusOk, 3},   {"skip-2", kStatusOk, 4},
      {"skip+9", kStatusSkipBottom, 5}, {"skip0", kStatusOk, -7}, {"report", kStatusOk, 1},
  };
  for (const Case& c : cases) {
    // Going to the other index and back clears the position that the case before left behind; the
    // assertion below makes sure of it.
    store_.SetCurrentIndex(1);
    store_.SetCurrentIndex(0);
    ASSERT_EQ((Pos()), (IndexPosition{0, 0}));
    Rec() = -7;
    const std::string m = c.move;
    StoreStatus st = m == "next"     ? store_.NextEntry(0, Rec(), Pos())
                     : m == "prev"   ? store_.PrevEntry(0, Rec(), Pos())
                     : m == "first"  ? store_.FirstEntry(0, Rec(), Pos())
                     : m == "last"   ? store_.LastEntry(0, Rec(), Pos())
                     : m == "skip+2" ? store_.SkipEntries(0, 2, Rec(), Pos())
                     : m == "skip-2" ? store_.SkipEntries(0, -2, Rec(), Pos())
                     : m == "skip+9" ? store_.SkipEntries(0, 9, Rec(), Pos())
                     : m == "skip0"  ? store_.SkipEntries(0, 0, Rec(), Pos())
                                     : store_.ReportNext(0, Rec(), Pos());
    EXPECT_EQ(st, c.status) << m;
    EXPECT_EQ(Rec(), c.lands) << m;
  }
}

TEST_F(Navigation, SetCurrentIndexResetsBothPositions) {
  store_.Indexes[0].position = IndexPosition{4, 7};
  store_.Indexes[1].position = IndexPosition{3, 2};
  // Changing from one index to the other clears the position of both, so no move can start from a
  // place reached before the change.
  store_.SetCurrentIndex(1);
  EXPECT_EQ(store_.CurrentIndex, 1);
  EXPECT_EQ(store_.Indexes[0].position, (IndexPosition{0, 0}));
  EXPECT_EQ(store_.Indexes[1].position, (IndexPosition{0, 0}));
  store_.Indexes[1].position = IndexPosition{3, 2};
  store_.Indexes[0].position = IndexPosition{4, 7};
  store_.SetCurrentIndex(1);  // the same index again: still both reset
  EXPECT_EQ(store_.Indexes[1].position, (IndexPosition{0, 0}));
  // Index 1 was current already, so this call clears only its position, and index 0 keeps {4, 7}.
  EXPECT_EQ(store_.Indexes[0].position, (IndexPosition{4, 7}));
}

TEST_F(Navigation, WorksOnTheFirstNameIndexToo) {
  Load(1, {{{"ANN", 1}, {"BOB", 2, 1}}, {{"CAROL", 3}}});
  store_.SetCurrentIndex(1);
  ASSERT_EQ(store_.FirstEntry(1, Rec(), Pos(1)), kStatusOk);
  EXPECT_EQ(Rec(), 1);
  // The walk starts after ANN, on which FirstEntry stopped, and passes over the deleted BOB, which
  // leaves only record 3.
  EXPECT_EQ(WalkForward(1), (std::vector<RecNo>{3}));
  EXPECT_EQ(FindKey(1, "CA"), kStatusOk);
  EXPECT_EQ(Rec(), 3);
}

// ---- Key comparison and trimming -------------------------------------------------------

TEST(TrimToPicture, RemovesTrailingBlanksThatThePictureWouldShow) {
  // Marks that the picture itself supplies go together with the blanks around them: "AB-  " under
  // XX-XX becomes "AB", and "(12 )" under (999) becomes "(12". A mark with text after it stays, as
  // in "AB-CD". Leading blanks stay, and a text longer than its picture, SMITH under XXX, is not
  // cut.
  struct Case {
    const char* text;
    const char* picture;
    const char* trimmed;
  } cases[] = {
      {"SM", "XXXXX", "SM"},        {"SM   ", "XXXXX", "SM"},   {"S M  ", "XXXXX", "S M"},
      {"  SM", "XXXXX", "  SM"},    {"", "XXXXX", ""},          {"     ", "XXXXX", ""},
      {"AB-  ", "XX-XX", "AB"},     {"AB-CD", "XX-XX", "AB-CD"},
      {"(   )", "(999)", ""},       {"(12 )", "(999)", "(12"},  {"AB", "XX-XX", "AB "},           {"SMITH", "XXX", "SMITH"},  {"ABCDE", "XXXXX", "ABCDE"},
      {"9 ", "!#", "9"},            {"A    ", "YLAN9", "A"},
  };
  for (const Case& c : cases) {
    std::string s = c.text;
    EXPECT_EQ(Store::TrimToPicture(s, c.picture), c.trimmed) << '"' << c.text << "\" / " << c.picture;
    // The string is changed in place as well as returned, so both have to be checked.
    EXPECT_EQ(s, c.trimmed);
  }
}

// The sign tells where the text of the record lies against the key in the slot: SMA is below
// SMITH, SMITHS above it, and SM gives 0 as a beginning of it. Z against the key that starts with
// byte E9 gives -1, so bytes must be compared as unsigned; as signed values E9 would be negative
// and Z above it.
TEST_F(Navigation, KeyPrefixCompareTellsBelowPrefixAndAbove) {
  Load(0, {{{"SMITH", 1}, {"\xE9TIENNE", 2}}});
  Place(0, "SMITH", 1);  // PageBuffer now holds page 1
  struct Case {
    const char* text;
    int slot;
    int sign;
  } cases[] = {
      {"SMITH", 0, 0}, {"SM", 0, 0},   {"SM   ", 0, 0}, {"", 0, 0},      {"SMITHS", 0, 1},
      {"SMA", 0, -1},  {"sm", 0, 1},   {"Z", 0, 1},    {"Z", 1, -1},    {"\xE9", 1, 0},
  };
  DataRecord r;
  for (const Case& c : cases) {
    r.SetField(2, c.text);
    int got = store_.KeyPrefixCompare(c.slot, 0, r);
    // Brings the result down to -1, 0 or 1, since only its sign is checked and not its size.
    EXPECT_EQ((got > 0) - (got < 0), c.sign) << '"' << c.text << "\" slot " << c.slot;
  }
}

// ---- Damaged index files ---------------------------------------------------------------

class DamagedIndex : public Navigation {
 protected:
  // The sound file that each damage case starts from: leaves on pages 1 to 3, and the root on page
  // 4 with separators C and E leading to pages 2 and 3. Its pages are 0 to 4, so any link above 4
  // points outside.
  std::vector<uint8_t> Good() {
    return IndexFileBytes(0, {{{"A", 1}, {"B", 2}}, {{"C", 3}, {"D", 4}}, {{"E", 5}, {"F", 6}}});
  }
  // Every operation on the damaged file: none may crash or hang; each reports -1 or an
  // ordinary status, and an ordinary status may only name entries of the file.
  void EveryOperationSurvives(const char* what) {
    // kStatusEmpty is left out on purpose: Load is given a live count above 0, so that answer
    // would be wrong even for a damaged file.
    const StoreStatus ok[] = {kStatusIoError, kStatusOk, kStatusSkipBottom, kStatusSkipTop, kStatusBeyondBottom,
                              kStatusBeyondTop, kStatusAlreadyBottom, kStatusAlreadyTop, kStatusNotFound};
    auto valid = [&](StoreStatus s) { return std::find(std::begin(ok), std::end(ok), s) != std::end(ok); };
    // The second round runs on whatever the first left in the store, such as pages already read
    // and the state after an error.
    for (int round = 0; round < 2; ++round) {
      Pos() = IndexPosition{0, 0};
      EXPECT_TRUE(valid(store_.FirstEntry(0, Rec(), Pos()))) << what;
      EXPECT_TRUE(valid(store_.SkipEntries(0, INT32_MAX, Rec(), Pos()))) << what;
      EXPECT_TRUE(valid(store_.LastEntry(0, Rec(), Pos()))) << what;
      EXPECT_TRUE(valid(store_.SkipEntries(0, INT32_MIN, Rec(), Pos()))) << what;
      EXPECT_TRUE(valid(FindKey(0, "C"))) << what;
      EXPECT_TRUE(valid(FindKey(0, "ZZZ"))) << what;
      // An empty key matches every entry and no entry has record number 999, so this search cannot
      // stop early on a key and has to follow the leaf chain.
      store_.CurrentRecord.SetField(2, "");
      EXPECT_TRUE(valid(store_.FindByRecNo(0, 999, Pos()))) << what;
      RecNo r;
      IndexPosition at;
      StoreStatus st = store_.ReportFirst(0, r, at);
      // The file has six entries, so 100000 steps are far more than a sound walk needs. The limit
      // turns an endless report into a failed check below instead of a test that hangs.
      for (long n = 0; st == kStatusOk && n < 100000; ++n) st = store_.ReportNext(0, r, at);
      EXPECT_NE(st, kStatusOk) << what << ": the report walk does not end";
    }
  }
};

// Offsets within a page: 0 is the count, 2 the leftmost child, 6 the previous page, 10 the next
// page. Entries start at 14 and are 37 bytes long with the child at 2, so 14 + 2 and 14 + 37 + 2
// are the children of the first and second root entry. Value 4 is the root's own page, which makes
// a descent or a leaf chain run back into the root.
TEST_F(DamagedIndex, BadCountsAndLinksGiveIoErrors) {
  struct Damage {
    const char* what;
    int page;
    int offset;
    int32_t value;
    int bytes;
  } cases[] = {
      {"count above maxKeys", 2, 0, 28, 2},  {"negative count", 1, 0, -3, 2},
      {"next outside the file", 2, 10, 99, 4}, {"prev outside the file", 3, 6, 1000, 4},
      {"next into page 0", 1, 10, 0, 4},     {"child outside the file", 4, 14 + 2, 77, 4},
      {"leftmost outside", 4, 2, -5, 4},     {"root child is the root", 4, 14 + 2, 4, 4},
      {"root leftmost is the root", 4, 2, 4, 4}, {"leaf links to the root", 2, 10, 4, 4},
      {"root last child is the root", 4, 14 + 37 + 2, 4, 4},
  };
  for (const Damage& d : cases) {
    std::vector<uint8_t> bytes = Good();
    uint8_t* p = PageAt(bytes, d.page) + d.offset;
    // The count has 2 bytes and the links have 4; writing 4 bytes at offset 0 would also spoil the
    // leftmost child that follows it.
    if (d.bytes == 2) PutI16(p, static_cast<int16_t>(d.value));
    else PutI32(p, d.value);
    Navigation::Load(0, bytes, 6);
    EveryOperationSurvives(d.what);
    store_.FlushPages(true);
  }
}

// These loops contain live entries, so each single step succeeds and only a run of many steps can
// notice them. With page 3 leading back to page 1, a skip by INT32_MAX would otherwise go round
// for about two billion steps.
TEST_F(DamagedIndex, LoopsInTheLeafChainAreFoundEvenAcrossCalls) {
  struct Loop {
    const char* what;
    int page;
    int offset;
    int32_t value;
  } cases[] = {
      {"next of the last leaf back to page 1", 3, 10, 1},
      {"next of a leaf to itself", 2, 10, 2},
      {"prev of page 1 to the last leaf", 1, 6, 3},
      {"prev of a leaf to itself", 2, 6, 2},
  };
  for (const Loop& l : cases) {
    std::vector<uint8_t> bytes = Good();
    PutI32(PageAt(bytes, l.page) + l.offset, l.value);
    Navigation::Load(0, bytes, 6);
    Pos() = IndexPosition{0, 0};
    // Offset 10 is a next link, which only a forward walk follows; the others are previous links
    // and need a backward one.
    StoreStatus st = store_.SkipEntries(0, l.offset == 10 ? INT32_MAX : INT32_MIN, Rec(), Pos());
    EXPECT_TRUE(st == kStatusIoError || st == kStatusSkipBottom || st == kStatusSkipTop) << l.what << ": " << st;
    EveryOperationSurvives(l.what);
    store_.FlushPages(true);
  }
}

// Here no step ever succeeds: pages 2 and 3 lead to each other and hold only deleted entries, so
// NextEntry has to notice the loop within one call. It then marks the indexes as not valid, names
// the loop in LastError and leaves the record number on A.
TEST_F(DamagedIndex, ALoopOfDeletedLeavesEndsOneCall) {
  std::vector<uint8_t> bytes = IndexFileBytes(0, {{{"A", 1}}, {{"B", 2, 1}}, {{"C", 3, 1}}});
  PutI32(PageAt(bytes, 3) + 10, 2);  // page 3 leads back to page 2: only deleted entries
  Navigation::Load(0, bytes, 1);
  Place(0, "A", 1);
  EXPECT_EQ(store_.NextEntry(0, Rec(), Pos()), kStatusIoError);
  EXPECT_EQ(store_.IndexesValid, 0);
  EXPECT_NE(store_.LastError.find("loops"), std::string::npos) << store_.LastError;
  EXPECT_EQ(Rec(), 1);
}

TEST_F(DamagedIndex, AnIndexWithoutALiveEntryWhileRecordsAreCountedIsDamaged) {
  // The count of 2 contradicts the entries, which are all deleted. The overload that counts for
  // itself would set 0, and the answer would be kStatusEmpty instead of an error.
  Navigation::Load(0, IndexFileBytes(0, {{{"A", 1, 1}}, {{"B", 2, 1}}}), 2);
  EXPECT_EQ(store_.FirstEntry(0, Rec(), Pos()), kStatusIoError);
  EXPECT_EQ(store_.LastEntry(0, Rec(), Pos()), kStatusIoError);
  Navigation::Load(0, IndexFileBytes(0, {}), 2);  // page 0 only: no tree at all
  EXPECT_EQ(store_.FirstEntry(0, Rec(), Pos()), kStatusIoError);
  EXPECT_EQ(store_.LastEntry(0, Rec(), Pos()), kStatusIoError);
  // Without a tree a search by key simply finds nothing, while FirstEntry, LastEntry and
  // ReportFirst, which must have an entry to land on, report an error.
  EXPECT_EQ(FindKey(0, "A"), kStatusNotFound);
  EXPECT_EQ(store_.ReportFirst(0, Rec(), Pos()), kStatusIoError);
}

// ---- Over trees that InsertKey grows ---------------------------------------------------

class GrownIndex : public ::testing::Test {
 protected:
  // Gives each index a fresh file with only its header page, so that all tree pages come from
  // InsertKey. EXPECT is used because the ASSERT macros return from the function, which a
  // constructor does not allow.
  GrownIndex() {
    store_.InitStore();
    for (int i = 0; i < kIndexCount; ++i) {
      EXPECT_EQ(store_.RecreateIndexFile(i), kStatusOk);
      PageImage header;
      EXPECT_EQ(store_.WritePage(i, 0, header), kStatusOk);
    }
  }
  // InsertKey takes the key and the deleted flag from WorkRecord. Each key is also noted in keys_,
  // against which the tests check the tree.
  void Insert(const std::string& last, RecNo recNo, int deleted = 0) {
    store_.WorkRecord.ClearFields();
    store_.WorkRecord.SetField(2, last.c_str());
    store_.WorkRecord.SetDeletedFlag(static_cast<uint16_t>(deleted));
    ASSERT_EQ(store_.InsertKey(0, recNo, store_.Indexes[0].position), kStatusOk);
    keys_.push_back({last, recNo, deleted});
    store_.ActiveCount += deleted == 0;
    // Record numbers may have gaps: inserting record 100 when 33 are counted raises the total to
    // 101, not 34.
    store_.TotalCount = std::max(store_.TotalCount + 1, recNo + 1);  // every RecNo names a record
  }

  MemFileSystem fs_;
  RecordingUi ui_;
  Store store_{fs_, "book", ui_};
  std::vector<Entry> keys_;
};

TEST_F(GrownIndex, WalksAndFindsEveryKeyOfAManyLevelTree) {
  // 3000 keys, a third deleted, many duplicates, in a scrambled order: three levels of
  // "last" pages with leaves split many times.
  uint32_t x = 7;
  for (RecNo n = 0; n < 3000; ++n) {
    // Unsigned arithmetic wraps around, so the fixed start value gives the same keys in the same
    // order on every run. With only 700 possible keys for 3000 records, duplicates are certain.
    x = x * 1103515245u + 12345u;
    std::string key = "K" + std::to_string((x >> 8) % 700);
    Insert(key, n, n % 3 == 0);
  }
  ASSERT_EQ(store_.FlushPages(false), kStatusOk);
  std::vector<Entry> live;
  for (const Entry& e : keys_)
    if (!e.deleted) live.push_back(e);
  // Keys are compared as text, so K10 comes before K2. The order among equal keys is not part of
  // the check, which is why only keys are compared below.
  std::stable_sort(live.begin(), live.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });

  RecNo rec;
  IndexPosition& pos = store_.Indexes[0].position;
  ASSERT_EQ(store_.FirstEntry(0, rec, pos), kStatusOk);
  std::vector<std::string> forward;
  // The key is read from PageBuffer at pos.slot, which relies on each move leaving the page it
  // landed on in the buffer. The first entry is taken before the first NextEntry, so it is not
  // lost.
  do {
    forward.push_back(std::string(reinterpret_cast<const char*>(EntryKey(store_.PageBuffer.Entry(37, pos.slot)))));
  } while (store_.NextEntry(0, rec, pos) == kStatusOk);
  ASSERT_EQ(forward.size(), live.size());
  for (size_t i = 0; i < live.size(); ++i) ASSERT_EQ(forward[i], live[i].key) << i;

  std::vector<std::string> backward;
  EXPECT_EQ(store_.LastEntry(0, rec, pos), kStatusAlreadyBottom);  // the walk ended there
  // Takes the position off the last entry; otherwise LastEntry would again answer
  // kStatusAlreadyBottom.
  pos = IndexPosition{0, 1};
  ASSERT_EQ(store_.LastEntry(0, rec, pos), kStatusOk);
  do backward.push_back(std::string(reinterpret_cast<const char*>(EntryKey(store_.PageBuffer.Entry(37, pos.slot)))));
  while (store_.PrevEntry(0, rec, pos) == kStatusOk);
  std::reverse(backward.begin(), backward.end());
  EXPECT_EQ(backward, forward);

  // Every live record is found by its record number, every key by FindByKey.
  for (const Entry& e : live) {
    store_.CurrentRecord.ClearFields();
    store_.CurrentRecord.SetField(2, e.key.c_str());
    ASSERT_EQ(store_.FindByRecNo(0, e.recNo, pos), kStatusOk) << e.key << " " << e.recNo;
    EXPECT_EQ(EntryRecNo(store_.PageBuffer.Entry(37, pos.slot)), e.recNo);
    store_.WorkRecord.ClearFields();
    store_.WorkRecord.SetField(2, e.key.c_str());
    ASSERT_EQ(store_.FindByKey(0, rec, pos), kStatusOk) << e.key;
  }
  // A deleted record must not be found even when live records have the same key, so a match on the
  // key alone is not enough.
  for (const Entry& e : keys_) {
    if (!e.deleted) continue;
    store_.CurrentRecord.SetField(2, e.key.c_str());
    EXPECT_EQ(store_.FindByRecNo(0, e.recNo, pos), kStatusNotFound) << e.key << " " << e.recNo;
  }

  // The report walk lists every entry once, deleted ones too.
  ASSERT_EQ(store_.ReportFirst(0, rec, pos), kStatusOk);
  // The record numbers run from 0 to 2999 without gaps, so each one serves as an index here. No
  // repeats, together with a count of 3000, prove that each entry was listed exactly once.
  std::vector<bool> seen(keys_.size());
  long entries = 1;
  seen[static_cast<size_t>(rec)] = true;
  while (store_.ReportNext(0, rec, pos) == kStatusOk) {
    ASSERT_FALSE(seen[static_cast<size_t>(rec)]) << rec;
    seen[static_cast<size_t>(rec)] = true;
    ++entries;
  }
  EXPECT_EQ(entries, static_cast<long>(keys_.size()));
}

TEST_F(GrownIndex, FindsAKeyThatOnlyAFollowingLeafHolds) {
  // 14 keys below M and 13 above fill page 1; inserting M splits it with M as the first
  // key of page 2, and the separator M sends a search for M into page 1.
  for (int i = 0; i < 14; ++i) Insert("B" + std::to_string(10 + i), i);
  for (int i = 0; i < 13; ++i) Insert("T" + std::to_string(10 + i), 20 + i);
  Insert("M", 100);
  // The split leaves the 14 B keys on page 1 and puts M with the 13 T keys on page 2; the new root
  // above them needs a third page.
  ASSERT_GE(store_.Indexes[0].lastPage, 3);
  store_.WorkRecord.ClearFields();
  store_.WorkRecord.SetField(2, "M");
  RecNo rec = -1;
  ASSERT_EQ(store_.FindByKey(0, rec, store_.Indexes[0].position), kStatusOk);
  EXPECT_EQ(rec, 100);
  EXPECT_EQ(store_.Indexes[0].position, (IndexPosition{0, 2}));
  store_.CurrentRecord.SetField(2, "M");
  // Clears the result of FindByKey, so that {0, 2} below can only come from FindByRecNo.
  store_.Indexes[0].position = IndexPosition{};
  ASSERT_EQ(store_.FindByRecNo(0, 100, store_.Indexes[0].position), kStatusOk);
  EXPECT_EQ(store_.Indexes[0].position, (IndexPosition{0, 2}));
}

}  // namespace
}  // namespace zantp::store
