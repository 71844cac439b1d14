#include "tool/vdir_sync.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "interchange/book_format.h"
#include "interchange/book_text.h"
#include "interchange/card_fields.h"
#include "interchange/card_uid.h"
#include "interchange/field_fit.h"
#include "platform/whole_file.h"
#include "store/record_scan.h"
#include "tool/book_import.h"
#include "tool/book_duplicates.h"
#include "tool/sync_state.h"

namespace zantp::tool {
namespace {

using store::RecNo;

constexpr const char* kCardTempName = ".zantp-sync.tmp";
// From this many records to add on, they are added in bulk (Sync::AddInBulk).
constexpr size_t kBulkAdds = 256;

std::string Key(const FieldTexts& texts) {
  std::string key;
  for (const std::string& t : texts) {
    key += t;
    key += '\0';
  }
  return key;
}

// A record's name for messages: "Ann Smith", in double quotes.
std::string Who(const FieldTexts& t) {
  const std::string first = Cp437ToUtf8(t[0]), last = Cp437ToUtf8(t[1]);
  const std::string name = first.empty() ? last : last.empty() ? first : first + " " + last;
  return name.empty() ? "(no name)" : "\"" + name + "\"";
}

struct BookRecord {
  RecNo recNo = 0;
  bool live = false;
  FieldTexts texts;
  bool claimed = false;
};

struct CardFile {
  platform::FolderEntry listing;
  bool claimed = false;
  bool loaded = false;
  bool read = false;      // its bytes were read
  bool readable = false;  // and hold one card
  std::string bytes;
  CardStamp stamp;
  CardFields fields;
  std::string error;
};

// How a pair's record (or card) stands against the last sync.
enum class Side { kSame, kChanged, kDeleted, kUnreadable };
constexpr int Combine(Side book, Side card) { return static_cast<int>(book) * 4 + static_cast<int>(card); }

// A pair of the state to come: a record (one there now, or one to be added) and its card
// (as it is, or to be written), with the texts both hold.
struct NewPair {
  RecNo recNo = -1;
  int add = -1;      // index into adds_ when the record is to be added
  std::string card;
  int write = -1;    // index into writes_ when the card is to be written
  CardStamp stamp;   // the card's, when it is not written
  FieldTexts texts;
};

struct CardWrite {
  std::string name;
  std::string bytes;
};

class Sync {
 public:
  Sync(store::Store& store, platform::FileSystem& fs, std::string bookFolder, std::string vdir,
       const SyncOptions& options)
      : store_(store), fs_(fs), bookFolder_(std::move(bookFolder)), vdir_(std::move(vdir)), options_(options) {}

  SyncResult Run() {
    if (!LoadState()) return std::move(result_);
    if (options_.probe && !stateExists_) return Probed();  // the first sync writes its state at least
    if (!ReadRecords() || !ListCards()) return std::move(result_);
    PairEntriesWithRecords();
    for (const SyncEntry& e : state_.entries) ClaimCard(e);
    if (!LoadUnpairedCards()) return Probed();
    for (size_t i = 0; i < state_.entries.size(); ++i) Resolve(state_.entries[i], entryRecord_[i]);
    MatchUnpaired();
    if (!stateExists_) MatchSamePeople();
    AddLeftovers();
    if (!result_.failure.empty()) return std::move(result_);
    result_.writes = !adds_.empty() || !edits_.empty() || !deletes_.empty() || !writes_.empty() || !removes_.empty();
    if (!result_.writes) {
      // Only the state can differ: every pair's record and card are there as they are.
      SyncState next = NextState({}, {});
      result_.writes = !stateExists_ || next != state_;
      if (result_.writes && !options_.dryRun) Save(next);
      return std::move(result_);
    }
    if (!options_.dryRun) Apply();
    return std::move(result_);
  }

 private:
  // ---- Reading both sides -----------------------------------------------------------------
  bool LoadState() {
    std::string error;
    if (!LoadSyncState(fs_, bookFolder_, &state_, &stateExists_, &error)) return Fail(error);
    if (stateExists_ && state_.folder != vdir_)
      return Fail("this book is kept in step with " + state_.folder + ", not " + vdir_ + " (" + kSyncStateName +
                  " says so); to keep it in step with another folder instead, remove " + kSyncStateName +
                  ", and the next sync matches the book and that folder afresh");
    return true;
  }

  bool ReadRecords() {
    if (options_.noBook) return true;
    store::RecordScan scan(store_);
    store::StoreStatus st = scan.ForEachRun([&](RecNo first, const uint8_t* bytes, size_t count) {
      for (size_t i = 0; i < count; ++i) {
        store::DataRecord r;
        std::memcpy(r.bytes.data(), bytes + i * store::kRecordSize, store::kRecordSize);
        records_.push_back({first + static_cast<RecNo>(i), r.DeletedFlag() == 0, TextsOf(r), false});
      }
      return true;
    });
    if (st == store::kStatusOk) st = scan.Finish();
    if (st != store::kStatusOk) return Fail("the data file cannot be read: " + store_.LastError);
    for (size_t i = 0; i < records_.size(); ++i) recordsByKey_.emplace(Key(records_[i].texts), i);
    return true;
  }

  bool ListCards() {
    std::vector<platform::FolderEntry> entries;
    if (platform::Status st = fs_.ListFolder(vdir_, &entries); !st.ok()) return Fail(st.message());
    for (platform::FolderEntry& e : entries) {
      takenNames_.insert(e.name);
      if (!IsCardFileName(e.name)) continue;
      cardsByName_[e.name] = cards_.size();
      CardFile card;
      card.listing = std::move(e);
      cards_.push_back(std::move(card));
    }
    return true;
  }

  std::string PathOf(const std::string& name) const { return vdir_ + "/" + name; }

  // Reads and parses a card's file once.
  void Load(CardFile& c) {
    if (c.loaded) return;
    c.loaded = true;
    if (!c.listing.regular) {
      c.error = "it is not a regular file";
      return;
    }
    if (const platform::Status st = platform::ReadWholeFile(fs_, PathOf(c.listing.name), &c.bytes); !st.ok()) {
      c.error = st.message();
      return;
    }
    c.read = true;
    c.stamp = {c.listing.size, c.listing.modifiedNs, c.listing.inode, CardHash(c.bytes)};
    c.readable = ReadCardFields(c.bytes, &c.fields, &c.error);
  }

  SyncResult Probed() {
    result_.writes = true;
    return std::move(result_);
  }

  // False when probing has found a card to pair or to add, which the sync will write.
  bool LoadUnpairedCards() {
    long done = 0;
    for (CardFile& c : cards_) {
      if (c.claimed) continue;
      Load(c);
      if (options_.probe && c.readable) return false;
      if (options_.progress && ++done % 1000 == 0) options_.progress("Reading cards", done, static_cast<long>(cards_.size()));
      if (c.readable) {
        cardsByKey_.emplace(Key(c.fields.texts), &c - cards_.data());
      } else {
        LeaveAlone(c);
      }
    }
    return true;
  }

  void LeaveAlone(const CardFile& c) {
    ++result_.leftAlone;
    result_.lines.push_back(PathOf(c.listing.name) + ": left as it is, as it cannot be read: " + c.error);
  }

  // ---- Finding each pair's record ---------------------------------------------------------
  // A record is its pair's when it holds the texts of the last sync (wherever a pack has
  // moved it); else the record with the pair's number, if it has not been moved; else, after
  // a pack, the one record that the rule of `duplicates` finds to be the same person.
  void PairEntriesWithRecords() {
    const std::vector<SyncEntry>& entries = state_.entries;
    entryRecord_.assign(entries.size(), nullptr);
    // Texts unchanged, first at the same number, then anywhere.
    for (int pass = 0; pass < 2; ++pass) {
      for (size_t i = 0; i < entries.size(); ++i) {
        if (entryRecord_[i]) continue;
        auto [from, to] = recordsByKey_.equal_range(Key(entries[i].texts));
        for (auto it = from; it != to; ++it) {
          BookRecord& r = records_[it->second];
          if (r.claimed || (pass == 0 && r.recNo != entries[i].recNo)) continue;
          r.claimed = true;
          entryRecord_[i] = &r;
          if (r.recNo != entries[i].recNo) moved_ = true;
          break;
        }
      }
    }
    if (static_cast<int32_t>(records_.size()) < state_.records) moved_ = true;
    // Changed in place.
    std::vector<size_t> open;
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entryRecord_[i]) continue;
      const RecNo n = entries[i].recNo;
      if (!moved_ && n < static_cast<RecNo>(records_.size()) && !records_[static_cast<size_t>(n)].claimed &&
          Alike(entries[i].texts, records_[static_cast<size_t>(n)].texts)) {
        records_[static_cast<size_t>(n)].claimed = true;
        entryRecord_[i] = &records_[static_cast<size_t>(n)];
      } else {
        open.push_back(i);
      }
    }
    if (!moved_ || open.empty()) return;
    // After a pack: the last texts of each open pair beside the live records that are left,
    // paired where a group of likenesses holds exactly one of each.
    std::vector<RecordKey> keys;
    std::vector<BookRecord*> unclaimed;
    for (size_t i : open) keys.push_back(KeyOf(static_cast<RecNo>(i), RecordOf(entries[i].texts)));
    for (BookRecord& r : records_) {
      if (r.claimed || !r.live) continue;
      keys.push_back(KeyOf(r.recNo, RecordOf(r.texts)));
      unclaimed.push_back(&r);
    }
    ForEachPairOfGroups(keys, open.size(), [&](size_t a, size_t b) {
      unclaimed[b]->claimed = true;
      entryRecord_[open[a]] = unclaimed[b];
    });
  }

  // Whether a record changed in place is still the same person: a field (not empty) as it
  // was, or the same name as `duplicates` compares names. A record given another person's
  // every field, which is what a record deleted, packed away and followed by a new one at
  // its number looks like, is not taken for an edit of the old one.
  static bool Alike(const FieldTexts& before, const FieldTexts& now) {
    for (size_t i = 0; i < before.size(); ++i)
      if (!before[i].empty() && before[i] == now[i]) return true;
    const uint64_t a = KeyOf(0, RecordOf(before)).nameHash;
    return a != 0 && a == KeyOf(0, RecordOf(now)).nameHash;
  }

  // Calls pair(a, b) for each group of likenesses among keys that holds exactly one of the
  // first `split` keys (a, its index) and one of the others (b, its index after split).
  static void ForEachPairOfGroups(const std::vector<RecordKey>& keys, size_t split,
                                  const std::function<void(size_t, size_t)>& pair) {
    std::vector<uint32_t> groupOf;
    std::vector<DuplicateGroup> groups;
    GroupDuplicates(keys, &groupOf, &groups);
    std::vector<std::array<long, 4>> sides(groups.size(), {0, 0, -1, -1});  // counts, then a member of each
    for (size_t i = 0; i < keys.size(); ++i) {
      if (groupOf[i] == kNoGroup) continue;
      auto& s = sides[groupOf[i]];
      const int side = i < split ? 0 : 1;
      ++s[static_cast<size_t>(side)];
      s[static_cast<size_t>(2 + side)] = static_cast<long>(i);
    }
    for (const auto& s : sides)
      if (s[0] == 1 && s[1] == 1) pair(static_cast<size_t>(s[2]), static_cast<size_t>(s[3]) - split);
  }

  void ClaimCard(const SyncEntry& e) {
    if (auto it = cardsByName_.find(e.card); it != cardsByName_.end()) cards_[it->second].claimed = true;
  }

  // ---- Deciding ---------------------------------------------------------------------------
  Side CardSide(const SyncEntry& e, CardFile** card) {
    auto it = cardsByName_.find(e.card);
    if (it == cardsByName_.end()) return Side::kDeleted;
    CardFile& c = cards_[it->second];
    *card = &c;
    if (c.listing.regular && e.stamp.SameListing(c.listing)) {
      c.stamp = e.stamp;
      return Side::kSame;
    }
    Load(c);
    if (!c.read) return Side::kUnreadable;
    if (c.stamp.hash == e.stamp.hash && c.stamp.size == e.stamp.size) return Side::kSame;
    if (!c.readable) return Side::kUnreadable;
    // A change outside the fields (an e-mail address added on the phone) leaves the record as it is.
    return c.fields.texts == e.texts ? Side::kSame : Side::kChanged;
  }

  void Resolve(const SyncEntry& e, BookRecord* r) {
    const Side book = r == nullptr || !r->live ? Side::kDeleted : r->texts == e.texts ? Side::kSame : Side::kChanged;
    CardFile* c = nullptr;
    Side card = CardSide(e, &c);
    if (card == Side::kSame && book == Side::kChanged) {
      Load(*c);  // its bytes are needed to rewrite it
      if (!c->readable) card = Side::kUnreadable;
    }
    if (card == Side::kUnreadable) {
      LeaveAlone(*c);
      NewPair keep{r ? r->recNo : e.recNo, -1, e.card, -1, e.stamp, e.texts};
      pairs_.push_back(keep);
      return;
    }
    switch (Combine(book, card)) {
      case Combine(Side::kSame, Side::kSame):
        ++result_.inStep;
        pairs_.push_back({r->recNo, -1, e.card, -1, c->stamp, e.texts});
        return;
      case Combine(Side::kChanged, Side::kSame): {
        std::string bytes, error;
        CardFields written;
        if (!UpdateCardFields(c->bytes, e.texts, RecordOf(r->texts), &bytes, &error, &written)) {
          ++result_.leftAlone;
          result_.lines.push_back(PathOf(e.card) + ": left as it is, as the change to " + Who(r->texts) +
                                  " cannot be written into it: " + error);
          pairs_.push_back({r->recNo, -1, e.card, -1, e.stamp, e.texts});
          return;
        }
        ++result_.cards.changed;
        Describe("card " + e.card, "change to " + Who(r->texts) + " as in the book");
        pairs_.push_back({r->recNo, -1, e.card, Write(e.card, std::move(bytes)), {}, Settle(r->recNo, r->texts, written)});
        return;
      }
      case Combine(Side::kSame, Side::kChanged):
        edits_.push_back({r->recNo, c->fields.texts});
        ++result_.book.changed;
        Describe("book", "change " + Who(r->texts) + " as in card " + e.card);
        Fitted(*c);
        pairs_.push_back({r->recNo, -1, e.card, -1, c->stamp, c->fields.texts});
        return;
      case Combine(Side::kChanged, Side::kChanged):
        if (r->texts == c->fields.texts) {
          pairs_.push_back({r->recNo, -1, e.card, -1, c->stamp, r->texts});
          return;
        }
        Conflict("conflict: " + Who(r->texts) + " was changed in the book and in its card " + e.card +
                 " since the last sync: both are kept, ");
        KeepCardAsRecord(*c, true);
        KeepRecordAsCard(*r, c);
        return;
      case Combine(Side::kDeleted, Side::kSame):
        removes_.push_back(e.card);
        ++result_.cards.deleted;
        Describe("card " + e.card, "be removed, as " + Who(e.texts) + " was deleted in the book");
        return;
      case Combine(Side::kSame, Side::kDeleted):
        deletes_.push_back(r->recNo);
        ++result_.book.deleted;
        Describe("book", "delete " + Who(r->texts) + ", as its card " + e.card + " was removed");
        return;
      case Combine(Side::kDeleted, Side::kDeleted):
        return;
      case Combine(Side::kDeleted, Side::kChanged):
        Conflict("conflict: card " + e.card + " was changed since the last sync, but its record " + Who(e.texts) +
                 " was deleted in the book: ");
        KeepCardAsRecord(*c, false);
        return;
      case Combine(Side::kChanged, Side::kDeleted):
        Conflict("conflict: " + Who(r->texts) + " was changed in the book since the last sync, but its card " +
                 e.card + " was removed: ");
        KeepRecordAsCard(*r, nullptr);
        return;
    }
  }

  void Conflict(std::string line) {
    ++result_.conflicts;
    conflictLine_ = std::move(line);
  }

  // The card's version as a record of its own, paired with the card: a record that holds it
  // already (from a sync cut short) or a new one.
  void KeepCardAsRecord(CardFile& c, bool more) {
    const FieldTexts& texts = c.fields.texts;
    RecNo recNo = -1;
    int add = -1;
    if (BookRecord* r = TakeUnpairedRecord(texts)) {
      recNo = r->recNo;
    } else {
      add = Add(texts);
      Fitted(c);
    }
    pairs_.push_back({recNo, add, c.listing.name, -1, c.stamp, texts});
    conflictLine_ += "the card's version as a record of its own";
    if (!more) FlushConflict();
  }

  // The record's version as a card of its own: a card that holds it already or a new one,
  // a copy of card (with a UID of its own) when there is one.
  void KeepRecordAsCard(const BookRecord& r, const CardFile* card) {
    if (!conflictLine_.empty() && conflictLine_.back() != ' ') conflictLine_ += ", and ";
    if (CardFile* same = TakeUnpairedCard(r.texts)) {
      pairs_.push_back({r.recNo, -1, same->listing.name, -1, same->stamp, r.texts});
      conflictLine_ += "the book's in card " + same->listing.name;
    } else {
      const std::string uid = NewCardUid(r.texts);
      std::string bytes, error;
      CardFields written;
      if (card == nullptr || !CopyCardAs(card->bytes, uid, RecordOf(r.texts), &bytes, &error, &written))
        bytes = NewCard(r.texts, uid, &written);
      const std::string name = uid + ".vcf";
      pairs_.push_back({r.recNo, -1, name, Write(name, std::move(bytes)), {}, Settle(r.recNo, r.texts, written)});
      ++result_.cards.added;
      conflictLine_ += "the book's as a new card " + name;
    }
    FlushConflict();
  }

  void FlushConflict() {
    result_.lines.push_back(conflictLine_ + ".");
    conflictLine_.clear();
  }

  BookRecord* TakeUnpairedRecord(const FieldTexts& texts) {
    auto [from, to] = recordsByKey_.equal_range(Key(texts));
    for (auto it = from; it != to; ++it) {
      BookRecord& r = records_[it->second];
      if (r.claimed || !r.live) continue;
      r.claimed = true;
      return &r;
    }
    return nullptr;
  }

  CardFile* TakeUnpairedCard(const FieldTexts& texts) {
    auto [from, to] = cardsByKey_.equal_range(Key(texts));
    for (auto it = from; it != to; ++it) {
      CardFile& c = cards_[it->second];
      if (c.claimed) continue;
      c.claimed = true;
      return &c;
    }
    return nullptr;
  }

  // Records and cards without a pair that hold the same texts: the same person, whether the
  // book and the folder had them both before the first sync or a sync cut short wrote one
  // side and not yet its state.
  void MatchUnpaired() {
    for (BookRecord& r : records_) {
      if (r.claimed || !r.live) continue;
      if (CardFile* c = TakeUnpairedCard(r.texts)) {
        r.claimed = true;
        ++result_.matched;
        // The first sync says what it paired; a later one pairs so only what a sync cut
        // short left on both sides, which needs no word.
        if (!stateExists_)
          result_.lines.push_back("matched: " + Who(r.texts) + " in the book with card " + c->listing.name +
                                  ", which holds the same fields");
        pairs_.push_back({r.recNo, -1, c->listing.name, -1, c->stamp, r.texts});
      }
    }
  }

  // The first sync: a record and a card that the rule of `duplicates` finds to be the same
  // person (and nothing else in the book or the folder with them) are paired, each given
  // the fields that only the other one has. Where both have a field and it differs, both
  // are kept unpaired, each then copied to the other side, and the line says so.
  void MatchSamePeople() {
    std::vector<RecordKey> keys;
    std::vector<BookRecord*> recs;
    std::vector<CardFile*> cards;
    for (BookRecord& r : records_) {
      if (r.claimed || !r.live) continue;
      keys.push_back(KeyOf(r.recNo, RecordOf(r.texts)));
      recs.push_back(&r);
    }
    const size_t split = keys.size();
    for (CardFile& c : cards_) {
      if (c.claimed || !c.readable) continue;
      keys.push_back(KeyOf(0, RecordOf(c.fields.texts)));
      cards.push_back(&c);
    }
    ForEachPairOfGroups(keys, split, [&](size_t a, size_t b) {
      BookRecord& r = *recs[a];
      CardFile& c = *cards[b];
      FieldTexts merged = r.texts;
      for (size_t i = 0; i < merged.size(); ++i) {
        const std::string& theirs = c.fields.texts[i];
        if (merged[i].empty()) {
          merged[i] = theirs;
        } else if (!theirs.empty() && theirs != merged[i]) {
          result_.lines.push_back("not matched: " + Who(r.texts) + " in the book and card " + c.listing.name +
                                  " look like the same person, but their " + FieldName(static_cast<int>(i) + 1) +
                                  " differs: both are kept, on both sides");
          return;
        }
      }
      std::string bytes, error;
      CardFields written = c.fields;
      if (merged != c.fields.texts && !UpdateCardFields(c.bytes, c.fields.texts, RecordOf(merged), &bytes, &error, &written)) {
        result_.lines.push_back("not matched: " + Who(r.texts) + " in the book and card " + c.listing.name +
                                " look like the same person, but the card cannot take the record's fields (" + error +
                                "): both are kept, on both sides");
        return;
      }
      r.claimed = c.claimed = true;
      ++result_.matched;
      std::string line = "matched: " + Who(r.texts) + " in the book with card " + c.listing.name;
      if (merged != r.texts) {
        line += "; the record takes the fields only the card has";
        Fitted(c);
      }
      int write = -1;
      if (merged != c.fields.texts) {
        write = Write(c.listing.name, std::move(bytes));
        ++result_.cards.changed;
        line += "; the card takes the fields only the record has";
      }
      result_.lines.push_back(line);
      pairs_.push_back({r.recNo, -1, c.listing.name, write, c.stamp, Settle(r.recNo, r.texts, written)});
    });
  }

  // What is left without a pair goes to the other side.
  void AddLeftovers() {
    for (BookRecord& r : records_) {
      if (r.claimed || !r.live) continue;
      const std::string uid = NewCardUid(r.texts);
      const std::string name = uid + ".vcf";
      ++result_.cards.added;
      Describe("card " + name, "be added for " + Who(r.texts) + " from the book");
      CardFields written;
      std::string bytes = NewCard(r.texts, uid, &written);
      pairs_.push_back({r.recNo, -1, name, Write(name, std::move(bytes)), {}, Settle(r.recNo, r.texts, written)});
    }
    for (CardFile& c : cards_) {
      if (c.claimed || !c.readable) continue;
      Describe("book", "add " + Who(c.fields.texts) + " from card " + c.listing.name);
      Fitted(c);
      pairs_.push_back({-1, Add(c.fields.texts), c.listing.name, -1, c.stamp, c.fields.texts});
    }
  }

  // A card of the record's own, and in *written what it reads with.
  static std::string NewCard(const FieldTexts& texts, const std::string& uid, CardFields* written) {
    std::string bytes = RecordToVcard(RecordOf(texts), uid);
    std::string error;
    if (!ReadCardFields(bytes, written, &error)) written->texts = texts;
    return bytes;
  }

  // The texts that a pair whose card is written keeps: what the card reads with. Where that
  // differs from the record (a field emptied in the book that another property of its kind
  // fills on the card, a control character vCard cannot carry), the record takes it too,
  // so that both sides hold the same.
  FieldTexts Settle(RecNo recNo, const FieldTexts& record, const CardFields& written) {
    if (written.texts == record) return record;
    if (!edits_.empty() && edits_.back().first == recNo) {
      edits_.back().second = written.texts;
    } else {
      edits_.push_back({recNo, written.texts});
      ++result_.book.changed;
    }
    return written.texts;
  }

  int Add(const FieldTexts& texts) {
    ++result_.book.added;
    adds_.push_back(texts);
    return static_cast<int>(adds_.size()) - 1;
  }

  int Write(const std::string& name, std::string bytes) {
    writes_.push_back({name, std::move(bytes)});
    return static_cast<int>(writes_.size()) - 1;
  }

  // A UID, and the card's file name with it, that no file in the folder has yet.
  std::string NewCardUid(const FieldTexts& texts) {
    const store::DataRecord record = RecordOf(texts);
    for (int occurrence = 1;; ++occurrence) {
      std::string uid = RecordUid(record, occurrence);
      if (takenNames_.insert(uid + ".vcf").second) return uid;
    }
  }

  void Fitted(const CardFile& c) {
    for (const std::string& change : c.fields.changes)
      result_.lines.push_back(PathOf(c.listing.name) + ": " + change + " (the card keeps the whole value)");
  }

  // With dryRun, a line for each change: "book: would add ...", "card x.vcf: would be removed ...".
  void Describe(const std::string& side, const std::string& what) {
    if (options_.dryRun) result_.lines.push_back(side + ": would " + what);
  }

  // ---- Applying ---------------------------------------------------------------------------
  bool Stopped() {
    if (options_.stop && options_.stop()) result_.interrupted = true;
    return result_.interrupted;
  }

  void Progress(const char* what, long done, long total) {
    if (options_.progress && total >= 1000 && (done % 500 == 0 || done == total)) options_.progress(what, done, total);
  }

  // Puts record recNo where UpdateRecord and DeleteRecord take it from: the current record.
  bool MakeCurrent(RecNo recNo) {
    store_.CurrentRecNo = recNo;
    if (store_.ReadRecord(recNo, store_.WorkRecord, store_.CurrentRecord) != store::kStatusOk) return false;
    const int index = store_.CurrentIndex;
    return store_.FindByRecNo(index, recNo, store_.Indexes[static_cast<size_t>(index)].position) == store::kStatusOk;
  }

  bool StoreFailed(const std::string& what) {
    return Fail(what + ": " + (store_.LastError.empty() ? "the store refused" : store_.LastError));
  }

  void Apply() {
    std::vector<RecNo> added(adds_.size(), -1);
    const long bookTotal = static_cast<long>(adds_.size() + edits_.size() + deletes_.size());
    long done = 0;
    if (adds_.size() >= kBulkAdds) {
      if (!AddInBulk(&added)) return;
      done += static_cast<long>(adds_.size());
    }
    for (size_t i = 0; i < adds_.size() && adds_.size() < kBulkAdds; ++i) {
      if (Stopped()) return;
      store_.WorkRecord = RecordOf(adds_[i]);
      added[i] = store_.TotalCount;
      if (store_.AppendRecord() != store::kStatusOk) {
        StoreFailed("adding " + Who(adds_[i]) + " to the book failed");
        return;
      }
      Progress("Changing the book", ++done, bookTotal);
    }
    for (const auto& [recNo, texts] : edits_) {
      if (Stopped()) return;
      if (!MakeCurrent(recNo)) {
        StoreFailed("changing " + Who(texts) + " in the book failed");
        return;
      }
      for (int n = 1; n <= store::kFieldCount; ++n) store_.WorkRecord.SetField(n, texts[static_cast<size_t>(n - 1)].c_str());
      if (store_.UpdateRecord() != store::kStatusOk) {
        StoreFailed("changing " + Who(texts) + " in the book failed");
        return;
      }
      Progress("Changing the book", ++done, bookTotal);
    }
    for (RecNo recNo : deletes_) {
      if (Stopped()) return;
      if (!MakeCurrent(recNo) || store_.DeleteRecord() != store::kStatusOk) {
        StoreFailed("deleting record " + std::to_string(recNo) + " in the book failed");
        return;
      }
      Progress("Changing the book", ++done, bookTotal);
    }
    if (!adds_.empty() || !edits_.empty() || !deletes_.empty()) {
      if (store_.SyncData() != store::kStatusOk) {
        StoreFailed("the book could not be made durable");
        return;
      }
    }
    const long cardTotal = static_cast<long>(writes_.size() + removes_.size());
    done = 0;
    for (const CardWrite& w : writes_) {
      if (Stopped()) return;
      if (!WriteCard(w)) return;
      Progress("Writing cards", ++done, cardTotal);
    }
    for (const std::string& name : removes_) {
      if (Stopped()) return;
      platform::Status st = fs_.Remove(PathOf(name));
      if (!st.ok() && st.code() != platform::FileSystem::kNotFoundCode) {
        Fail(PathOf(name) + " could not be removed: " + st.message());
        return;
      }
      Progress("Writing cards", ++done, cardTotal);
    }
    if (!writes_.empty() || !removes_.empty()) {
      if (platform::Status st = fs_.SyncFolder(vdir_); !st.ok()) {
        Fail(st.message());
        return;
      }
    }
    SaveState(added);
  }

  // Many records are added as an import adds them (ImportAppender): their records at the
  // end of the data file in long writes, made durable, then both indexes built once (one by
  // one, each append writes its index entries and its share of the journal). A sync cut short
  // in between leaves indexes that the next one rebuilds before it starts. 10,000 new cards
  // into an empty book: 0.17 s so, 1.29 s one append at a time.
  bool AddInBulk(std::vector<RecNo>* added) {
    const RecNo first = store_.TotalCount;
    ImportAppender appender(store_, options_.stop);
    ImportRow row;
    for (size_t i = 0; i < adds_.size(); ++i) {
      row.line = static_cast<long>(i) + 1;
      row.record = RecordOf(adds_[i]);
      (*added)[i] = first + static_cast<RecNo>(i);
      if (!appender.Add(row)) break;
    }
    const ImportOutcome outcome = appender.Finish(adds_.size(), static_cast<long>(adds_.size()), "card");
    if (outcome.ok) return true;
    if (appender.interrupted() || Stopped()) {
      result_.interrupted = true;
      return false;
    }
    return Fail("adding " + std::to_string(adds_.size()) + " records to the book failed: " +
                (store_.LastError.empty() ? outcome.message : store_.LastError));
  }

  bool WriteCard(const CardWrite& w) {
    const std::string temp = PathOf(kCardTempName);
    if (const platform::Status st = platform::ReplaceFile(fs_, temp, PathOf(w.name), w.bytes); !st.ok()) {
      fs_.Remove(temp);
      return Fail(PathOf(w.name) + " could not be written: " + st.message());
    }
    return true;
  }

  void SaveState(const std::vector<RecNo>& added) {
    // The stamps of the cards written, as the folder lists them now.
    std::unordered_map<std::string, platform::FolderEntry> listed;
    if (!writes_.empty()) {
      std::vector<platform::FolderEntry> entries;
      if (platform::Status st = fs_.ListFolder(vdir_, &entries); !st.ok()) {
        Fail(st.message());
        return;
      }
      for (platform::FolderEntry& e : entries) listed[e.name] = std::move(e);
    }
    Save(NextState(added, listed));
  }

  SyncState NextState(const std::vector<RecNo>& added,
                      const std::unordered_map<std::string, platform::FolderEntry>& listed) const {
    SyncState next;
    next.folder = vdir_;
    next.records = store_.TotalCount;
    for (const NewPair& p : pairs_) {
      SyncEntry e;
      e.recNo = p.add >= 0 ? added[static_cast<size_t>(p.add)] : p.recNo;
      e.texts = p.texts;
      e.card = p.card;
      e.stamp = p.stamp;
      if (p.write >= 0) {
        const std::string& bytes = writes_[static_cast<size_t>(p.write)].bytes;
        auto it = listed.find(p.card);
        e.stamp = it == listed.end() ? CardStamp{}
                                     : CardStamp{it->second.size, it->second.modifiedNs, it->second.inode, CardHash(bytes)};
      }
      next.entries.push_back(std::move(e));
    }
    return next;
  }

  void Save(const SyncState& next) {
    std::string error;
    if (!SaveSyncState(fs_, bookFolder_, next, &error)) Fail(error);
  }

  bool Fail(std::string why) {
    if (result_.failure.empty()) result_.failure = std::move(why);
    return false;
  }

  store::Store& store_;
  platform::FileSystem& fs_;
  const std::string bookFolder_, vdir_;
  const SyncOptions& options_;
  SyncResult result_;

  SyncState state_;
  bool stateExists_ = false;
  std::vector<BookRecord> records_;
  std::unordered_multimap<std::string, size_t> recordsByKey_;
  std::vector<BookRecord*> entryRecord_;
  bool moved_ = false;  // a pack has moved records since the last sync
  std::vector<CardFile> cards_;
  std::unordered_map<std::string, size_t> cardsByName_;
  std::unordered_multimap<std::string, size_t> cardsByKey_;
  std::unordered_set<std::string> takenNames_;
  std::string conflictLine_;

  std::vector<NewPair> pairs_;
  std::vector<FieldTexts> adds_;
  std::vector<std::pair<RecNo, FieldTexts>> edits_;
  std::vector<RecNo> deletes_;
  std::vector<CardWrite> writes_;
  std::vector<std::string> removes_;
};

}  // namespace

SyncResult SyncWithVdir(store::Store& store, platform::FileSystem& fs, const std::string& bookFolder,
                        const std::string& vdir, const SyncOptions& options) {
  return Sync(store, fs, bookFolder, vdir, options).Run();
}

}  // namespace zantp::tool
