// Insertion into the index trees, checked through the bytes of the index files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>

#include "store/index_test_helpers.h"

namespace zantp::store {
namespace {

using platform::MemFileSystem;
using testing::FileName;
using testing::InsertRawKey;
using testing::InsertText;
using testing::KeyBytes;
using testing::LeafEntry;
using testing::RecordingUi;
using testing::StartEmptyIndex;
using testing::WalkLeaves;

// A page of an index file as it lies on disk.
PageImage FilePage(const std::vector<uint8_t>& file, int32_t page) {
  PageImage img;
  // The file must reach past this page: the copy takes the length on trust, so the tests look at
  // the file size first.
  std::memcpy(img.bytes.data(), file.data() + page * kPageSize, kPageImageSize);
  return img;
}

// The string is built with an explicit length, so the NUL and the bytes after it stay in.
// std::string compares chars as unsigned bytes, which gives the same order as the memcmp order of
// the tree.
std::string EntryKeyText(const PageImage& img, int index, int slot) {
  const IndexShape& shape = kIndexShapes[index];
  return std::string(reinterpret_cast<const char*>(EntryKey(img.Entry(shape.entrySize, slot))),
                     static_cast<size_t>(shape.keyBytes));
}

// Padding to five digits makes text order equal number order: 9 gives K00009, which sorts before
// K00010. That holds up to 99999.
std::string NumberedKey(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "K%05d", n);
  return text;
}

class BTree : public ::testing::Test {
 protected:
  void SetUp() override {
    s.InitStore();
    StartEmptyIndex(s, 0);
    StartEmptyIndex(s, 1);
  }
  std::vector<uint8_t>& Bytes(int index) { return fs.Bytes("book/" + FileName(index)); }

  // Checks the tree below page: separators bound their subtrees, inner pages and leaves
  // have their marks, every leaf lies at the same depth. Returns the leaf depth.
  int CheckSubtree(int index, int32_t page, const std::string* low, const std::string* high, int depth) {
    // A null low or high means no bound on that side, as for the root. Each level reads into an
    // image of its own, since the recursion below reads further pages while this one is still in
    // use.
    const IndexShape& shape = kIndexShapes[index];
    PageImage img;
    EXPECT_EQ(s.ReadPage(index, page, img), kStatusOk);
    EXPECT_GE(img.Count(), 1);
    for (int i = 0; i < img.Count(); ++i) {
      std::string k = EntryKeyText(img, index, i);
      // Both bounds are inclusive: when a run of equal keys is split, the same key can stand on
      // both sides of its separator.
      if (low) {
        EXPECT_LE(*low, k) << "page " << page;
      }
      if (high) {
        EXPECT_LE(k, *high) << "page " << page;
      }
      if (i > 0) {
        EXPECT_LE(EntryKeyText(img, index, i - 1), k);
      }
    }
    if (img.IsLeaf()) return depth;
    EXPECT_EQ(img.Prev(), 0);
    int leafDepth = -1;
    // An inner page with n entries has n + 1 children, and i = -1 stands for the leftmost one.
    // With entries K1 and K2 the children cover low..K1, K1..K2 and K2..high, so only the outer
    // two inherit the caller's bounds.
    for (int i = -1; i < img.Count(); ++i) {
      std::string lo = i < 0 ? (low ? *low : "") : EntryKeyText(img, index, i);
      std::string hiKey = i + 1 < img.Count() ? EntryKeyText(img, index, i + 1) : "";
      const uint8_t* e = i < 0 ? nullptr : img.Entry(shape.entrySize, i);
      if (e) {
        EXPECT_EQ(EntryRecNo(e), -1);
      }
      int32_t child = e ? EntryChild(e) : img.Leftmost();
      EXPECT_GT(child, 0);
      // An unbounded left edge is handed on as null rather than as the empty string in lo. The
      // locals lo and hiKey stay alive until the call returns, so passing their addresses is
      // enough.
      int d = CheckSubtree(index, child, (i < 0 && !low) ? nullptr : &lo,
                           i + 1 < img.Count() ? &hiKey : high, depth + 1);
      // The first child sets the depth that its siblings must share. As every level does the same,
      // equal depths hold for the whole tree once the root's call returns.
      if (leafDepth < 0) leafDepth = d;
      EXPECT_EQ(d, leafDepth) << "leaves at different depths under page " << page;
    }
    return leafDepth;
  }

  // The store is built from fs and ui, so they must be declared before it: members are constructed
  // in this order and destroyed in reverse.
  MemFileSystem fs;
  RecordingUi ui;
  Store s{fs, "book", ui};
};

TEST_F(BTree, FirstKeyMakesPageOneALeafRoot) {
  for (int index : {0, 1}) {
    SCOPED_TRACE(index);
    IndexPosition pos = InsertText(s, index, "SMITH", 7);
    EXPECT_EQ(pos, (IndexPosition{0, 1}));
    EXPECT_EQ(s.Indexes[index].root, 1);
    EXPECT_EQ(s.Indexes[index].lastPage, 1);
    // The new pages count at once and reach the file at the flush.
    EXPECT_EQ(s.IndexPageCount(index), 2);
    EXPECT_LE(Bytes(index).size(), 1024u);  // at most the header page, by a flush before
    ASSERT_EQ(s.FlushPages(false), kStatusOk);
    ASSERT_EQ(Bytes(index).size(), 2048u);

    const std::vector<uint8_t>& file = Bytes(index);
    PageImage page1 = FilePage(file, 1);
    EXPECT_EQ(page1.Count(), 1);
    // InsertKey makes this page on its new-root path with oldRoot 0, which yields leftmost 0 and
    // -1 for both neighbours. A root above a split gets 0 for both links instead.
    EXPECT_EQ(page1.Leftmost(), 0);
    EXPECT_EQ(page1.Prev(), -1);
    EXPECT_EQ(page1.Next(), -1);
    const uint8_t* e = page1.Entry(kIndexShapes[index].entrySize, 0);
    EXPECT_EQ(EntryDeleted(e), 0);
    EXPECT_EQ(EntryChild(e), 0);
    EXPECT_EQ(EntryRecNo(e), 7);
    EXPECT_EQ(EntryKeyText(page1, index, 0), KeyBytes(index, "SMITH"));
    // Page 1 fills bytes 1024 to 2047 of the file. What its entries can occupy ends at usedBytes,
    // which depends on the index, and the rest must reach the file as zeros.
    for (size_t b = 1024 + kIndexShapes[index].usedBytes; b < 2048; ++b) ASSERT_EQ(file[b], 0) << "padding " << b;

    std::vector<uint8_t> header(file.begin(), file.begin() + 1024);
    // The root is a 32-bit number at offset 2 with its low byte first, so root 1 shows as a single
    // 1 in byte 2.
    std::vector<uint8_t> expected(1024, 0);
    expected[2] = 1;  // root 1; everything else of page 0 stays zero
    EXPECT_EQ(header, expected);
  }
}

// The page is full at keysBeforeSplit entries, and one more key splits it. For index 0 the 28
// entries part into 14 and 14; for index 1 the 43 entries part into 22 and 21.
struct FirstSplitCase {
  int index;
  int keysBeforeSplit;
  int left, right;
};

TEST_F(BTree, FirstLeafSplitLeavesSplitPointEntriesInPageOne) {
  for (FirstSplitCase c : {FirstSplitCase{0, 27, 14, 14}, FirstSplitCase{1, 42, 22, 21}}) {
    SCOPED_TRACE(c.index);
    std::vector<int> order(static_cast<size_t>(c.keysBeforeSplit + 1));
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    // The order is shuffled so that the key causing the split may land anywhere in the page, and
    // the fixed seed repeats it from run to run. The expected pages depend only on the set of
    // keys.
    std::shuffle(order.begin(), order.end(), std::mt19937(5));
    for (int i = 0; i < c.keysBeforeSplit; ++i) InsertText(s, c.index, NumberedKey(order[i]), order[i]);
    EXPECT_EQ(s.Indexes[c.index].root, 1);
    EXPECT_EQ(s.IndexPageCount(c.index), 2);

    // The held-back key splits page 1: the upper half goes to page 2 and the new root becomes page
    // 3. With the header that makes 4 pages, or 4096 bytes.
    InsertText(s, c.index, NumberedKey(order.back()), order.back());
    EXPECT_EQ(s.IndexPageCount(c.index), 4);
    ASSERT_EQ(s.FlushPages(false), kStatusOk);
    EXPECT_EQ(Bytes(c.index).size(), 4096u);
    const std::vector<uint8_t>& file = Bytes(c.index);
    EXPECT_EQ(FilePage(file, 0).Root(), 3);
    PageImage p1 = FilePage(file, 1), p2 = FilePage(file, 2), p3 = FilePage(file, 3);
    EXPECT_EQ(p1.Count(), c.left);
    EXPECT_EQ(p1.Prev(), -1);
    EXPECT_EQ(p1.Next(), 2);
    EXPECT_EQ(p2.Count(), c.right);
    EXPECT_EQ(p2.Prev(), 1);
    EXPECT_EQ(p2.Next(), -1);
    for (int i = 0; i < c.left; ++i) EXPECT_EQ(EntryKeyText(p1, c.index, i), KeyBytes(c.index, NumberedKey(i)));
    for (int i = 0; i < c.right; ++i)
      EXPECT_EQ(EntryKeyText(p2, c.index, i), KeyBytes(c.index, NumberedKey(c.left + i)));

    EXPECT_EQ(p3.Count(), 1);
    EXPECT_EQ(p3.Leftmost(), 1);
    EXPECT_EQ(p3.Prev(), 0);
    EXPECT_EQ(p3.Next(), 0);
    // A separator carries no record, hence RecNo -1 and a clear deleted flag. Its key is a copy:
    // the leaf in page 2 keeps the entry itself, as the last check of this loop shows.
    const uint8_t* sep = p3.Entry(kIndexShapes[c.index].entrySize, 0);
    EXPECT_EQ(EntryChild(sep), 2);
    EXPECT_EQ(EntryRecNo(sep), -1);
    EXPECT_EQ(EntryDeleted(sep), 0);
    EXPECT_EQ(EntryKeyText(p3, c.index, 0), EntryKeyText(p2, c.index, 0));
  }
}

// An inner split moves one entry up instead of copying it, so the two halves hold one fewer than
// the entries that were split: 28 = 14 + 1 + 13 for index 0, and 43 = 22 + 1 + 20 for index 1.
struct InnerSplitCase {
  int index;
  int left, right;  // entries of the old and the new inner page
};

TEST_F(BTree, InnerSplitKeepsSplitPointEntriesAndMovesOneUp) {
  for (InnerSplitCase c : {InnerSplitCase{0, 14, 13}, InnerSplitCase{1, 22, 20}}) {
    SCOPED_TRACE(c.index);
    // The first leaf split makes page 3 the root, and it stays the root until it is full and
    // splits itself, so a root above 3 marks the first inner split. The limit on n ends the loop
    // if that does not happen and keeps the keys within five digits.
    int n = 0;
    while (s.Indexes[c.index].root <= 3 && n < 100000) InsertText(s, c.index, NumberedKey(n), n), ++n;
    PageImage oldRoot, newInner, newRoot;
    // A split leaves the lower half under the old page number, so page 3 now holds the left part
    // of the former root.
    ASSERT_EQ(s.ReadPage(c.index, 3, oldRoot), kStatusOk);
    int32_t rootPage = s.Indexes[c.index].root;
    EXPECT_EQ(rootPage, s.Indexes[c.index].lastPage);  // the new root is the newest page
    ASSERT_EQ(s.ReadPage(c.index, rootPage, newRoot), kStatusOk);
    EXPECT_EQ(newRoot.Count(), 1);
    EXPECT_EQ(newRoot.Leftmost(), 3);
    const uint8_t* sep = newRoot.Entry(kIndexShapes[c.index].entrySize, 0);
    ASSERT_EQ(s.ReadPage(c.index, EntryChild(sep), newInner), kStatusOk);
    EXPECT_EQ(oldRoot.Count(), c.left);
    EXPECT_EQ(newInner.Count(), c.right);
    EXPECT_FALSE(newInner.IsLeaf());
    // The separator is entry SplitPoint of the old page, which keeps its bytes past count.
    EXPECT_EQ(EntryKeyText(newRoot, c.index, 0), EntryKeyText(oldRoot, c.index, c.left));
    // The entry that moved up takes its key to the new root, but its child has to stay on this
    // level. It becomes the leftmost child of the new page; otherwise that subtree would be lost.
    EXPECT_EQ(newInner.Leftmost(), EntryChild(oldRoot.Entry(kIndexShapes[c.index].entrySize, c.left)));
    CheckSubtree(c.index, rootPage, nullptr, nullptr, 0);
    std::vector<LeafEntry> leaves = WalkLeaves(s, c.index);
    ASSERT_EQ(static_cast<int>(leaves.size()), n);
    // Keys went in ascending with the record number equal to n, so walking the leaf chain must
    // give 0, 1, 2 and so on without a gap.
    for (int i = 0; i < n; ++i) EXPECT_EQ(leaves[i].recNo, i);
  }
}

struct DuplicateCase {
  std::vector<std::string> page;  // keys of the only leaf, in order
  int expectedSlot;               // where a new "B" goes
};

TEST_F(BTree, DuplicateGoesBeforeTheFirstEqualEntryTheSearchMeets) {
  // For A B B B C the search starts at slot 2, finds an equal key, sets high to 1 and low to 3 and
  // stops, so the new entry goes to high + 1 = 2. For B B it starts at slot 0 and ends with high =
  // -1, which gives slot 0.
  const std::vector<DuplicateCase> cases = {
      {{"A", "B", "C"}, 1},
      {{"A", "B", "B", "B", "C"}, 2},  // the search meets the middle B first
      {{"B", "B"}, 0},
      {{"A", "C"}, 1},
  };
  for (const DuplicateCase& c : cases) {
    StartEmptyIndex(s, 0);
    for (size_t i = 0; i < c.page.size(); ++i) InsertText(s, 0, c.page[i], static_cast<RecNo>(i));
    // Equal keys go in before the equal ones met, so write the leaf as the case says.
    PageImage leaf;
    ASSERT_EQ(s.ReadPage(0, 1, leaf), kStatusOk);
    for (size_t i = 0; i < c.page.size(); ++i) {
      uint8_t* e = leaf.Entry(37, static_cast<int>(i));
      SetEntryRecNo(e, static_cast<RecNo>(i));
      std::string k = KeyBytes(0, c.page[i]);
      std::memcpy(EntryKey(e), k.data(), k.size());
    }
    // ReadPage filled a copy, so the altered leaf must be written back before the next insert can
    // meet it.
    ASSERT_EQ(s.WritePage(0, 1, leaf), kStatusOk);

    IndexPosition pos = InsertText(s, 0, "B", 99);
    EXPECT_EQ(pos, (IndexPosition{static_cast<int16_t>(c.expectedSlot), 1}));
    std::vector<LeafEntry> leaves = WalkLeaves(s, 0);
    ASSERT_EQ(leaves.size(), c.page.size() + 1);
    // The key alone cannot tell the new B from the others; record number 99 can.
    EXPECT_EQ(leaves[static_cast<size_t>(c.expectedSlot)].recNo, 99);
  }
}

TEST_F(BTree, PageOneStaysTheFirstLeafWhateverTheInsertOrder) {
  // A split keeps the lower entries in the old page and puts the upper ones in a new page to its
  // right. So page 1 stays first even with descending keys, which go into it and split it over and
  // over.
  const std::vector<std::pair<const char*, std::function<int(int)>>> orders = {
      {"ascending", [](int i) { return i; }},
      {"descending", [](int i) { return 3000 - i; }},
      {"all equal", [](int) { return 7; }},
  };
  for (const auto& [name, keyOf] : orders) {
    SCOPED_TRACE(name);
    for (int index : {0, 1}) {
      StartEmptyIndex(s, index);
      for (int i = 0; i < 3000; ++i) InsertText(s, index, NumberedKey(keyOf(i)), i);
      std::vector<LeafEntry> leaves = WalkLeaves(s, index);  // starts at page 1, prev -1
      ASSERT_EQ(leaves.size(), 3000u);
      for (size_t i = 1; i < leaves.size(); ++i) ASSERT_LE(leaves[i - 1].key, leaves[i].key);
      CheckSubtree(index, s.Indexes[index].root, nullptr, nullptr, 0);
    }
  }
}

TEST_F(BTree, MarkEntryDeletedFlagsTheEntryInPlace) {
  std::vector<IndexPosition> positions;
  // The record number is taken before push_back adds the position, so BAKER gets 0, ADAMS 1 and
  // CLARK 2.
  for (const char* name : {"BAKER", "ADAMS", "CLARK"}) positions.push_back(InsertText(s, 0, name, static_cast<RecNo>(positions.size())));
  std::vector<LeafEntry> before = WalkLeaves(s, 0);
  // BAKER went in first at slot 0 and was moved to slot 1 by ADAMS.
  ASSERT_EQ(s.MarkEntryDeleted(0, IndexPosition{1, 1}), kStatusOk);
  std::vector<LeafEntry> after = WalkLeaves(s, 0);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].key, before[i].key);
    EXPECT_EQ(after[i].recNo, before[i].recNo);
    // Only BAKER, record 0, may carry the flag; the keys and record numbers around it must be as
    // before.
    EXPECT_EQ(after[i].deleted, after[i].recNo == 0 ? 1 : 0);
  }
  // A position that names no entry changes nothing.
  for (IndexPosition bad : {IndexPosition{3, 1}, IndexPosition{-1, 1}, IndexPosition{0, 9}}) {
    // With three entries in the leaf, slot 3 is just past the end and slot -1 before the start, so
    // the slot check refuses both. Page 9 does not exist, so reading it fails before any slot is
    // looked at.
    EXPECT_EQ(s.MarkEntryDeleted(0, bad), kStatusIoError);
    EXPECT_FALSE(s.LastError.empty());
  }
  EXPECT_EQ(WalkLeaves(s, 0), after);
}

TEST_F(BTree, NewEntryTakesTheRecordsDeletedFlag) {
  // InsertKey copies the flag from WorkRecord, so an entry for a record already marked deleted
  // starts out as deleted.
  InsertRawKey(s, 1, KeyBytes(1, "ANN"), 4, 1);
  std::vector<LeafEntry> leaves = WalkLeaves(s, 1);
  ASSERT_EQ(leaves.size(), 1u);
  EXPECT_EQ(leaves[0].deleted, 1);
}

// Many inserts and deletions against a plain sorted list of the same entries.
TEST_F(BTree, RandomInsertsAndDeletionsMatchASortedModel) {
  // One generator makes the keys and picks the entries to delete, so adding or removing a call to
  // rng changes everything after it.
  std::mt19937 rng(20240601);
  std::vector<std::vector<LeafEntry>> model(2);
  auto randomKey = [&](int index) {
    // With so few syllables, and one key in five made of a single one, equal keys and long common
    // beginnings turn up often.
    static const char* const kSyllables[] = {"MA", "RI", "SCH", "O", "LE", "ANN", "B", "ZE"};
    std::string text;
    int parts = 1 + static_cast<int>(rng() % 5);
    for (int i = 0; i < parts; ++i) text += kSyllables[rng() % 8];
    // The extra byte goes anywhere after the terminator. With a text of 4 bytes in a key of 20,
    // the NUL at byte 4 stays and the 'q' lands in bytes 5 to 19. The size test also keeps the
    // modulus above zero.
    std::string key = KeyBytes(index, text);
    // Bytes after the terminator take part in the order; sometimes leave one there.
    if (rng() % 4 == 0 && text.size() + 1 < key.size()) key[text.size() + 1 + rng() % (key.size() - text.size() - 1)] = 'q';
    return key;
  };
  // A failed ASSERT inside a lambda leaves only that lambda; the test body carries on with its
  // next step.
  auto check = [&](Store& st, int index, bool fromFile) {
    std::vector<LeafEntry> leaves = WalkLeaves(st, index, fromFile);
    for (size_t i = 1; i < leaves.size(); ++i) ASSERT_LE(leaves[i - 1].key, leaves[i].key);
    // Where an equal key lands depends on which entry the search meets first, so the model cannot
    // foretell the order among duplicates. The loop above has checked the key order; sorting both
    // sides by key and record then compares the contents.
    auto byKeyRec = [](const LeafEntry& a, const LeafEntry& b) {
      return a.key != b.key ? a.key < b.key : a.recNo < b.recNo;
    };
    std::vector<LeafEntry> expected = model[index];
    std::sort(expected.begin(), expected.end(), byKeyRec);
    std::sort(leaves.begin(), leaves.end(), byKeyRec);
    ASSERT_EQ(leaves, expected);
  };

  // The number runs on through both stores, so within one index a record number names exactly one
  // entry. The deletions below rely on this to find the model's entry.
  RecNo next = 0;
  auto insertSome = [&](int count) {
    for (int i = 0; i < count; ++i, ++next) {
      for (int index : {0, 1}) {
        std::string key = randomKey(index);
        IndexPosition pos = InsertRawKey(s, index, key, next);
        StoreStatus st;
        // The position must be tested before the next insert into this index, which may shift the
        // entry or split its page.
        const PageImage* img = s.PeekPage(index, pos.page, &st);
        ASSERT_NE(img, nullptr);
        ASSERT_EQ(EntryRecNo(img->Entry(kIndexShapes[index].entrySize, pos.slot)), next);
        model[index].push_back({key, next, 0, {}});
      }
      // This runs after inserts 500, 1000 and so on. Marking an entry moves nothing, so the
      // positions from one walk stay good for all 40 deletions. The same victim may be drawn
      // twice, which changes nothing.
      if (i % 500 == 499) {
        for (int index : {0, 1}) {
          std::vector<LeafEntry> leaves = WalkLeaves(s, index);
          for (int d = 0; d < 40; ++d) {
            const LeafEntry& victim = leaves[rng() % leaves.size()];
            ASSERT_EQ(s.MarkEntryDeleted(index, victim.position), kStatusOk);
            for (LeafEntry& m : model[index])
              if (m.recNo == victim.recNo) m.deleted = 1;
          }
        }
      }
    }
  };
  insertSome(4000);
  for (int index : {0, 1}) {
    check(s, index, false);
    CheckSubtree(index, s.Indexes[index].root, nullptr, nullptr, 0);
  }

  // After a flush the files alone hold the same trees; a second store carries on with them.
  ASSERT_EQ(s.FlushPages(true), kStatusOk);
  for (int index : {0, 1}) check(s, index, true);
  Store again(fs, "book", ui);
  again.InitStore();
  for (int index : {0, 1}) {
    ASSERT_EQ(again.OpenIndexFile(index), kStatusOk);
    PageImage header;
    ASSERT_EQ(again.ReadPageFile(index, 0, header), kStatusOk);
    // InsertKey relies on both values: with root 0 it would start a new tree, and lastPage decides
    // the number of the next new page, so too low a value would write over a page in use. A file
    // of 5 pages, header included, gives lastPage 4.
    again.Indexes[index].root = header.Root();
    again.Indexes[index].lastPage = again.IndexPageCount(index) - 1;
    EXPECT_EQ(header.Root(), s.Indexes[index].root);
    EXPECT_EQ(again.Indexes[index].lastPage, s.Indexes[index].lastPage);
  }
  for (int i = 0; i < 1500; ++i, ++next) {
    for (int index : {0, 1}) {
      std::string key = randomKey(index);
      InsertRawKey(again, index, key, next);
      model[index].push_back({key, next, 0, {}});
    }
  }
  ASSERT_EQ(again.FlushPages(false), kStatusOk);
  for (int index : {0, 1}) check(again, index, true);
}

// A damaged index file read by a fresh store: every operation that meets the damage
// answers kStatusIoError and says where, and nothing is read or written outside a buffer.
struct DamageCase {
  const char* name;
  std::function<void(std::vector<uint8_t>& file, int32_t root)> damage;
};

void PutAt(std::vector<uint8_t>& file, size_t offset, int32_t v) { PutI32(file.data() + offset, v); }

TEST(DamagedIndex, InsertAndReadAnswerIoErrorWithoutCrashing) {
  // The offsets follow the page layout: count at 0, leftmost child at 2, prev at 6, next at 10,
  // first entry at 14 with its child 2 bytes in. Page 0 keeps the root at offset 2.
  const std::vector<DamageCase> cases = {
      {"count above maxKeys", [](auto& f, int32_t root) { PutI16(f.data() + root * 1024, 300); }},
      {"negative count", [](auto& f, int32_t root) { PutI16(f.data() + root * 1024, -2); }},
      {"leftmost child outside the file", [](auto& f, int32_t root) { PutAt(f, root * 1024 + 2, 9999); }},
      {"entry child outside the file", [](auto& f, int32_t root) { PutAt(f, root * 1024 + 14 + 2, -5); }},
      {"next leaf outside the file", [](auto& f, int32_t) { PutAt(f, 1024 + 10, 4000); }},
      {"prev leaf outside the file", [](auto& f, int32_t) { PutAt(f, 1024 + 6, -7); }},
      {"root whose leftmost child is itself", [](auto& f, int32_t root) { PutAt(f, root * 1024 + 2, root); }},
      {"root outside the file", [](auto& f, int32_t) { PutAt(f, 2, 777); }},
      {"file cut inside the root page", [](auto& f, int32_t root) { f.resize(static_cast<size_t>(root) * 1024 + 500); }},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemFileSystem fs;
    RecordingUi ui;
    {
      Store s(fs, "book", ui);
      s.InitStore();
      StartEmptyIndex(s, 0);
      for (int i = 0; i < 200; ++i) InsertText(s, 0, NumberedKey(i + 100), i);
      ASSERT_EQ(s.FlushPages(true), kStatusOk);
    }
    // This is a reference to the bytes the file system holds, so the damage is in the file itself.
    // The store that wrote them is gone by now, and the next one starts with no pages of its own.
    std::vector<uint8_t>& file = fs.Bytes("book/I1ZANTP.INX");
    int32_t root = GetI32(file.data() + 2);
    // The root must be an inner page for the child cases to mean anything, and must differ from
    // page 1, the leaf that other cases damage.
    ASSERT_GT(root, 1);
    c.damage(file, root);

    Store s(fs, "book", ui);
    s.InitStore();
    // Set to 1 beforehand, so that the check after the failed insert can see it drop to 0.
    s.IndexesValid = 1;
    ASSERT_EQ(s.OpenIndexFile(0), kStatusOk);
    s.Indexes[0].root = GetI32(file.data() + 2);
    s.Indexes[0].lastPage = 200 / 14 + 2;  // as before the damage
    s.WorkRecord.SetField(2, "A");  // below every key: the descent follows leftmost children
    IndexPosition pos{5, 5};
    // This descent does not follow the first entry's child or the links of page 1, which has room
    // for the key. In those cases the error must come from fetching the page. A root that is its
    // own child is stopped by the depth count in InsertInSubtree at the latest.
    EXPECT_EQ(s.InsertKey(0, 500, pos), kStatusIoError);
    EXPECT_NE(s.LastError.find("I1ZANTP.INX"), std::string::npos) << s.LastError;
    EXPECT_EQ(s.IndexesValid, 0);
    // Reading all pages gives kStatusIoError for the damaged one and never more than the file holds.
    StoreStatus st;
    EXPECT_EQ(s.PeekPage(0, 9999, &st), nullptr);
    EXPECT_EQ(st, kStatusIoError);
    PageImage img;
    EXPECT_EQ(s.ReadPage(0, -1, img), kStatusIoError);
  }
}

}  // namespace
}  // namespace zantp::store
