// A checker for an address book's three files: ZANTP.DTA, I1ZANTP.INX and I2ZANTP.INX,
// read as they are, opened for reading only, straight through a FileSystem (never through a
// Store's page cache: run it on a closed store or after FlushPages); it writes nothing. It verifies the page format and the B+-tree of both
// indexes and both indexes against the data file, reports every problem it finds with
// file, page and slot, and keeps going after each one. Every walk is bounded by the page
// count and visits a page at most once, so hostile bytes cannot make it crash or hang.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file.h"
#include "store/record.h"

namespace zantp::store {

enum class CheckProblem {
  // Files
  kFileUnreadable,        // missing, or a read failed
  kIndexLength,           // an index file that is not a whole number of pages, or has no page 0
  kRootOutOfRange,        // the root in page 0 lies outside the file
  kDeletedCountMismatch,  // DeletedCount in I1ZANTP.INX differs from the deleted records
  // Records
  kRecordFlag,            // a deleted flag other than 0 or 1
  kFieldUnterminated,     // a text field without its NUL inside the slot
  // Pages
  kCountOutOfRange,       // count below 0 or above maxKeys
  kLeafLink,              // leaf: leftmost or an entry's child not 0, prev/next outside the file
  kInnerLink,             // inner page: prev not 0, leftmost or a child outside the file
  kInnerEntry,            // inner page: an entry with RecNo other than -1 or a deleted flag set
  kEntryFlag,             // leaf: an entry whose deleted flag is neither 0 nor 1
  kPageReachedTwice,      // the tree reaches a page a second time (a cycle or a shared child)
  kUnevenDepth,           // leaves at different depths below the root
  kUnreachablePage,       // a tree page that the root does not reach
  kSeparatorOrder,        // separators of an inner page not in order
  kKeyOutsideSeparators,  // a key in a subtree outside the bounds of its separators
  // Leaf chain
  kChainStart,            // page 1 is not a leaf, or its prev is not -1
  kChainLink,             // next leads outside the file or to an inner page, or prev disagrees
  kChainCycle,            // the chain comes back to a leaf it has passed
  kLeafNotInChain,        // a leaf that the root reaches but the chain from page 1 does not
  kLeafNotInTree,         // a leaf on the chain that the root does not reach
  kChainOrder,            // the chain's leaves in another order than the tree's
  kKeyOrder,              // a key below the key before it along the chain
  // Index against data
  kEntryRecNo,            // a leaf entry (live or deleted) whose RecNo is negative or beyond the data file
  kLiveEntryForDeleted,   // a live entry for a deleted record
  kKeyMismatch,           // a live entry whose key differs from its record's key slot
  kMissingEntry,          // a live record without a live entry carrying its key
  kDuplicateEntry,        // a live record with more than one live entry
};

struct CheckFinding {
  CheckProblem problem;
  std::string file;     // the file's name, without the folder
  int32_t page = -1;    // -1 when not about a page
  int slot = -1;        // -1 when not about a slot
  RecNo recNo = -1;     // -1 when not about a record
  std::string detail;   // what was found, in words
};

struct IndexSummary {
  int32_t pages = 0;        // tree pages (page 0 not counted)
  int32_t root = 0;
  int depth = 0;            // levels from the root to the leaves; 0 for an empty tree
  int32_t leaves = 0;
  int64_t liveEntries = 0;
  int64_t deletedEntries = 0;
  bool headerRead = false;         // the file holds a whole page 0
  int32_t storedDeletedCount = 0;  // page 0, offset 6
  int16_t validFlag = 0;           // page 0, offset 14
};

struct CheckReport {
  std::vector<CheckFinding> findings;
  int32_t records = 0;       // whole records in the data file
  int32_t liveRecords = 0;
  int32_t deletedRecords = 0;
  int32_t tailBytes = 0;     // bytes after the last whole record (the store ignores them)
  int32_t journalChanges = 0;  // changes in a ZANTP.JNL left by a run that did not end properly
  std::array<IndexSummary, 2> indexes;

  bool ok() const { return findings.empty(); }
  // True when some finding is of this kind.
  bool Has(CheckProblem problem) const;
  // "I1ZANTP.INX page 3 slot 5: <detail>"
  static std::string Describe(const CheckFinding& finding);
  // A few lines: counts of records, pages and entries, and the number of findings.
  std::string Summary() const;
};

CheckReport CheckStoreFiles(platform::FileSystem& fs, const std::string& folder);

}  // namespace zantp::store
