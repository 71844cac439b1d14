// The store checker: maps the three files (or reads them whole where they cannot be mapped),
// walks each index's tree from the root and its leaf chain from page 1, then matches the leaf
// entries against the records.
#include "store/check.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "store/index_format.h"
#include "store/internal/journal.h"
#include "store/store.h"

namespace zantp::store {
namespace {

// Both tables go by index number, in step with kIndexShapes and with CheckReport::indexes.
const char* const kIndexFileNames[kIndexCount] = {"I1ZANTP.INX", "I2ZANTP.INX"};
const char* const kIndexNames[kIndexCount] = {"last", "first"};

// A key as readable text: the bytes before its NUL, others as \xHH.
std::string KeyText(const uint8_t* key, int bytes) {
  // The length limit ends the loop for a key without a NUL. Quotes and backslashes are escaped
  // too, so the closing quote cannot be mistaken: the bytes 4A 4F 22 come out as "JO\x22".
  std::string out = "\"";
  for (int i = 0; i < bytes && key[i] != 0; ++i) {
    uint8_t c = key[i];
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out + "\"";
}

std::string Hex(uint8_t c) {
  static const char kHex[] = "0123456789ABCDEF";
  return std::string("0x") + kHex[c >> 4] + kHex[c & 15];
}

// "key "A" but the record holds "B"", and where two keys of the same text differ: in the
// bytes after the text's NUL, which the texts do not show but the key order uses.
std::string KeyDifference(const uint8_t* entry, const uint8_t* record, int bytes) {
  // Suppose both keys read "ANN" but differ at bytes 5 and 9. Then first is 5 and count is 2, and
  // the message names byte 5 with both its values and adds "and 1 more byte".
  const std::string a = KeyText(entry, bytes), b = KeyText(record, bytes);
  std::string out = "key " + a + " but the record holds " + b;
  if (a != b) return out;
  int first = -1, count = 0;
  for (int i = 0; i < bytes; ++i)
    if (entry[i] != record[i]) {
      if (first < 0) first = i;
      ++count;
    }
  if (first < 0) return out;
  out += " (the same text; they differ after its end: byte " + std::to_string(first) + " of the key is " +
         Hex(entry[first]) + " in the entry and " + Hex(record[first]) + " in the record";
  if (count > 1) out += ", and " + std::to_string(count - 1) + (count == 2 ? " more byte" : " more bytes");
  return out + ")";
}

// memcmp orders bytes as unsigned values, the same order in which insertion places keys; a signed
// comparison would report sound trees as out of order.
int CompareKeys(const uint8_t* a, const uint8_t* b, int bytes) { return std::memcmp(a, b, static_cast<size_t>(bytes)); }

// The bytes of a whole file, mapped where the file system can, else read into memory.
struct FileView {
  // The pointer leads into mapping or copy, whichever was filled. DataView and IndexChecker keep
  // pointers and references to these bytes, so the FileView must outlive them.
  const uint8_t* data = nullptr;
  size_t size = 0;
  std::unique_ptr<platform::FileMapping> mapping;
  std::vector<uint8_t> copy;
};

// False (with the reason) when the file cannot be opened or read.
bool ViewFile(platform::FileSystem& fs, const std::string& path, FileView* view, std::string* why) {
  std::unique_ptr<platform::File> file;
  platform::Status s = fs.OpenReadOnly(path, &file);
  uint64_t length = 0;
  if (s.ok()) s = file->Length(&length);
  // A failed mapping is no error: its status is dropped and the file is read instead. An empty
  // file skips the mapping and ends as a view of size 0, which the callers must expect.
  if (s.ok() && length > 0 && file->Map(length, &view->mapping).ok()) {
    view->data = view->mapping->data();
    view->size = view->mapping->size();
    return true;
  }
  if (s.ok()) {
    view->copy.assign(static_cast<size_t>(length), 0);
    size_t got = 0;
    s = file->Read(0, view->copy.data(), view->copy.size(), &got);
    // The copy was filled with zeros up front, so after a short read the missing tail would be
    // checked as if it were file content.
    if (s.ok() && got != view->copy.size()) s = platform::Status::Error(5, "short read of " + path);
    view->data = view->copy.data();
    view->size = view->copy.size();
  }
  if (!s.ok()) *why = s.message().empty() ? "cannot be read" : s.message();
  return s.ok();
}

// The records of the data file, as the file holds them.
struct DataView {
  // These defaults describe a data file that could not be read. MatchEntries is then skipped,
  // while the index trees are still checked on their own.
  bool readable = false;
  int32_t records = 0;
  const uint8_t* bytes = nullptr;
  // The caller keeps r within 0..records - 1. The multiplication is done in size_t, since a large
  // record number times the record size can exceed 32 bits.
  const uint8_t* Record(RecNo r) const { return bytes + static_cast<size_t>(r) * kRecordSize; }
  bool Deleted(RecNo r) const { return GetI16(Record(r) + kDeletedFlagOffset) != 0; }
  const uint8_t* Key(int index, RecNo r) const {
    return Record(r) + static_cast<size_t>(kIndexShapes[index].keyOffset);
  }
};

void Add(CheckReport& report, CheckProblem problem, const std::string& file, int32_t page, int slot,
         RecNo recNo, std::string detail) {
  report.findings.push_back(CheckFinding{problem, file, page, slot, recNo, std::move(detail)});
}

DataView CheckDataFile(platform::FileSystem& fs, const std::string& folder, FileView& file, CheckReport& report) {
  DataView view;
  std::string why;
  if (!ViewFile(fs, BookFilePath(folder, kDataFileName), &file, &why)) {
    Add(report, CheckProblem::kFileUnreadable, kDataFileName, -1, -1, -1, why);
    return view;
  }
  view.readable = true;
  view.bytes = file.data;
  // Record numbers are 32-bit: records beyond them are not this program's.
  view.records = static_cast<int32_t>(std::min<size_t>(file.size / kRecordSize, INT32_MAX));
  report.records = view.records;
  report.tailBytes = static_cast<int32_t>(file.size % kRecordSize);
  for (RecNo r = 0; r < view.records; ++r) {
    const uint8_t* rec = view.Record(r);
    // The flag is taken as unsigned so that one test catches every odd value: a stored -1 becomes
    // 65535, which is above 1.
    uint16_t flag = static_cast<uint16_t>(GetI16(rec + kDeletedFlagOffset));
    if (flag != 0) ++report.deletedRecords;
    if (flag > 1)
      Add(report, CheckProblem::kRecordFlag, kDataFileName, -1, -1, r,
          "deleted flag " + std::to_string(flag) + " (neither 0 nor 1); taken as deleted");
    for (int f = 0; f < kFieldCount; ++f) {
      const FieldSlot& s = kFieldSlots[static_cast<size_t>(f)];
      // A slot is the field's width plus one byte for the NUL, so a field of width 20 is searched
      // over 21 bytes. A text that fills its width is still fine as long as that last byte is 0.
      if (std::memchr(rec + s.offset, 0, static_cast<size_t>(s.width) + 1) == nullptr)
        Add(report, CheckProblem::kFieldUnterminated, kDataFileName, -1, -1, r,
            "field " + std::to_string(f + 1) + " has no NUL inside its " + std::to_string(s.width + 1) +
                "-byte slot");
    }
  }
  report.liveRecords = view.records - report.deletedRecords;
  return view;
}

// Checks one index file in a single Run. WalkTree and WalkChain mark the pages they pass in
// treeSeen_ and chainSeen_ and list the leaves; the later steps compare those marks, so the order
// in Run matters. The state is not reset, hence one object for each file.
class IndexChecker {
 public:
  IndexChecker(int index, const FileView& bytes, const DataView& data, CheckReport& report)
      : index_(index),
        shape_(kIndexShapes[static_cast<size_t>(index)]),
        file_(kIndexFileNames[index]),
        bytes_(bytes),
        data_(data),
        report_(report),
        summary_(report.indexes[static_cast<size_t>(index)]) {}

  void Run() {
    if (bytes_.size < static_cast<size_t>(kPageSize)) {
      Add(report_, CheckProblem::kIndexLength, file_, -1, -1, -1,
          "file of " + std::to_string(bytes_.size) + " bytes has no header page");
      return;
    }
    // An odd length is reported, but the whole pages are still checked. A file of 5000 bytes gives
    // 4 pages, numbered 0 to 3, with 904 bytes left over, and the summary counts 3 pages without
    // the header.
    if (bytes_.size % kPageSize != 0)
      Add(report_, CheckProblem::kIndexLength, file_, -1, -1, -1,
          "length " + std::to_string(bytes_.size) + " is not a whole number of 1024-byte pages");
    pageCount_ = static_cast<int32_t>(std::min<size_t>(bytes_.size / kPageSize, INT32_MAX));
    summary_.pages = pageCount_ - 1;
    summary_.headerRead = true;
    summary_.root = GetI32(bytes_.data + kHeaderRootOffset);
    summary_.storedDeletedCount = GetI32(bytes_.data + kHeaderDeletedOffset);
    summary_.validFlag = GetI16(bytes_.data + kHeaderValidOffset);
    // The marks have a place for page 0 as well, so a page number indexes them directly.
    treeSeen_.assign(static_cast<size_t>(pageCount_), 0);
    chainSeen_.assign(static_cast<size_t>(pageCount_), 0);

    int32_t root = summary_.root;
    // Root 0 stands for an empty tree and is allowed. A negative root or one past the last page is
    // reported and not followed.
    bool rootUsable = root == 0 || InTree(root);
    if (!rootUsable)
      Add(report_, CheckProblem::kRootOutOfRange, file_, 0, -1, -1,
          "root " + std::to_string(root) + " outside pages 1.." + std::to_string(pageCount_ - 1));
    if (root > 0 && rootUsable) WalkTree(root);
    // The chain starts at page 1 whatever the root says, so it is walked even when the root is out
    // of range and its entries can still be matched. The page count guards against a file that has
    // only a header.
    if (root != 0 && pageCount_ > 1) WalkChain();
    CompareLeafSets(rootUsable);
    // With an unusable root the tree was not walked, and pages would be listed as unreachable only
    // for that reason. With root 0 any page after the header is listed, as an empty tree should
    // have none.
    if (rootUsable) ReportUnreachable();
    if (data_.readable) MatchEntries();
  }

 private:
  struct Frame {
    int32_t page;
    int32_t parent;  // 0 for the root
    int depth;
    // Both bounds point at separator keys inside the file's bytes, so a frame copies no key.
    const uint8_t* lo;  // keys here must be >= lo (nullptr: no bound)
    const uint8_t* hi;  // and <= hi
  };

  // Page 0 is the header, so a link to it is as wrong as one past the end.
  bool InTree(int32_t p) const { return p >= 1 && p < pageCount_; }
  const uint8_t* Page(int32_t p) const { return bytes_.data + static_cast<size_t>(p) * kPageSize; }
  int32_t Next(int32_t p) const { return GetI32(Page(p) + 10); }
  int32_t Prev(int32_t p) const { return GetI32(Page(p) + 6); }
  int32_t Leftmost(int32_t p) const { return GetI32(Page(p) + 2); }
  // The next link tells the two kinds apart: inner pages hold 0, leaves the next page or -1 at the
  // end of the chain. A leaf whose next was overwritten with 0 is therefore checked as an inner
  // page.
  bool IsLeaf(int32_t p) const { return Next(p) != 0; }
  const uint8_t* Entry(int32_t p, int s) const { return Page(p) + kPageHeadSize + s * shape_.entrySize; }
  const uint8_t* Key(int32_t p, int s) const { return EntryKey(Entry(p, s)); }
  // The entries to look at: the count, cut into 0..maxKeys.
  int Entries(int32_t p) const { return std::clamp<int>(GetI16(Page(p)), 0, shape_.maxKeys); }

  void Report(CheckProblem problem, int32_t page, int slot, std::string detail, RecNo recNo = -1) {
    Add(report_, problem, file_, page, slot, recNo, std::move(detail));
  }

  bool LinkOk(int32_t link) const { return link == -1 || InTree(link); }

  void CheckCount(int32_t p) {
    int16_t count = GetI16(Page(p));
    if (count < 0 || count > shape_.maxKeys)
      Report(CheckProblem::kCountOutOfRange, p, -1,
             "count " + std::to_string(count) + " outside 0.." + std::to_string(shape_.maxKeys));
  }

  // A key equal to a bound is accepted on either side, since a split may part a run of equal keys.
  void CheckBounds(int32_t p, int s, const Frame& f) {
    const uint8_t* key = Key(p, s);
    if (f.lo != nullptr && CompareKeys(key, f.lo, shape_.keyBytes) < 0)
      Report(CheckProblem::kKeyOutsideSeparators, p, s,
             "key " + KeyText(key, shape_.keyBytes) + " below the separator " + KeyText(f.lo, shape_.keyBytes) +
                 " above it");
    if (f.hi != nullptr && CompareKeys(key, f.hi, shape_.keyBytes) > 0)
      Report(CheckProblem::kKeyOutsideSeparators, p, s,
             "key " + KeyText(key, shape_.keyBytes) + " above the separator " + KeyText(f.hi, shape_.keyBytes) +
                 " after it");
  }

  void CheckLeaf(const Frame& f) {
    int32_t p = f.page;
    treeLeaves_.push_back(p);
    // The first leaf reached sets the depth for the others. Only one deviation is reported,
    // because a misplaced subtree would otherwise give a finding for every leaf in it.
    if (leafDepth_ < 0) {
      leafDepth_ = f.depth;
    } else if (f.depth != leafDepth_ && !unevenReported_) {
      unevenReported_ = true;
      Report(CheckProblem::kUnevenDepth, p, -1,
             "leaf at depth " + std::to_string(f.depth) + ", others at " + std::to_string(leafDepth_));
    }
    if (Leftmost(p) != 0)
      Report(CheckProblem::kLeafLink, p, -1, "leaf with leftmost child " + std::to_string(Leftmost(p)));
    if (!LinkOk(Prev(p)))
      Report(CheckProblem::kLeafLink, p, -1, "prev " + std::to_string(Prev(p)) + " outside the file");
    if (!LinkOk(Next(p)))
      Report(CheckProblem::kLeafLink, p, -1, "next " + std::to_string(Next(p)) + " outside the file");
    int n = Entries(p);
    for (int s = 0; s < n; ++s) {
      const uint8_t* e = Entry(p, s);
      if (EntryChild(e) != 0)
        Report(CheckProblem::kLeafLink, p, s, "leaf entry with child " + std::to_string(EntryChild(e)));
      if (EntryDeleted(e) != 0 && EntryDeleted(e) != 1)
        Report(CheckProblem::kEntryFlag, p, s, "deleted flag " + std::to_string(EntryDeleted(e)));
      // Only the bounds are checked here. The order of the keys within and between leaves is left
      // to WalkChain, which sees them in sequence.
      CheckBounds(p, s, f);
    }
  }

  // Checks an inner page and pushes its children, rightmost first so they pop in order.
  void CheckInner(const Frame& f, std::vector<Frame>& stack) {
    int32_t p = f.page;
    // Next needs no check: this function is reached only when it is 0.
    if (Prev(p) != 0) Report(CheckProblem::kInnerLink, p, -1, "inner page with prev " + std::to_string(Prev(p)));
    int n = Entries(p);
    for (int s = 0; s < n; ++s) {
      const uint8_t* e = Entry(p, s);
      if (EntryRecNo(e) != -1 || EntryDeleted(e) != 0)
        Report(CheckProblem::kInnerEntry, p, s,
               "separator with RecNo " + std::to_string(EntryRecNo(e)) + " and deleted flag " +
                   std::to_string(EntryDeleted(e)) + " (expected -1 and 0)");
      if (s > 0 && CompareKeys(Key(p, s), Key(p, s - 1), shape_.keyBytes) < 0)
        Report(CheckProblem::kSeparatorOrder, p, s,
               "separator " + KeyText(Key(p, s), shape_.keyBytes) + " below the one before it");
      CheckBounds(p, s, f);
    }
    // Child s lies between separators s - 1 and s. With n = 2, child 2 gets key 1 and the caller's
    // hi, child 1 gets keys 0 and 1, and child 0 gets the caller's lo and key 0.
    for (int s = n; s >= 0; --s) {
      int32_t child = s == 0 ? Leftmost(p) : EntryChild(Entry(p, s - 1));
      // Reporting the child without pushing it keeps bad page numbers off the stack; WalkTree
      // indexes treeSeen_ and the file with them unchecked.
      if (!InTree(child)) {
        Report(CheckProblem::kInnerLink, p, s == 0 ? -1 : s - 1,
               std::string(s == 0 ? "leftmost child " : "child ") + std::to_string(child) + " outside pages 1.." +
                   std::to_string(pageCount_ - 1));
        continue;
      }
      const uint8_t* lo = s == 0 ? f.lo : Key(p, s - 1);
      const uint8_t* hi = s == n ? f.hi : Key(p, s);
      stack.push_back(Frame{child, p, f.depth + 1, lo, hi});
    }
  }

  void WalkTree(int32_t root) {
    // The stack is a vector rather than recursion, so a damaged tree of great depth cannot use up
    // the call stack. The root counts as depth 1.
    std::vector<Frame> stack{Frame{root, 0, 1, nullptr, nullptr}};
    while (!stack.empty()) {
      Frame f = stack.back();
      stack.pop_back();
      // Skipping a page already seen makes the walk end on a cycle too: a page's children are
      // pushed once at most.
      if (treeSeen_[static_cast<size_t>(f.page)]) {
        Report(CheckProblem::kPageReachedTwice, f.page, -1,
               "reached again from page " + std::to_string(f.parent) + " (a cycle or a shared child)");
        continue;
      }
      treeSeen_[static_cast<size_t>(f.page)] = 1;
      summary_.depth = std::max(summary_.depth, f.depth);
      CheckCount(f.page);
      if (IsLeaf(f.page)) {
        CheckLeaf(f);
      } else {
        CheckInner(f, stack);
      }
    }
    summary_.leaves = static_cast<int32_t>(treeLeaves_.size());
  }

  // Needs a page 1 to exist, which Run checks. From there the walk goes on past key order and prev
  // errors, but stops where the next link cannot be followed.
  void WalkChain() {
    int32_t p = 1;
    if (!IsLeaf(p)) {
      Report(CheckProblem::kChainStart, p, -1, "page 1 is not a leaf, so the leaf chain has no start");
      return;
    }
    if (Prev(p) != -1) Report(CheckProblem::kChainStart, p, -1, "first leaf with prev " + std::to_string(Prev(p)));
    const uint8_t* lastKey = nullptr;
    for (;;) {
      chainSeen_[static_cast<size_t>(p)] = 1;
      chainLeaves_.push_back(p);
      // For a page the tree walk has passed, the count was already checked there; a second call
      // would report it twice.
      if (!treeSeen_[static_cast<size_t>(p)]) CheckCount(p);
      int n = Entries(p);
      for (int s = 0; s < n; ++s) {
        const uint8_t* key = Key(p, s);
        // lastKey is carried from leaf to leaf, so the first key of a page is compared with the
        // last one before it, even across empty leaves. Equal keys are in order.
        if (lastKey != nullptr && CompareKeys(key, lastKey, shape_.keyBytes) < 0)
          Report(CheckProblem::kKeyOrder, p, s,
                 "key " + KeyText(key, shape_.keyBytes) + " below the key before it " +
                     KeyText(lastKey, shape_.keyBytes));
        lastKey = key;
      }
      int32_t next = Next(p);
      if (next == -1) break;
      if (!InTree(next)) {
        Report(CheckProblem::kChainLink, p, -1, "next " + std::to_string(next) + " outside the file");
        break;
      }
      if (!IsLeaf(next)) {
        Report(CheckProblem::kChainLink, p, -1, "next " + std::to_string(next) + " is an inner page");
        break;
      }
      // Together with the marks set at the top of the loop, this bounds the walk by the number of
      // pages in the file.
      if (chainSeen_[static_cast<size_t>(next)]) {
        Report(CheckProblem::kChainCycle, p, -1, "next " + std::to_string(next) + " comes back to a leaf passed before");
        break;
      }
      // A wrong prev is charged to the page that holds it. The walk goes on, as it depends on next
      // alone.
      if (Prev(next) != p)
        Report(CheckProblem::kChainLink, next, -1,
               "prev " + std::to_string(Prev(next)) + " but page " + std::to_string(p) + " leads here");
      p = next;
    }
  }

  void CompareLeafSets(bool treeWalked) {
    // Without a tree walk, or with an empty tree, there is no leaf list to hold the chain against.
    if (!treeWalked || summary_.root == 0) return;
    bool setsEqual = true;
    for (int32_t p : treeLeaves_)
      if (!chainSeen_[static_cast<size_t>(p)]) {
        setsEqual = false;
        // Without a chain start (already reported) every leaf would be listed again.
        if (!chainLeaves_.empty())
          Report(CheckProblem::kLeafNotInChain, p, -1, "leaf reached from the root but not along the chain from page 1");
      }
    for (int32_t p : chainLeaves_)
      if (!treeSeen_[static_cast<size_t>(p)]) {
        setsEqual = false;
        Report(CheckProblem::kLeafNotInTree, p, -1, "leaf on the chain that the root does not reach");
      }
    // The order is compared only when both lists hold the same leaves, otherwise the missing ones
    // would cause a second finding. A tree giving 1, 2, 5 and a chain giving 1, 5, 2 is such a
    // case.
    if (setsEqual && treeLeaves_ != chainLeaves_)
      Report(CheckProblem::kChainOrder, -1, -1, "the leaf chain passes the leaves in another order than the tree");
  }

  void ReportUnreachable() {
    for (int32_t p = 1; p < pageCount_; ++p)
      if (!treeSeen_[static_cast<size_t>(p)] && !chainSeen_[static_cast<size_t>(p)])
        Report(CheckProblem::kUnreachablePage, p, -1, "page not reached from the root");
  }

  // Every leaf found once: the tree's in order, then any that only the chain reaches.
  std::vector<int32_t> AllLeaves() const {
    std::vector<int32_t> leaves = treeLeaves_;
    for (int32_t p : chainLeaves_)
      if (!treeSeen_[static_cast<size_t>(p)]) leaves.push_back(p);
    return leaves;
  }

  void MatchEntries() {
    // Counts the correct live entries for each record. A count stops at 255 rather than wrapping
    // round to 0, which would make a record with 256 entries look as if it had none.
    std::vector<uint8_t> matched(static_cast<size_t>(data_.records), 0);
    // Leaves that only the chain reaches are included, so a record whose entry lies there is not
    // reported as missing on top of the lost leaf.
    for (int32_t p : AllLeaves()) {
      int n = Entries(p);
      for (int s = 0; s < n; ++s) {
        const uint8_t* e = Entry(p, s);
        RecNo r = EntryRecNo(e);
        bool live = EntryDeleted(e) == 0;
        // The entry is counted before its record number is examined, so the summary includes
        // entries that are rejected below.
        ++(live ? summary_.liveEntries : summary_.deletedEntries);
        if (r < 0) {
          Report(CheckProblem::kEntryRecNo, p, s, "entry with RecNo " + std::to_string(r));
          continue;
        }
        // A deleted entry must name a record too: the report walk reads it.
        if (r >= data_.records) {
          Report(CheckProblem::kEntryRecNo, p, s,
                 std::string(live ? "live" : "deleted") + " entry for record " + std::to_string(r) +
                     " beyond the data file's " + std::to_string(data_.records) + " records",
                 r);
          continue;
        }
        // From here on only live entries matter. A deleted entry needs a record number in range,
        // but its key and the record's flag are not compared.
        if (!live) continue;
        // Only an entry that passes both tests counts as a match. A live record whose one entry
        // has the wrong key therefore shows up twice: here as a mismatch and below as a missing
        // entry.
        if (data_.Deleted(r)) {
          Report(CheckProblem::kLiveEntryForDeleted, p, s, "live entry for a deleted record", r);
        } else if (CompareKeys(Key(p, s), data_.Key(index_, r), shape_.keyBytes) != 0) {
          Report(CheckProblem::kKeyMismatch, p, s, KeyDifference(Key(p, s), data_.Key(index_, r), shape_.keyBytes), r);
        } else if (matched[static_cast<size_t>(r)] < 255) {
          ++matched[static_cast<size_t>(r)];
        }
      }
    }
    for (RecNo r = 0; r < data_.records; ++r) {
      // Deleted records need no entry, so neither a missing nor a duplicate one is looked for.
      if (data_.Deleted(r)) continue;
      uint8_t m = matched[static_cast<size_t>(r)];
      if (m == 0)
        Add(report_, CheckProblem::kMissingEntry, file_, -1, -1, r,
            "live record " + KeyText(data_.Key(index_, r), shape_.keyBytes) + " has no live entry in index \"" +
                kIndexNames[index_] + "\"");
      else if (m > 1)
        Add(report_, CheckProblem::kDuplicateEntry, file_, -1, -1, r,
            "live record has " + std::to_string(m) + " live entries in index \"" + kIndexNames[index_] + "\"");
    }
  }

  int index_;
  const IndexShape& shape_;
  std::string file_;
  const FileView& bytes_;
  const DataView& data_;
  CheckReport& report_;
  // Refers to this index's place in the report, so the figures land there as the walks go on.
  IndexSummary& summary_;
  int32_t pageCount_ = 0;
  std::vector<uint8_t> treeSeen_, chainSeen_;
  // Both lists keep the order of visiting, left to right for the tree and along the next links for
  // the chain; CompareLeafSets relies on that.
  std::vector<int32_t> treeLeaves_, chainLeaves_;
  int leafDepth_ = -1;
  bool unevenReported_ = false;
};

}  // namespace

bool CheckReport::Has(CheckProblem problem) const {
  return std::any_of(findings.begin(), findings.end(), [&](const CheckFinding& f) { return f.problem == problem; });
}

// A page, slot or record of -1 does not apply and is left out. Page 3, slot 2 and record 17 give
// "I1ZANTP.INX page 3 slot 2 record 17: " and then the detail.
std::string CheckReport::Describe(const CheckFinding& f) {
  std::string out = f.file;
  if (f.page >= 0) out += " page " + std::to_string(f.page);
  if (f.slot >= 0) out += " slot " + std::to_string(f.slot);
  if (f.recNo >= 0) out += " record " + std::to_string(f.recNo);
  return out + ": " + f.detail;
}

std::string CheckReport::Summary() const {
  std::string out = std::string(kDataFileName) + ": " + std::to_string(records) + " records (" +
                    std::to_string(liveRecords) + " live, " + std::to_string(deletedRecords) + " deleted)";
  if (tailBytes > 0) out += ", and " + std::to_string(tailBytes) + " bytes of an unfinished record at the end";
  out += "\n";
  if (journalChanges > 0)
    out += std::string(kJournalFileName) + ": " + std::to_string(journalChanges) +
           (journalChanges == 1 ? " change" : " changes") + " that the next start of the program writes into " +
           kDataFileName + " (until then the data file may lack them)\n";
  for (int i = 0; i < kIndexCount; ++i) {
    const IndexSummary& s = indexes[static_cast<size_t>(i)];
    out += std::string(kIndexFileNames[i]) + " (\"" + kIndexNames[i] + "\"): " + std::to_string(s.pages) +
           " pages, depth " + std::to_string(s.depth) + ", " + std::to_string(s.leaves) + " leaves, " +
           std::to_string(s.liveEntries) + " live and " + std::to_string(s.deletedEntries) + " deleted entries";
    // Only the first index has its stored count shown, the same one that CheckStoreFiles compares
    // with the data file.
    if (i == 0) out += ", DeletedCount " + std::to_string(s.storedDeletedCount);
    out += "\n";
  }
  out += findings.empty() ? std::string("No problems found.\n")
                          : std::to_string(findings.size()) + (findings.size() == 1 ? " problem" : " problems") +
                                " found.\n";
  return out;
}

CheckReport CheckStoreFiles(platform::FileSystem& fs, const std::string& folder) {
  CheckReport report;
  // Declared outside the loop because data points into it and both index checks read the records
  // through it.
  FileView dataFile;
  DataView data = CheckDataFile(fs, folder, dataFile, report);
  std::vector<Journal::Entry> journal;
  if (platform::Status s = Journal::ReadEntries(fs, BookFilePath(folder, kJournalFileName), &journal); !s.ok())
    Add(report, CheckProblem::kFileUnreadable, kJournalFileName, -1, -1, -1, s.message());
  // The journal's entries are counted but not applied, so the findings describe the data file as
  // it stands now.
  report.journalChanges = static_cast<int32_t>(journal.size());
  for (int i = 0; i < kIndexCount; ++i) {
    FileView bytes;
    std::string why;
    if (!ViewFile(fs, BookFilePath(folder, kIndexFileNames[i]), &bytes, &why)) {
      Add(report, CheckProblem::kFileUnreadable, kIndexFileNames[i], -1, -1, -1, why);
      // An index that cannot be read keeps its default summary, and the other one is still
      // checked.
      continue;
    }
    IndexChecker(i, bytes, data, report).Run();
    // The comparison needs a header page to have been read and a readable data file; without
    // either, a count left at its default would be taken for a mismatch.
    if (i == 0 && bytes.size >= static_cast<size_t>(kPageSize) && data.readable &&
        report.indexes[0].storedDeletedCount != report.deletedRecords)
      Add(report, CheckProblem::kDeletedCountMismatch, kIndexFileNames[0], 0, -1, -1,
          "DeletedCount " + std::to_string(report.indexes[0].storedDeletedCount) + " but " +
              std::to_string(report.deletedRecords) + " records are deleted");
  }
  return report;
}

}  // namespace zantp::store
