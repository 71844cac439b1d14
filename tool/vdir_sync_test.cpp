/*
 * Checks the sync between a book and a folder of vCards on a file system held in memory. A test
 * changes one side or both as the program or a phone would, then syncs, either through RunSync for
 * its exit status and printed text or through SyncWithVdir for its counts. Records and cards are
 * brought to one form, the eight texts joined by bars, so that the people of both sides compare
 * directly. Helpers that touch the book open the store and close it again, so a sync starts from
 * what the files hold. The last two tests cut a sync off at counted changes and expect the next
 * one to finish it.
 */
#include "tool/vdir_sync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "interchange/card_fields.h"
#include "platform/test_file_systems.h"
#include "store/store_ui.h"
#include "store/test_support.h"
#include "tool/sync_state.h"
#include "tool/tool_commands.h"

namespace zantp::tool {
namespace {

using store::testing::MakeRecord;

constexpr const char* kBook = "book";
// Absolute, as SyncWithVdir requires of the folder; the book's folder may be relative.
constexpr const char* kVdir = "/v";

// Builds a vCard 3.0 with the line ends the format asks for. The UID comes from the two names, so
// a card written again for the same person keeps its UID. `more` goes in just before END:VCARD and
// must be whole lines, each with its own CRLF.
std::string Card(const std::string& given, const std::string& family, const std::string& tel,
                 const std::string& more = "") {
  std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + given + "-" + family + "\r\nN:" + family + ";" + given +
                     ";;;\r\nFN:" + given + " " + family + "\r\n";
  // Without a telephone the property is left out altogether, not written empty.
  if (!tel.empty()) card += "TEL;TYPE=CELL:" + tel + "\r\n";
  return card + more + "END:VCARD\r\n";
}

// A person as both sides hold them: the eight texts, "|" apart.
std::string Person(const FieldTexts& t) {
  std::string s;
  for (const std::string& f : t) s += f + "|";
  return s;
}
// The expected texts go through a record too, so they get the same treatment as those read back
// from the store, and fields left off the end compare as empty ones.
std::string PersonOf(const std::vector<std::string>& fields) {
  return Person(TextsOf(MakeRecord(fields)));
}

class VdirSync : public ::testing::Test {
 protected:
  // Leaves an empty book and an existing folder without cards. The conflict test calls it again by
  // hand after replacing the file system, so it must depend on nothing but fs_.
  void SetUp() override {
    store::NullStoreUi ui;
    store::Store s(fs_, kBook, ui);
    s.InitStore();
    // A book without records opens with kStatusEmpty, not kStatusOk; Sync below takes either for
    // that reason.
    ASSERT_EQ(s.OpenStore(), store::kStatusEmpty);
    ASSERT_EQ(s.CloseStore(), store::kStatusOk);
    fs_.Bytes(std::string(kVdir) + "/.keep");  // the folder exists
  }

  // Runs a sync as the command does; its output in *out.
  int Command(platform::FileSystem& fs, bool dryRun = false, std::string* out = nullptr, const char* vdir = kVdir) {
    std::ostringstream o, e;
    const int status = RunSync(fs, kBook, vdir, dryRun, o, e);
    // Both streams are joined, so a test can look for a message without knowing which of them
    // carries it.
    last_ = o.str() + e.str();
    if (out) *out = last_;
    return status;
  }
  int Command(bool dryRun = false, std::string* out = nullptr) { return Command(fs_, dryRun, out); }

  // Calls SyncWithVdir without the command around it, for tests that want the counts. It leaves
  // last_ as it was.
  SyncResult Sync(platform::FileSystem& fs, const SyncOptions& options = {}) {
    store::NullStoreUi ui;
    store::Store s(fs, kBook, ui);
    s.InitStore();
    const store::StoreStatus opened = s.OpenStore();
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot stand in a function
    // that returns one.
    EXPECT_TRUE(opened == store::kStatusOk || opened == store::kStatusEmpty) << opened;
    SyncResult r = SyncWithVdir(s, fs, kBook, kVdir, options);
    s.CloseStore();
    return r;
  }
  SyncResult Sync() { return Sync(fs_); }

  // Changes to the book as the program makes them.
  template <typename Edit>
  void Change(Edit change) {
    store::NullStoreUi ui;
    store::Store s(fs_, kBook, ui);
    s.InitStore();
    s.OpenStore();
    // An ASSERT that fails inside the passed function leaves only that function, so the store is
    // still closed below.
    change(s);
    ASSERT_EQ(s.CloseStore(), store::kStatusOk);
  }
  void Add(const std::vector<std::string>& fields) {
    Change([&](store::Store& s) {
      s.WorkRecord = MakeRecord(fields);
      ASSERT_EQ(s.AppendRecord(), store::kStatusOk);
    });
  }
  // UpdateRecord and DeleteRecord take no number but work on the current record. This sets what
  // they go by: the record's number, its contents, and its position in the current index.
  static void MakeCurrent(store::Store& s, store::RecNo n) {
    s.CurrentRecNo = n;
    ASSERT_EQ(s.ReadRecord(n, s.WorkRecord, s.CurrentRecord), store::kStatusOk);
    ASSERT_EQ(s.FindByRecNo(s.CurrentIndex, n, s.Indexes[static_cast<size_t>(s.CurrentIndex)].position), store::kStatusOk);
  }
  // Replaces the whole record: a field not given becomes empty, so Edit(2, {"Carol", "White"})
  // also takes away her telephone.
  void Edit(store::RecNo n, const std::vector<std::string>& fields) {
    Change([&](store::Store& s) {
      MakeCurrent(s, n);
      // Only after MakeCurrent, which reads the old contents into WorkRecord and would overwrite
      // the new ones.
      s.WorkRecord = MakeRecord(fields);
      ASSERT_EQ(s.UpdateRecord(), store::kStatusOk);
    });
  }
  // The record is only flagged: it keeps its place and number until Pack, and Records(true) still
  // finds it.
  void Delete(store::RecNo n) {
    Change([&](store::Store& s) {
      MakeCurrent(s, n);
      ASSERT_EQ(s.DeleteRecord(), store::kStatusOk);
    });
  }
  void Pack() {
    Change([&](store::Store& s) { s.PackStore(); });
  }

  // The live records, sorted; and the deleted ones.
  std::multiset<std::string> Records(bool deleted = false) {
    // A multiset, so that a person doubled by a sync makes a difference; a set would hide it.
    std::multiset<std::string> people;
    store::NullStoreUi ui;
    store::Store s(fs_, kBook, ui);
    s.InitStore();
    s.OpenStoreForReading();
    s.ForEachDataRecord([&](store::RecNo, const store::DataRecord& r) {
      if ((r.DeletedFlag() != 0) == deleted) people.insert(Person(TextsOf(r)));
      return true;
    });
    s.CloseStore();
    return people;
  }

  // On a name already there it plays the phone writing its card anew, with the whole text given,
  // not a part of it.
  void PutCard(const std::string& name, const std::string& text) {
    std::unique_ptr<platform::File> f;
    ASSERT_TRUE(fs_.Create(Path(name), &f).ok());
    ASSERT_TRUE(f->Write(0, text.data(), text.size()).ok());
  }
  static std::string Path(const std::string& name) { return std::string(kVdir) + "/" + name; }
  // Read as a reader does (MemFileSystem::Bytes counts as a change to the file).
  std::string CardText(const std::string& name) {
    std::unique_ptr<platform::File> f;
    uint64_t length = 0;
    size_t got = 0;
    // A file that is missing or cannot be opened reads as an empty text, which then fails the
    // comparison in the test.
    if (!fs_.OpenReadOnly(Path(name), &f).ok() || !f->Length(&length).ok()) return "";
    std::string text(static_cast<size_t>(length), '\0');
    EXPECT_TRUE(f->Read(0, text.data(), text.size(), &got).ok());
    return text;
  }
  // The card files by name.
  std::map<std::string, std::string> Cards() {
    // The folder also holds .keep from SetUp, which the check of the name keeps out of the result.
    std::vector<platform::FolderEntry> entries;
    fs_.ListFolder(kVdir, &entries);
    std::map<std::string, std::string> cards;
    for (const auto& e : entries)
      if (IsCardFileName(e.name)) cards[e.name] = CardText(e.name);
    return cards;
  }
  // Has the form of Records(), so the two can be compared as they are. A card that cannot be read
  // fails the test here, so this is not for tests that put such a card in the folder on purpose.
  std::multiset<std::string> CardPeople() {
    std::multiset<std::string> people;
    for (const auto& [name, text] : Cards()) {
      CardFields f;
      std::string error;
      EXPECT_TRUE(ReadCardFields(text, &f, &error)) << name << ": " << error;
      people.insert(Person(f.texts));
    }
    return people;
  }
  // The name of the card of the person whose first field is first.
  std::string CardOf(const std::string& first) {
    // The sync picks the names of the cards it creates, so tests find them by content. Cards that
    // cannot be read are passed over, and with two of the same first name the first by file name
    // is taken.
    for (const auto& [name, text] : Cards()) {
      CardFields f;
      std::string error;
      if (ReadCardFields(text, &f, &error) && f.texts[0] == first) return name;
    }
    return "";
  }
  // What each file of the book and of the folder looks like, to tell whether any was written.
  std::map<std::string, std::pair<int64_t, uint64_t>> Stamps() {
    // A file written in place shows by its time, one replaced by a new file by its inode, and one
    // added or removed by its name in the map. The bytes alone would not show a file rewritten
    // with the same contents.
    std::map<std::string, std::pair<int64_t, uint64_t>> stamps;
    for (const char* folder : {kBook, kVdir}) {
      std::vector<platform::FolderEntry> entries;
      fs_.ListFolder(folder, &entries);
      for (const auto& e : entries) stamps[std::string(folder) + "/" + e.name] = {e.modifiedNs, e.inode};
    }
    return stamps;
  }

  // A book of Ann, Bob and Carol in step with a folder of their cards.
  void PairedBook() {
    // Ann becomes record 0 and Bob record 1; Carol comes from her card and becomes record 2. Tests
    // pass these numbers to Edit and Delete. Her card carries an e-mail address and an unknown
    // property, which the book has no field for, to see whether they survive.
    Add({"Ann", "Smith", "1 Main St", "Leeds", "", "LS1", "555 0147"});
    Add({"Bob", "Jones", "", "", "", "", "555 0199"});
    PutCard("carol.vcf", Card("Carol", "White", "555 0123", "EMAIL:carol@example.org\r\nX-FAVOURITE:yes\r\n"));
    ASSERT_EQ(Command(), 0) << last_;
  }

  platform::MemFileSystem fs_;
  // What the last Command printed, shown when a check fails.
  std::string last_;
};

TEST_F(VdirSync, TheFirstSyncCopiesEachSideToTheOtherAndTheNextChangesNoFile) {
  PairedBook();
  const auto people = std::multiset<std::string>{PersonOf({"Ann", "Smith", "1 Main St", "Leeds", "", "LS1", "555 0147"}),
                                                 PersonOf({"Bob", "Jones", "", "", "", "", "555 0199"}),
                                                 PersonOf({"Carol", "White", "", "", "", "", "555 0123"})};
  EXPECT_EQ(Records(), people);
  EXPECT_EQ(CardPeople(), people);
  // Byte for byte: a card that was only read into the book must not be written.
  EXPECT_EQ(CardText("carol.vcf"), Card("Carol", "White", "555 0123", "EMAIL:carol@example.org\r\nX-FAVOURITE:yes\r\n"));
  EXPECT_TRUE(fs_.Exists("book/ZANTP.SYN"));
  EXPECT_NE(last_.find("book 1 added"), std::string::npos) << last_;
  EXPECT_NE(last_.find("cards 2 added"), std::string::npos) << last_;

  // Taken after the first sync, so it covers the state file as well as the book and the cards.
  const auto before = Stamps();
  EXPECT_EQ(Command(), 0) << last_;
  EXPECT_NE(last_.find("3 unchanged"), std::string::npos) << last_;
  EXPECT_EQ(Stamps(), before) << "a sync with nothing to do wrote a file";
}

TEST_F(VdirSync, ChangesGoBothWaysAndACardsOtherPropertiesStay) {
  PairedBook();
  const std::string ann = CardOf("Ann");
  // The phone adds an e-mail address to Ann's card: nothing the book holds changes.
  std::string text = CardText(ann);
  text.insert(text.find("END:VCARD"), "EMAIL;TYPE=HOME:ann@example.org\r\nX-ANNIVERSARY:2001-05-05\r\n");
  PutCard(ann, text);
  SyncResult r = Sync();
  // The card's bytes differ but none of the fields do, so neither side counts as changed.
  EXPECT_EQ(r.book.changed + r.cards.changed, 0);
  // Ann's telephone changes in the book, Carol's on the phone.
  Edit(0, {"Ann", "Smith", "1 Main St", "Leeds", "", "LS1", "555 0100"});
  PutCard("carol.vcf", Card("Carol", "White", "555 0999", "EMAIL:carol@example.org\r\nX-FAVOURITE:yes\r\n"));
  r = Sync();
  EXPECT_EQ(r.book.changed, 1);
  EXPECT_EQ(r.cards.changed, 1);
  EXPECT_EQ(r.conflicts, 0);
  EXPECT_EQ(Records().count(PersonOf({"Carol", "White", "", "", "", "", "555 0999"})), 1u);
  const std::string now = CardText(ann);
  EXPECT_NE(now.find("555 0100"), std::string::npos) << now;
  // The old number must be gone: the new one replaces it and is not added as a second TEL.
  EXPECT_EQ(now.find("555 0147"), std::string::npos) << now;
  EXPECT_NE(now.find("EMAIL;TYPE=HOME:ann@example.org\r\nX-ANNIVERSARY:2001-05-05\r\n"), std::string::npos) << now;
  EXPECT_EQ(Command(), 0);
  EXPECT_NE(last_.find("3 unchanged"), std::string::npos) << last_;
}

// Emptied in the book, the telephone goes from the card; the card's other number then stands
// in its place, and the record takes it too, so that both hold the same.
TEST_F(VdirSync, AFieldEmptiedInTheBookTakesWhatTheCardHasBehindIt) {
  PairedBook();
  // The card now has two numbers and the record has room for one, 555 0123, the first.
  PutCard("carol.vcf", Card("Carol", "White", "555 0123", "TEL;TYPE=WORK:555 0400\r\n"));
  // Synced before the edit, so that the emptied record is the only difference the next sync meets.
  ASSERT_EQ(Command(), 0) << last_;
  Edit(2, {"Carol", "White"});
  ASSERT_EQ(Command(), 0) << last_;
  const std::string text = CardText("carol.vcf");
  EXPECT_EQ(text.find("555 0123"), std::string::npos) << text;
  EXPECT_NE(text.find("TEL;TYPE=WORK:555 0400"), std::string::npos) << text;
  // The record was saved without a telephone, the card lost 555 0123, and 555 0400 moved up as its
  // first number; the same sync puts that into the record.
  EXPECT_EQ(Records().count(PersonOf({"Carol", "White", "", "", "", "", "555 0400"})), 1u);
  EXPECT_EQ(Command(), 0);
  EXPECT_NE(last_.find("3 unchanged"), std::string::npos) << last_;
}

TEST_F(VdirSync, ADeletionOnEitherSideDeletesOnTheOther) {
  PairedBook();
  Delete(1);  // Bob
  // The name has to be looked up now, while the card still exists.
  const std::string bob = CardOf("Bob");
  ASSERT_TRUE(fs_.Remove(Path("carol.vcf")).ok());
  const SyncResult r = Sync();
  EXPECT_EQ(r.cards.deleted, 1);
  EXPECT_EQ(r.book.deleted, 1);
  EXPECT_FALSE(fs_.Exists(Path(bob)));
  EXPECT_EQ(Records(), std::multiset<std::string>{PersonOf({"Ann", "Smith", "1 Main St", "Leeds", "", "LS1", "555 0147"})});
  // Carol's record is only flagged, to be seen until a pack.
  EXPECT_EQ(Records(true).count(PersonOf({"Carol", "White", "", "", "", "", "555 0123"})), 1u);
}

TEST_F(VdirSync, AConflictKeepsBothVersionsOnBothSides) {
  const std::vector<std::string> book = {"Ann", "Smith", "1 Main St", "Leeds", "", "LS1", "555 1111"};
  const std::vector<std::string> card = {"Ann", "Smith", "", "", "", "", "555 2222"};
  struct Case {
    const char* what;
    bool editBook, deleteBook, editCard, removeCard;
    // With both edited, two versions of Ann remain; where one side deleted her, the edited version
    // wins and comes back on the other side.
    std::vector<std::vector<std::string>> after;  // the people both sides hold afterwards
  };
  const Case cases[] = {
      {"both edited", true, false, true, false, {book, card}},
      {"deleted in the book, edited on the card", false, true, true, false, {card}},
      {"edited in the book, card removed", true, false, false, true, {book}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new file system for each case, or the state and the second Ann of the case before would
    // carry over.
    fs_ = platform::MemFileSystem();
    SetUp();
    PairedBook();
    const std::string ann = CardOf("Ann");
    if (c.editBook) Edit(0, book);
    if (c.deleteBook) Delete(0);
    if (c.editCard) PutCard(ann, Card("Ann", "Smith", "555 2222", "EMAIL:ann@example.org\r\n"));
    if (c.removeCard) {
      ASSERT_TRUE(fs_.Remove(Path(ann)).ok());
    }
    std::string out;
    // 4 is the status of a sync that ran to its end but has something for the user to look at:
    // here a conflict, elsewhere a card left alone.
    EXPECT_EQ(Command(false, &out), 4) << out;
    EXPECT_NE(out.find("conflict: "), std::string::npos) << out;
    EXPECT_NE(out.find("1 conflict"), std::string::npos) << out;
    std::multiset<std::string> expected = {PersonOf({"Bob", "Jones", "", "", "", "", "555 0199"}),
                                           PersonOf({"Carol", "White", "", "", "", "", "555 0123"})};
    for (const auto& p : c.after) expected.insert(PersonOf(p));
    EXPECT_EQ(Records(), expected);
    EXPECT_EQ(CardPeople(), expected);
    if (c.editCard) {
      // The edited card stays in its own file with its other properties; the book's version is the
      // one that gets a new card.
      EXPECT_NE(CardText(ann).find("EMAIL:ann@example.org"), std::string::npos);
    }
    // A conflict is settled by the sync that reports it: the next one returns 0 and finds nothing
    // to do.
    EXPECT_EQ(Command(), 0) << last_;
    EXPECT_NE(last_.find("book 0 added, 0 changed, 0 deleted; cards 0 added, 0 changed, 0 deleted"),
              std::string::npos)
        << last_;
  }
}

TEST_F(VdirSync, APackThatMovesAnEditedRecordKeepsItsCard) {
  PairedBook();  // records 0 Ann, 1 Bob, 2 Carol
  const std::string carol = CardOf("Carol");
  Delete(1);
  Edit(2, {"Carol", "White", "", "", "", "", "555 0321"});
  // Carol is now record 1 with a new telephone, so neither her old texts nor her old number 2
  // leads to her. What is left is the rule of `duplicates`, by which she is still the same person.
  Pack();  // Carol moves into Bob's place
  const SyncResult r = Sync();
  EXPECT_EQ(r.cards.changed, 1);
  // This is Bob's card. Had Carol lost her pairing, her card would be deleted too and a new one
  // added without her e-mail address.
  EXPECT_EQ(r.cards.deleted, 1);
  EXPECT_EQ(r.cards.added, 0);
  EXPECT_EQ(r.book.added + r.book.changed + r.book.deleted, 0);
  const std::string text = CardText(carol);
  EXPECT_NE(text.find("555 0321"), std::string::npos) << text;
  EXPECT_NE(text.find("EMAIL:carol@example.org\r\nX-FAVOURITE:yes\r\n"), std::string::npos) << text;
  EXPECT_EQ(Cards().size(), 2u);
}

TEST_F(VdirSync, ANewRecordInTheNumberOfOnePackedAwayIsNotTakenForIt) {
  PairedBook();
  const std::string carol = CardOf("Carol");
  Delete(2);
  Pack();
  // By number alone this would look like Carol edited into Dan, and her card would be rewritten
  // for him with her e-mail address still on it.
  Add({"Dan", "Brown", "", "", "", "", "555 0777"});  // record 2 again
  const SyncResult r = Sync();
  EXPECT_EQ(r.cards.deleted, 1);
  EXPECT_EQ(r.cards.added, 1);
  EXPECT_FALSE(fs_.Exists(Path(carol)));
  EXPECT_EQ(CardText(CardOf("Dan")).find("carol@example.org"), std::string::npos);
}

TEST_F(VdirSync, TheFirstSyncMatchesThePlainlySamePersonAndSaysSo) {
  // Each side knows something the other does not: the book has Ann's telephone, her card the
  // address and e-mail. Nothing contradicts, so they are paired and both end up with telephone and
  // address.
  Add({"Ann", "Smith", "", "", "", "", "555 0147"});
  Add({"Dan", "Brown", "", "", "", "", "555 0111"});
  PutCard("ann.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:a\r\nN:Smith;Ann;;;\r\nFN:Ann Smith\r\n"
                     "ADR;TYPE=HOME:;;1 Main St;Leeds;;LS1;\r\nEMAIL:ann@example.org\r\nEND:VCARD\r\n");
  // Same name as in the book but another telephone, 555 0222 against 555 0111: too little to take
  // them for one person, so both are kept and the user is told.
  PutCard("dan.vcf", Card("Dan", "Brown", "555 0222"));
  Add({"Eve", "Stone", "", "", "", "", "555 0555"});
  PutCard("eve.vcf", Card("Eve", "Stone", "555 0555"));
  std::string out;
  EXPECT_EQ(Command(false, &out), 0) << out;
  EXPECT_NE(out.find("matched: \"Ann Smith\" in the book with card ann.vcf"), std::string::npos) << out;
  EXPECT_NE(out.find("matched: \"Eve Stone\" in the book with card eve.vcf, which holds the same fields"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("not matched: \"Dan Brown\""), std::string::npos) << out;
  const auto ann = PersonOf({"Ann", "Smith", "1 Main St", "Leeds", "", "LS1", "555 0147"});
  EXPECT_EQ(Records().count(ann), 1u);
  EXPECT_EQ(CardPeople().count(ann), 1u);
  EXPECT_NE(CardText("ann.vcf").find("EMAIL:ann@example.org"), std::string::npos);
  // Ann, Eve and two Dans.
  EXPECT_EQ(Records().size(), 4u);  // Dan twice: their telephones differ
  EXPECT_EQ(CardPeople().size(), 4u);
}

TEST_F(VdirSync, AValueThatDoesNotFitIsFittedInTheRecordAndKeptWholeOnTheCard) {
  // Two values do not fit the book: a first name in Greek letters, and a street of 69 characters,
  // more than the fifty its own text speaks of.
  const std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:z\r\nN:Papadopoulou;Ζωή;;;\r\nFN:Ζωή Papadopoulou\r\n"
                           "ADR:;;A street whose name is far longer than the fifty letters of the field;Athens;;;\r\n"
                           "END:VCARD\r\n";
  PutCard("z.vcf", card);
  std::string out;
  EXPECT_EQ(Command(false, &out), 0) << out;
  EXPECT_NE(out.find("(the card keeps the whole value)"), std::string::npos) << out;
  EXPECT_EQ(CardText("z.vcf"), card);
  ASSERT_EQ(Records().size(), 1u);
  // The first name is stored in Latin letters without the accent: Ζωή becomes Zoe.
  EXPECT_EQ(Records().begin()->substr(0, 4), "Zoe|") << *Records().begin();
  EXPECT_EQ(Command(), 0);
  // The record now differs from the card for good. The next sync must not take that for an edit in
  // the book and write the shortened values onto the card.
  EXPECT_EQ(CardText("z.vcf"), card);
  EXPECT_NE(last_.find("1 unchanged"), std::string::npos) << last_;
}

TEST_F(VdirSync, ACardThatCannotBeReadIsLeftAloneWithItsRecord) {
  PairedBook();
  const auto people = Records();
  // Without its END:VCARD the card cannot be read. That must not pass for a removed card, which
  // would delete Carol's record.
  PutCard("carol.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nN:White;Carol\r\n");  // cut short
  PutCard("junk.vcf", "not a card at all\n");
  std::string out;
  EXPECT_EQ(Command(false, &out), 4) << out;
  EXPECT_NE(out.find("/v/carol.vcf: left as it is"), std::string::npos) << out;
  EXPECT_NE(out.find("/v/junk.vcf: left as it is"), std::string::npos) << out;
  EXPECT_EQ(Records(), people);
  // Not even flagged as deleted.
  EXPECT_EQ(Records(true).size(), 0u);
  // Mended, the card is in step again.
  PutCard("carol.vcf", Card("Carol", "White", "555 0123"));
  // Otherwise it would be reported again and the status would be 4.
  ASSERT_TRUE(fs_.Remove(Path("junk.vcf")).ok());
  EXPECT_EQ(Command(), 0) << last_;
  EXPECT_EQ(Records(), people);
}

TEST_F(VdirSync, ADryRunListsWhatWouldChangeAndWritesNothing) {
  PairedBook();
  Edit(0, {"Ann", "Smith", "", "", "", "", "555 0100"});
  PutCard("dan.vcf", Card("Dan", "Brown", "555 0222"));
  // After the edits above, so that only what the dry run itself writes could show.
  const auto before = Stamps();
  std::string out;
  EXPECT_EQ(Command(true, &out), 0) << out;
  EXPECT_NE(out.find(": would change to \"Ann Smith\" as in the book"), std::string::npos) << out;
  EXPECT_NE(out.find("book: would add \"Dan Brown\" from card dan.vcf"), std::string::npos) << out;
  EXPECT_NE(out.find("nothing was changed"), std::string::npos) << out;
  EXPECT_EQ(Stamps(), before);
}

TEST_F(VdirSync, ADryRunIntoAFolderWithoutABookListsTheCardsItWouldAdd) {
  platform::MemFileSystem empty;
  const std::string dan = Card("Dan", "Brown", "555 0222");
  // Written straight into this file system, since PutCard works on fs_; SetUp has not run on it,
  // so it has no book.
  empty.Bytes("/v/dan.vcf").assign(dan.begin(), dan.end());
  std::string out;
  EXPECT_EQ(Command(empty, true, &out), 0) << out;
  EXPECT_NE(out.find("no address book in book yet"), std::string::npos) << out;
  EXPECT_NE(out.find("book: would add \"Dan Brown\" from card dan.vcf"), std::string::npos) << out;
  // Opening a book to plan against must not create one.
  EXPECT_FALSE(empty.Exists("book/ZANTP.DTA"));
}

TEST_F(VdirSync, AnotherFolderIsRefusedUntilTheStateIsRemoved) {
  PairedBook();
  // An existing folder without cards. Taken for the old one, it would look as if every card had
  // been removed, and the records would be deleted to match.
  fs_.Bytes("/w/.keep");
  std::string out;
  EXPECT_EQ(Command(fs_, false, &out, "/w"), 1);
  EXPECT_NE(out.find("kept in step with /v, not /w"), std::string::npos) << out;
  EXPECT_FALSE(fs_.Exists("/w/" + CardOf("Ann")));
}

// A sync stopped at any one of its changes (killed there: nothing after it reaches the disk)
// or failing from it on (a full disk) is completed by the next, which leaves each person
// once on each side.
TEST_F(VdirSync, ASyncKilledOrFailingAtAnyChangeIsCompletedByTheNext) {
  // The steps below give the sync work of each kind: a card to change, to add and to delete, and a
  // record to change and to add, so the cuts fall into all of them.
  PairedBook();
  Edit(0, {"Ann", "Smith", "", "", "", "", "555 0100"});
  Add({"Eve", "Stone", "", "", "", "", "555 0555"});
  Delete(1);
  PutCard("carol.vcf", Card("Carol", "White", "555 0999", "EMAIL:carol@example.org\r\n"));
  PutCard("dan.vcf", Card("Dan", "Brown", "555 0222"));
  // A copy of the whole file system, put back before each run so that a cut meets the same work.
  const platform::MemFileSystem start = fs_;
  // The changes of a whole sync, and what it leaves.
  platform::FaultFileSystem counting(fs_);
  ASSERT_EQ(Command(counting), 0) << last_;
  const long changes = counting.changes();
  ASSERT_GT(changes, 20);  // the book's journal and indexes, the cards and the state
  const auto records = Records(), cards = CardPeople();
  ASSERT_EQ(records, cards);
  // Ann, Carol, Dan and Eve; Bob was deleted.
  ASSERT_EQ(records.size(), 4u);
  for (const bool killed : {true, false}) {
    for (long n = 1; n <= changes; ++n) {
      SCOPED_TRACE((killed ? "killed at change " : "the disk full from change ") + std::to_string(n) + " of " +
                   std::to_string(changes));
      fs_ = start;
      // Before the sync begins, since AfterPowerCut below depends on what was tracked while it
      // ran.
      fs_.TrackDurability();
      {
        platform::FaultFileSystem faulty(fs_);
        if (killed) {
          faulty.StopAt(n);
        } else {
          faulty.FailChangesFrom(n);
        }
        std::string out;
        const int status = Command(faulty, false, &out);
        // A killed program returns no status, so only the failing disk is held to one: the command
        // must report the failure.
        if (!killed) {
          EXPECT_EQ(status, 1) << out;
        }
      }
      // Only the kill loses what was not yet durable. After a full disk the files stay as the
      // failed sync left them, and the next one has to cope with exactly that.
      if (killed) fs_ = fs_.AfterPowerCut();
      // Status 0 also means that changes left half done on one side are not mistaken for
      // conflicts.
      EXPECT_EQ(Command(), 0) << last_;
      EXPECT_EQ(Records(), records);
      EXPECT_EQ(CardPeople(), cards);
      EXPECT_EQ(Command(), 0);
      EXPECT_NE(last_.find("book 0 added, 0 changed, 0 deleted; cards 0 added, 0 changed, 0 deleted"),
                std::string::npos)
          << last_;
    }
  }
}

// Hundreds of new cards go into the book as an import puts them there, all at once; killed
// anywhere in that, the next sync rebuilds the indexes and completes it.
TEST_F(VdirSync, ManyNewCardsAreAddedAtOnceAndAKillAmongThemLosesNothing) {
  // Different names and telephones throughout, P0 with 555 1000 up to P299 with 555 1299, so no
  // two cards pass for the same person.
  for (int i = 0; i < 300; ++i)
    PutCard("c" + std::to_string(i) + ".vcf", Card("P" + std::to_string(i), "Many", "555 " + std::to_string(1000 + i)));
  const platform::MemFileSystem start = fs_;
  platform::FaultFileSystem counting(fs_);
  ASSERT_EQ(Command(counting), 0) << last_;
  const long changes = counting.changes();
  const auto records = Records();
  ASSERT_EQ(records.size(), 300u);
  EXPECT_EQ(CardPeople(), records);
  // Trying every change would take too long, so about 25 are spread over the sync: with 1000
  // changes the step is 40 and n runs 1, 41, up to 961. Below 25 changes the division gives 0, and
  // the max keeps the loop moving.
  for (long n = 1; n <= changes; n += std::max(1L, changes / 25)) {
    SCOPED_TRACE("killed at change " + std::to_string(n) + " of " + std::to_string(changes));
    fs_ = start;
    fs_.TrackDurability();
    {
      platform::FaultFileSystem killed(fs_);
      killed.StopAt(n);
      // The status is ignored, as the program is taken to have died here.
      Command(killed);
    }
    fs_ = fs_.AfterPowerCut();
    EXPECT_EQ(Command(), 0) << last_;
    // 300 people and each once: a card added before the kill must be paired with its record, not
    // added again.
    EXPECT_EQ(Records(), records);
    EXPECT_EQ(CardPeople(), records);
  }
}

}  // namespace
}  // namespace zantp::tool
