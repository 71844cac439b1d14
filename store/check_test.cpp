/*
 * Tests the store checker from two sides. HandBuiltBook writes a data file and both indexes in
 * memory with a page layout fixed by perLeaf and fanout, so a test can damage a known byte and
 * expect a finding of a known kind at a known place. The kDamages table pairs damages with
 * expected findings, and DamageTest runs each row against a fresh book. StoreWrittenBook lets a
 * real Store append, delete, update and pack, and checks the files once it is closed. Further
 * tests combine damages, compare mapped with plain reading, and feed in random bytes. Damage must
 * be in place before CheckStoreFiles runs, since the report is built from the file bytes at that
 * moment.
 */
#include "store/check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/test_file_systems.h"
#include "store/index_format.h"
#include "store/store.h"
#include "store/test_support.h"

namespace zantp::store {
namespace {

using testing::MakeRecord;

constexpr const char* kFolder = "/book";
// Index 0 is keyed by last name and index 1 by first name. The same number picks the shape in
// kIndexShapes and the summary in CheckReport::indexes, so the order here must agree with both.
const char* const kIndexFiles[kIndexCount] = {"I1ZANTP.INX", "I2ZANTP.INX"};

// Writes a book's three files by bulk loading: sorted entries packed perLeaf to a leaf
// (leaves are pages 1..L, chained), then inner levels of up to fanout children each.
// The layout is fixed and known, which lets each test damage one chosen byte.
class HandBuiltBook {
 public:
  // Both perLeaf and fanout must be positive, and fanout at least 2 once there is more than one
  // leaf. The deleted records are counted while the data file is written, because Build stores
  // that count in the header of index 0.
  HandBuiltBook(platform::MemFileSystem& fs, const std::vector<DataRecord>& records, int perLeaf, int fanout)
      : fs_(fs) {
    std::vector<uint8_t>& data = fs_.Bytes(Path("ZANTP.DTA"));
    data.clear();
    int deleted = 0;
    for (const DataRecord& r : records) {
      data.insert(data.end(), r.bytes.begin(), r.bytes.end());
      if (r.DeletedFlag() != 0) ++deleted;
    }
    for (int i = 0; i < kIndexCount; ++i) Build(i, records, perLeaf, fanout, deleted);
  }

  static std::string Path(const std::string& name) { return std::string(kFolder) + "/" + name; }
  std::vector<uint8_t>& Index(int i) { return fs_.Bytes(Path(kIndexFiles[i])); }
  std::vector<uint8_t>& Data() { return fs_.Bytes(Path("ZANTP.DTA")); }
  // The pointer goes into the file's vector, so it is good only until that file is resized. Page p
  // starts at p * kPageSize, page 0 being the header.
  uint8_t* Page(int i, int32_t p) { return &Index(i)[static_cast<size_t>(p) * kPageSize]; }
  uint8_t* EntryAt(int i, int32_t p, int s) { return Page(i, p) + kPageHeadSize + s * kIndexShapes[i].entrySize; }
  int32_t Root(int i) { return GetI32(Page(i, 0) + kHeaderRootOffset); }
  // Leaves are pages 1..leaves; inner pages follow, the root last.
  int32_t leaves[kIndexCount] = {0, 0};

 private:
  // Builds the tree from the bottom up: sorted entries go into leaves, the leaves are chained, and
  // parent levels are added until one page is left, which becomes the root.
  void Build(int index, const std::vector<DataRecord>& records, int perLeaf, int fanout, int deleted) {
    const IndexShape& shape = kIndexShapes[index];
    std::vector<std::pair<std::vector<uint8_t>, RecNo>> entries;
    for (size_t r = 0; r < records.size(); ++r) {
      // The key is the whole fixed-width slot, including the bytes after the text's NUL, because
      // the checker compares those bytes too.
      const uint8_t* k = records[r].bytes.data() + shape.keyOffset;
      entries.push_back({std::vector<uint8_t>(k, k + shape.keyBytes), static_cast<RecNo>(r)});
    }
    // Keys compare as unsigned bytes. The stable sort keeps equal keys in RecNo order, so the
    // "Smith" of record 3 comes before that of record 13.
    std::stable_sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<uint8_t>& file = Index(index);
    // Page 0 is taken by the header before any tree page exists, so tree pages number from 1 and 0
    // is free to mean "no child" or "empty tree".
    file.assign(kPageSize, 0);
    // Appends a zeroed page and returns its number. Growing the file may move its bytes, so a page
    // pointer must be taken after this call, as both loops below do.
    auto newPage = [&]() {
      file.resize(file.size() + kPageSize, 0);
      return static_cast<int32_t>(file.size() / kPageSize - 1);
    };
    // (page, smallest key beneath it) per node of the level being built.
    std::vector<std::pair<int32_t, std::vector<uint8_t>>> level;
    for (size_t i = 0; i < entries.size(); i += static_cast<size_t>(perLeaf)) {
      int32_t p = newPage();
      size_t n = std::min(entries.size() - i, static_cast<size_t>(perLeaf));
      uint8_t* page = &file[static_cast<size_t>(p) * kPageSize];
      PutI16(page, static_cast<int16_t>(n));
      for (size_t j = 0; j < n; ++j) {
        uint8_t* e = page + kPageHeadSize + j * shape.entrySize;
        const auto& [key, recNo] = entries[i + j];
        // Deleted records get entries as well, with their flag copied. The sample therefore has 60
        // entries per index, 52 live and 8 deleted.
        SetEntryDeleted(e, static_cast<int16_t>(records[static_cast<size_t>(recNo)].DeletedFlag()));
        SetEntryRecNo(e, recNo);
        std::copy(key.begin(), key.end(), EntryKey(e));
      }
      level.push_back({p, entries[i].first});
    }
    // Taken before the inner levels are added, while level still holds nothing but leaves.
    // FindEntry depends on this count.
    leaves[index] = static_cast<int32_t>(level.size());
    for (size_t i = 0; i < level.size(); ++i) {
      uint8_t* page = &file[static_cast<size_t>(level[i].first) * kPageSize];
      // Offsets 6 and 10 are prev and next, with -1 at either end of the chain. Inner pages keep
      // the zeros newPage gave them, so a next of 0 marks an inner page; the "page 1 not a leaf"
      // damage uses just that.
      PutI32(page + 6, i == 0 ? -1 : level[i - 1].first);
      PutI32(page + 10, i + 1 == level.size() ? -1 : level[i + 1].first);
    }
    // Each pass divides the number of pages by fanout, rounding up: 12 leaves with fanout 4 give 3
    // inner pages, then 1 root. With a fanout of 1 the level would never shrink and the loop would
    // not end.
    while (level.size() > 1) {
      std::vector<std::pair<int32_t, std::vector<uint8_t>>> up;
      for (size_t i = 0; i < level.size(); i += static_cast<size_t>(fanout)) {
        int32_t p = newPage();
        size_t n = std::min(level.size() - i, static_cast<size_t>(fanout));
        uint8_t* page = &file[static_cast<size_t>(p) * kPageSize];
        // The first child goes into the leftmost link and needs no separator, so n children make n
        // - 1 entries. A group of one child gives a page with count 0: with fanout 2, a level of 5
        // pages gets a third parent like that.
        PutI16(page, static_cast<int16_t>(n - 1));
        PutI32(page + 2, level[i].first);
        for (size_t j = 1; j < n; ++j) {
          uint8_t* e = page + kPageHeadSize + (j - 1) * shape.entrySize;
          SetEntryChild(e, level[i + j].first);
          // Separators carry RecNo -1, since they name no record; the checker reports another
          // value as kInnerEntry.
          SetEntryRecNo(e, -1);
          std::copy(level[i + j].second.begin(), level[i + j].second.end(), EntryKey(e));
        }
        // The smallest key under the leftmost child is not stored in this page, but the parent
        // needs it as the separator for this page, so it is carried up.
        up.push_back({p, level[i].second});
      }
      level = std::move(up);
    }
    // One page is left at this point, or none if there were no records, in which case root 0
    // stands for the empty tree. A single leaf is its own root.
    PutI32(&file[kHeaderRootOffset], level.empty() ? 0 : level[0].first);
    // DeletedCount is kept in I1ZANTP.INX alone, so the other index leaves the field at zero.
    if (index == 0) PutI32(&file[kHeaderDeletedOffset], deleted);
  }

  platform::MemFileSystem& fs_;
};

// 60 records; every seventh deleted; a few equal last names so duplicates span leaves.
std::vector<DataRecord> SampleRecords() {
  std::vector<DataRecord> out;
  for (int i = 0; i < 60; ++i) {
    // 37 and 60 share no factor, so the numbers do not repeat and each "Last" name is unique. The
    // six "Smith" keys sort after the 54 others: record 3's ends leaf 11 and the other five fill
    // leaf 12.
    std::string last = i % 10 == 3 ? "Smith" : "Last" + std::to_string(100 + (i * 37) % 60);
    std::string first = "First" + std::to_string(100 + (i * 11) % 60);
    out.push_back(MakeRecord({first, last, "1 Road", "Town"}, i % 7 == 6 ? 1 : 0));
  }
  return out;
}

// A live and a deleted record of the sample.
constexpr RecNo kLive = 0;
// 6 is the first number with i % 7 == 6, so this record has its deleted flag set.
constexpr RecNo kDeleted = 6;

// The members are public because the damage functions in kDamages are no members of the fixture,
// yet call FindEntry and reach fs_.
class HandBuiltBookTest : public ::testing::Test {
 public:
  // Index "last": 12 leaves of 5 entries (pages 1..12), inner pages 13..15, root 16.
  HandBuiltBookTest() : book_(fs_, SampleRecords(), 5, 4) {}
  CheckReport Check() { return CheckStoreFiles(fs_, kFolder); }
  // The leaf page and slot of recNo's entry in an index.
  std::pair<int32_t, int> FindEntry(int index, RecNo r) {
    // Scans the leaves by page number instead of descending the tree, which works because the
    // leaves are pages 1 to leaves[index]. It finds live and deleted entries alike.
    for (int32_t p = 1; p <= book_.leaves[index]; ++p)
      for (int s = 0; s < GetI16(book_.Page(index, p)); ++s)
        if (EntryRecNo(book_.EntryAt(index, p, s)) == r) return {p, s};
    // Callers use the result as a page and slot without testing it, so they must ask for a record
    // that has an entry.
    return {-1, -1};
  }

  // Has to be declared before book_: members are constructed in this order, and book_ writes its
  // files into fs_.
  platform::MemFileSystem fs_;
  HandBuiltBook book_;
};

// Guards the other tests: if an undamaged book gave findings, a damage test could pass for the
// wrong reason. The expected numbers follow from the layout: 60 entries at 5 per leaf make 12
// leaves, and two inner levels above them make depth 3.
TEST_F(HandBuiltBookTest, CleanFilesPass) {
  CheckReport report = Check();
  for (const CheckFinding& f : report.findings) ADD_FAILURE() << CheckReport::Describe(f);
  EXPECT_TRUE(report.ok());
  EXPECT_EQ(report.records, 60);
  EXPECT_EQ(report.deletedRecords, 8);
  EXPECT_EQ(report.indexes[0].leaves, 12);
  EXPECT_EQ(report.indexes[0].depth, 3);
  EXPECT_EQ(report.indexes[0].root, 16);
  EXPECT_EQ(report.indexes[0].liveEntries, 52);
  EXPECT_EQ(report.indexes[0].deletedEntries, 8);
  EXPECT_NE(report.Summary().find("No problems found."), std::string::npos);
}

// One row of kDamages. The kind, the place and the wording must all be met by the same finding.
struct Damage {
  const char* what;
  std::function<void(HandBuiltBookTest&, HandBuiltBook&)> apply;
  CheckProblem expected;
  const char* where;  // the start of the expected finding's description
  const char* says = "";  // a part of its description
};

// Each row runs as a test of its own with a newly built book, so damages do not add up from row to
// row.
class DamageTest : public HandBuiltBookTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamageTest, IsReportedWithItsPlace) {
  GetParam().apply(*this, book_);
  CheckReport report = Check();
  EXPECT_FALSE(report.ok());
  // One damage often causes several findings; a skipped leaf, for instance, also leaves a prev
  // that disagrees. The test asks that the expected one is among them and accepts the rest. A
  // place ending in "page" takes any page number.
  bool found = false;
  for (const CheckFinding& f : report.findings)
    if (f.problem == GetParam().expected && CheckReport::Describe(f).rfind(GetParam().where, 0) == 0 &&
        CheckReport::Describe(f).find(GetParam().says) != std::string::npos)
      found = true;
  std::string all;
  for (const CheckFinding& f : report.findings) all += CheckReport::Describe(f) + "\n";
  EXPECT_TRUE(found) << "expected a finding at \"" << GetParam().where << "\" saying \"" << GetParam().says
                     << "\"; got:\n" << all;
}

// Page numbers of the "last" index in the sample: leaves 1..12, inner 13 (leaves 1..4),
// 14 (5..8), 15 (9..12), root 16 over 13..15.
const Damage kDamages[] = {
    {"record flag 7", [](auto&, HandBuiltBook& b) { b.Data()[3 * kRecordSize + kDeletedFlagOffset] = 7; },
     CheckProblem::kRecordFlag, "ZANTP.DTA record 3"},
    {"field 3 without NUL",
     [](auto&, HandBuiltBook& b) { std::fill_n(&b.Data()[2 * kRecordSize + 41], 50, 'A'); },
     CheckProblem::kFieldUnterminated, "ZANTP.DTA record 2"},
    {"index length not whole pages", [](auto&, HandBuiltBook& b) { b.Index(0).resize(b.Index(0).size() + 100); },
     CheckProblem::kIndexLength, "I1ZANTP.INX"},
    {"index without header page", [](auto&, HandBuiltBook& b) { b.Index(1).resize(500); },
     CheckProblem::kIndexLength, "I2ZANTP.INX"},
    {"index file missing", [](auto& t, HandBuiltBook&) { t.fs_.Remove(HandBuiltBook::Path("I2ZANTP.INX")); },
     CheckProblem::kFileUnreadable, "I2ZANTP.INX"},
    {"root beyond the file", [](auto&, HandBuiltBook& b) { PutI32(b.Page(0, 0) + kHeaderRootOffset, 999); },
     CheckProblem::kRootOutOfRange, "I1ZANTP.INX page 0"},
    {"DeletedCount off by one", [](auto&, HandBuiltBook& b) { PutI32(b.Page(0, 0) + kHeaderDeletedOffset, 9); },
     CheckProblem::kDeletedCountMismatch, "I1ZANTP.INX page 0"},
    {"leaf count above maxKeys", [](auto&, HandBuiltBook& b) { PutI16(b.Page(0, 5), 28); },
     CheckProblem::kCountOutOfRange, "I1ZANTP.INX page 5"},
    {"negative count", [](auto&, HandBuiltBook& b) { PutI16(b.Page(0, 14), -3); },
     CheckProblem::kCountOutOfRange, "I1ZANTP.INX page 14"},
    {"leaf prev outside the file", [](auto&, HandBuiltBook& b) { PutI32(b.Page(0, 3) + 6, 500); },
     CheckProblem::kLeafLink, "I1ZANTP.INX page 3"},
    {"leaf with a leftmost child", [](auto&, HandBuiltBook& b) { PutI32(b.Page(0, 4) + 2, 2); },
     CheckProblem::kLeafLink, "I1ZANTP.INX page 4"},
    {"leaf entry with a child", [](auto&, HandBuiltBook& b) { SetEntryChild(b.EntryAt(0, 4, 2), 3); },
     CheckProblem::kLeafLink, "I1ZANTP.INX page 4 slot 2"},
    {"inner child outside the file", [](auto&, HandBuiltBook& b) { SetEntryChild(b.EntryAt(0, 14, 1), 70); },
     CheckProblem::kInnerLink, "I1ZANTP.INX page 14 slot 1"},
    {"inner page with prev", [](auto&, HandBuiltBook& b) { PutI32(b.Page(0, 15) + 6, 3); },
     CheckProblem::kInnerLink, "I1ZANTP.INX page 15"},
    {"separator with a RecNo", [](auto&, HandBuiltBook& b) { SetEntryRecNo(b.EntryAt(0, 13, 0), 5); },
     CheckProblem::kInnerEntry, "I1ZANTP.INX page 13 slot 0"},
    {"leaf entry flag 2", [](auto&, HandBuiltBook& b) { SetEntryDeleted(b.EntryAt(0, 7, 1), 2); },
     CheckProblem::kEntryFlag, "I1ZANTP.INX page 7 slot 1"},
    {"child pointing back at the root", [](auto&, HandBuiltBook& b) { SetEntryChild(b.EntryAt(0, 15, 0), 16); },
     CheckProblem::kPageReachedTwice, "I1ZANTP.INX page 16"},
    {"two parents share a child", [](auto&, HandBuiltBook& b) { SetEntryChild(b.EntryAt(0, 14, 0), 2); },
     CheckProblem::kPageReachedTwice, "I1ZANTP.INX page 2"},
    {"root's child a leaf", [](auto&, HandBuiltBook& b) { PutI32(b.Page(0, 16) + 2, 1); },
     CheckProblem::kUnevenDepth, "I1ZANTP.INX page"},
    {"an extra page nobody links",
     [](auto&, HandBuiltBook& b) {
       // The page is copied out first, because inserting a vector's own range into itself is not
       // allowed and growth would invalidate the pointers. The book ends at page 16, so the copy
       // becomes page 17.
       std::vector<uint8_t> copy(b.Page(0, 5), b.Page(0, 5) + kPageSize);
       b.Index(0).insert(b.Index(0).end(), copy.begin(), copy.end());
     },
     CheckProblem::kUnreachablePage, "I1ZANTP.INX page 17"},
    {"separators out of order",
     [](auto&, HandBuiltBook& b) {
       // Swaps only the 27 key bytes and leaves the children in place. The separators Last106,
       // Last112, Last117 become Last117, Last112, Last106.
       std::swap_ranges(EntryKey(b.EntryAt(0, 13, 0)), EntryKey(b.EntryAt(0, 13, 0)) + 27,
                        EntryKey(b.EntryAt(0, 13, 2)));
     },
     CheckProblem::kSeparatorOrder, "I1ZANTP.INX page 13 slot"},
    {"separator above the keys beneath it",
     [](auto&, HandBuiltBook& b) { std::memcpy(EntryKey(b.EntryAt(0, 16, 0)), "Z", 2); },
     CheckProblem::kKeyOutsideSeparators, "I1ZANTP.INX page"},
    {"page 1 not a leaf", [](auto&, HandBuiltBook& b) { PutI32(b.Page(0, 1) + 10, 0); },
     CheckProblem::kChainStart, "I1ZANTP.INX page 1"},
    {"first leaf with a prev", [](auto&, HandBuiltBook& b) { PutI32(b.Page(1, 1) + 6, 2); },
     CheckProblem::kChainStart, "I2ZANTP.INX page 1"},
    {"next skipping a leaf", [](auto&, HandBuiltBook& b) { PutI32(b.Page(0, 2) + 10, 4); },
     CheckProblem::kLeafNotInChain, "I1ZANTP.INX page 3"},
    {"prev disagreeing with next", [](auto&, HandBuiltBook& b) { PutI32(b.Page(0, 9) + 6, 7); },
     CheckProblem::kChainLink, "I1ZANTP.INX page 9"},
    {"next to an inner page", [](auto&, HandBuiltBook& b) { PutI32(b.Page(0, 6) + 10, 14); },
     CheckProblem::kChainLink, "I1ZANTP.INX page 6"},
    {"chain looping back to page 1", [](auto&, HandBuiltBook& b) { PutI32(b.Page(0, 12) + 10, 1); },
     CheckProblem::kChainCycle, "I1ZANTP.INX page 12"},
    {"two leaves swapped in the chain",
     [](auto&, HandBuiltBook& b) {
       // 1 -> 3 -> 2 -> 4: every link agrees, only the order differs from the tree's.
       PutI32(b.Page(0, 1) + 10, 3);
       // Each changed next is matched by the prev of the page it leads to. A next changed alone
       // would show up as kChainLink as well.
       PutI32(b.Page(0, 3) + 6, 1);
       PutI32(b.Page(0, 3) + 10, 2);
       PutI32(b.Page(0, 2) + 6, 3);
       PutI32(b.Page(0, 2) + 10, 4);
       PutI32(b.Page(0, 4) + 6, 2);
     },
     CheckProblem::kChainOrder, "I1ZANTP.INX"},
    {"key out of order in a leaf",
     [](auto&, HandBuiltBook& b) {
       // Moves whole entries of 37 bytes, so each key stays with its RecNo and still matches its
       // record; only the order within the leaf is wrong.
       std::swap_ranges(b.EntryAt(0, 8, 0), b.EntryAt(0, 8, 0) + 37, b.EntryAt(0, 8, 4));
     },
     CheckProblem::kKeyOrder, "I1ZANTP.INX page 8 slot"},
    {"live entry for a deleted record",
     [](auto& t, HandBuiltBook& b) {
       // The entry is looked up by record, so the row does not depend on where sorting put it.
       auto [p, s] = t.FindEntry(0, kDeleted);
       SetEntryDeleted(b.EntryAt(0, p, s), 0);
     },
     CheckProblem::kLiveEntryForDeleted, "I1ZANTP.INX page"},
    {"record's key changed in the data file",
     [](auto&, HandBuiltBook& b) { b.Data()[kLive * kRecordSize + 14] ^= 0x20; },
     CheckProblem::kKeyMismatch, "I1ZANTP.INX page"},
    {"byte after the NUL of the key differs",
     [](auto&, HandBuiltBook& b) { b.Data()[kLive * kRecordSize + 12] = 'x'; },
     CheckProblem::kKeyMismatch, "I2ZANTP.INX page", "byte 12 of the key is 0x00 in the entry and 0x78 in the record"},
    {"live record's entry flagged deleted",
     [](auto& t, HandBuiltBook& b) {
       // The record itself stays live in the data file. Its only entry in this index no longer
       // counts, so the finding names the record and not a page.
       auto [p, s] = t.FindEntry(1, kLive);
       SetEntryDeleted(b.EntryAt(1, p, s), 1);
     },
     CheckProblem::kMissingEntry, "I2ZANTP.INX record 0"},
    {"two entries for one record",
     [](auto& t, HandBuiltBook& b) {
       // Records 3 and 23 are both "Smith": point 23's entry at 3.
       auto [p, s] = t.FindEntry(0, 23);
       // With equal keys the moved entry still matches its record, so no key mismatch arises.
       // Record 3 now has two live entries, and record 23 has none.
       SetEntryRecNo(b.EntryAt(0, p, s), 3);
     },
     CheckProblem::kDuplicateEntry, "I1ZANTP.INX record 3"},
    {"live entry beyond the data file",
     [](auto&, HandBuiltBook& b) { b.Data().resize(59 * kRecordSize); },
     CheckProblem::kEntryRecNo, "I1ZANTP.INX page"},
    {"deleted entry beyond the data file",
     [](auto& t, HandBuiltBook& b) {
       auto [p, s] = t.FindEntry(1, kDeleted);
       // The entry keeps its deleted flag, which shows that the range of RecNo is checked for
       // deleted entries too: 5000 is far beyond the 60 records.
       SetEntryRecNo(b.EntryAt(1, p, s), 5000);
     },
     CheckProblem::kEntryRecNo, "I2ZANTP.INX page", "deleted entry for record 5000"},
    {"negative RecNo", [](auto&, HandBuiltBook& b) { SetEntryRecNo(b.EntryAt(1, 2, 0), -5); },
     CheckProblem::kEntryRecNo, "I2ZANTP.INX page 2 slot 0"},
};

INSTANTIATE_TEST_SUITE_P(EachKind, DamageTest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                           // GoogleTest wants names of letters, digits and underscores, unique
                           // within the suite. "root's child a leaf" becomes
                           // "root_s_child_a_leaf", so two descriptions must differ in more than
                           // punctuation.
                           std::string name = info.param.what;
                           for (char& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST(CheckStoreFiles, ReportsEveryFindingAndGoesOn) {
  platform::MemFileSystem fs;
  HandBuiltBook book(fs, SampleRecords(), 5, 4);
  // One damage in each of the three files: a record flag, a page count in the first-name index,
  // and a loop in the leaf chain of the last-name index. An early finding must not hide the later
  // ones.
  book.Data()[1 * kRecordSize + kDeletedFlagOffset] = 9;
  PutI16(book.Page(1, 3), 99);
  PutI32(book.Page(0, 12) + 10, 1);
  CheckReport report = CheckStoreFiles(fs, kFolder);
  EXPECT_TRUE(report.Has(CheckProblem::kRecordFlag));
  EXPECT_TRUE(report.Has(CheckProblem::kCountOutOfRange));
  EXPECT_TRUE(report.Has(CheckProblem::kChainCycle));
  EXPECT_NE(report.Summary().find("problems found."), std::string::npos);

  // Where the files cannot be mapped they are read, with the same findings.
  platform::FaultFileSystem unmappable(fs);
  unmappable.FailMaps(true);
  CheckReport read = CheckStoreFiles(unmappable, kFolder);
  // Shows that the second run really took the reading path; otherwise the comparison below would
  // set mapped against mapped.
  EXPECT_GT(unmappable.reads(), 0);
  // Fatal, because the loop indexes both lists with the same i.
  ASSERT_EQ(read.findings.size(), report.findings.size());
  for (size_t i = 0; i < read.findings.size(); ++i)
    EXPECT_EQ(CheckReport::Describe(read.findings[i]), CheckReport::Describe(report.findings[i]));
  EXPECT_EQ(read.Summary(), report.Summary());
}

TEST(CheckStoreFiles, AcceptsAnEmptyBookAndAPartialRecordTail) {
  platform::MemFileSystem fs;
  // Without records each index is just its header page with root 0, which the checker must accept
  // as a valid empty tree.
  HandBuiltBook book(fs, {}, 5, 4);
  EXPECT_TRUE(CheckStoreFiles(fs, kFolder).ok());
  // 100 bytes are less than one record, so they count as tail bytes and not as a finding.
  book.Data().resize(100);  // a torn append: the store counts no record
  CheckReport report = CheckStoreFiles(fs, kFolder);
  EXPECT_TRUE(report.ok());
  EXPECT_EQ(report.tailBytes, 100);
}

TEST(CheckStoreFiles, EmptyTreeWithLiveRecordsMissesTheirEntries) {
  platform::MemFileSystem fs;
  HandBuiltBook book(fs, SampleRecords(), 5, 4);
  book.Index(1).resize(kPageSize);
  // Cleared along with the tree pages; a root left pointing at one of them would be reported as
  // out of range instead of read as an empty tree.
  PutI32(book.Page(1, 0) + kHeaderRootOffset, 0);
  CheckReport report = CheckStoreFiles(fs, kFolder);
  long missing = std::count_if(report.findings.begin(), report.findings.end(),
                               [](const CheckFinding& f) { return f.problem == CheckProblem::kMissingEntry; });
  // Only live records need an entry, so the 8 deleted ones of the 60 are not missed.
  EXPECT_EQ(missing, 52);
}

// Hostile bytes: random damage to random pages must never crash or hang the checker.
TEST(CheckStoreFiles, SurvivesRandomlyDamagedPages) {
  // A fixed seed gives the same damage on every run, so a failing round can be repeated.
  std::mt19937 rng(20261222);
  for (int round = 0; round < 300; ++round) {
    platform::MemFileSystem fs;
    // Leaves hold 3 to 7 entries and inner pages 2 to 4 children. Since 5 and 3 share no factor,
    // all 15 combinations come up, from 20 leaves under a fanout of 2 to 9 leaves under a fanout
    // of 4.
    HandBuiltBook book(fs, SampleRecords(), 3 + round % 5, 2 + round % 3);
    int hits = 1 + static_cast<int>(rng() % 40);
    for (int h = 0; h < hits; ++h) {
      std::vector<uint8_t>& file = (rng() % 4 == 0) ? book.Data() : book.Index(static_cast<int>(rng() % 2));
      // Taking the remainder by a size of 0 would be undefined.
      if (file.empty()) continue;
      size_t at = rng() % file.size();
      // Small numbers make links that point into the file, which is where walks can loop.
      file[at] = rng() % 2 ? static_cast<uint8_t>(rng() % 20) : static_cast<uint8_t>(rng());
    }
    // Comes after the byte damage because it may leave the file empty. The + 1 lets the new length
    // be anything from 0 to the full size and keeps the divisor above 0.
    if (round % 10 == 0) book.Index(0).resize(rng() % (book.Index(0).size() + 1));
    // Nothing is asserted about the findings, as a random byte may even equal the old one. The
    // test passes by returning.
    CheckReport report = CheckStoreFiles(fs, kFolder);
    (void)report.Summary();
  }
}


// Files written by the store itself: many splits on both indexes, duplicates, deleted
// records and replaced keys.
class StoreWrittenBook : public ::testing::Test {
 protected:
  StoreWrittenBook() {
    Store s(fs_, kFolder, ui_);
    s.InitStore();
    s.OpenStore();
    for (int i = 0; i < 700; ++i) {
      // 251 is prime and does not divide 7919, so any 251 consecutive values of i give 251
      // different k. Over 700 records each k occurs two or three times.
      int k = (i * 7919) % 251;  // repeats: duplicate keys spread over the file
      s.WorkRecord = MakeRecord({"F" + std::to_string(k % 97), "Name" + std::to_string(k)});
      // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
      // used in a constructor.
      EXPECT_EQ(s.AppendRecord(), 0);
      // Both branches act on the record just appended. The else keeps a record from being deleted
      // and renamed at once: i = 49 meets both conditions and is only deleted. That makes 78
      // deleted and 57 renamed records.
      if (i % 9 == 4) {
        EXPECT_EQ(s.DeleteRecord(), 0);
        ++deleted_;
      } else if (i % 11 == 5) {
        // Field 2 is the last name, so the update changes the key of index 0 and leaves that of
        // index 1 alone.
        s.WorkRecord.SetField(2, ("Renamed" + std::to_string(i)).c_str());
        EXPECT_EQ(s.UpdateRecord(), 0);
        ++renamed_;
      }
    }
    // Closed here because the checker reads the files directly and would not see pages still held
    // in the store's cache.
    s.CloseStore();
  }
  CheckReport Check() { return CheckStoreFiles(fs_, kFolder); }
  std::vector<uint8_t>& Index(int i) { return fs_.Bytes(std::string(kFolder) + "/" + kIndexFiles[i]); }

  platform::MemFileSystem fs_;
  NullStoreUi ui_;
  int deleted_ = 0, renamed_ = 0;
};

TEST_F(StoreWrittenBook, PassesAfterAppendsDeletesUpdatesAndPack) {
  CheckReport report = Check();
  for (const CheckFinding& f : report.findings) ADD_FAILURE() << CheckReport::Describe(f);
  EXPECT_EQ(report.records, 700);
  EXPECT_EQ(report.deletedRecords, deleted_);
  EXPECT_GE(report.indexes[0].depth, 2);
  EXPECT_GE(report.indexes[1].depth, 2);
  EXPECT_EQ(report.indexes[0].liveEntries, 700 - deleted_);
  // 78 + 57 = 135: a deleted record leaves one flagged entry, and so does the old name of a
  // renamed one.
  EXPECT_EQ(report.indexes[0].deletedEntries, deleted_ + renamed_);  // a renamed record's old entry stays
  EXPECT_EQ(report.indexes[1].deletedEntries, deleted_);             // first names did not change

  {
    // The inner block ends this store's life before the files are checked again.
    Store s(fs_, kFolder, ui_);
    s.InitStore();
    ASSERT_EQ(s.OpenStore(), 0);
    ASSERT_EQ(s.PackStore(), 0);
    s.CloseStore();
  }
  report = Check();
  for (const CheckFinding& f : report.findings) ADD_FAILURE() << CheckReport::Describe(f);
  EXPECT_EQ(report.records, 700 - deleted_);
  // Packing drops the flagged entries of renamed records along with those of deleted ones.
  EXPECT_EQ(report.indexes[0].deletedEntries, 0);
}

TEST_F(StoreWrittenBook, ReportsDamageToItsPages) {
  // A key byte in the first leaf: the entry no longer matches its record.
  Index(1)[kPageSize + kPageHeadSize + 10] ^= 0x01;
  // The first leaf of "last" linked to itself: the chain walk must stop.
  PutI32(&Index(0)[kPageSize + 10], 1);
  CheckReport report = Check();
  EXPECT_TRUE(report.Has(CheckProblem::kKeyMismatch));
  EXPECT_TRUE(report.Has(CheckProblem::kChainCycle));
  // The walk ends at page 1, which now leads to itself, so the other leaves that the root reaches
  // are not on the chain.
  EXPECT_TRUE(report.Has(CheckProblem::kLeafNotInChain));
}

}  // namespace
}  // namespace zantp::store
