// sync: the address book and a vdir (a folder of one vCard file a contact, as khard and
// vdirsyncer keep it) brought into step both ways since the last sync, whose state
// ZANTP.SYN keeps (tool/sync_state.h).
//
// What it keeps true:
//   - nothing is overwritten that changed on the other side since the last sync: a record
//     and its card both changed (or one changed and the other deleted) keep both versions,
//     the card paired with a record of its version and the record given a card of its own;
//   - a card is rewritten only when a field changed, and then only in the properties behind
//     the fields (interchange/card_fields.h): its other properties stay as they are;
//   - a record is found for its card by its texts first, so a pack, which moves records,
//     loses no pairing; an edited record is found by its number, or after a pack by the
//     rule of `duplicates`;
//   - a record and a card that hold the same texts and belong to no pair are paired, so a
//     sync cut short (killed, a full disk) is completed by the next one with nothing doubled;
//     the first sync also pairs a record and a card that the rule of `duplicates` finds to
//     be the same person;
//   - the state is written last, after every change on both sides is durable, and only when
//     it differs: a sync with nothing to do changes no file.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/file.h"
#include "store/store.h"

namespace zantp::tool {

struct SyncOptions {
  bool dryRun = false;              // plan and list, change nothing
  bool noBook = false;              // with dryRun: the folder has no book yet, as if it had an empty one
  // With dryRun: only find out whether the sync has anything to write, stopping at the first
  // sure sign (no state yet, a card without a pair) with `writes` set and the rest unread.
  bool probe = false;
  std::function<bool()> stop;       // asked between changes: true ends the sync there
  // Told now and then how far a long sync has come: what it is doing, done and total.
  std::function<void(const char* what, long done, long total)> progress;
};

struct SyncCounts {
  long added = 0, changed = 0, deleted = 0;
};

struct SyncResult {
  SyncCounts book, cards;   // what was (or with dryRun would be) done on each side
  long inStep = 0;          // pairs that needed nothing
  long matched = 0;         // records and cards paired that had no pair before
  long conflicts = 0;
  long leftAlone = 0;       // cards that could not be read, left as they are with their records
  std::vector<std::string> lines;  // conflicts, matches, fitted values, cards left alone; with dryRun every change
  // Something is (or with dryRun would be) written: a change on either side, or a state that
  // differs from the last one (a card's file touched, its bytes as they were).
  bool writes = false;
  bool interrupted = false;
  std::string failure;      // why the sync stopped; empty when it completed
};

// vdir: the folder's absolute path, which must exist. The store is open (for writing unless
// dryRun).
SyncResult SyncWithVdir(store::Store& store, platform::FileSystem& fs, const std::string& bookFolder,
                        const std::string& vdir, const SyncOptions& options);

}  // namespace zantp::tool
