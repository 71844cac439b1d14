// A book kept in step with a CardDAV account through the programs people use for it: a real
// Radicale server holds the address book, vdirsyncer keeps two vdirs in step with it (vdir 1
// stands for the account's other clients, a phone or a web page; vdir 2 is the one that
// `zantp-tool sync` works on), and khard reads what zantp wrote. One server serves every
// test of the process, each test with an address book of its own. The tests skip, saying
// what is missing, where radicale or vdirsyncer is not installed (scripts/deps.sh installs
// them).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/temp_dir.h"
#include "store/store.h"
#include "tool/carddav_test_server.h"
#include "tool/peer_programs.h"

namespace zantp::tool {
namespace {

using testing::Installed;
using testing::Quoted;
using testing::RadicaleServer;
using testing::ReadText;
using testing::Shell;

using Texts = std::array<std::string, store::kFieldCount>;  // a record's fields, CP437

// A card as a set of its unfolded lines without their line ends: the same card whatever
// order and line ends a program writes it in.
using CardLines = std::set<std::string>;

CardLines Unfolded(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!lines.empty() && !line.empty() && (line[0] == ' ' || line[0] == '\t'))
      lines.back() += line.substr(1);
    else if (!line.empty())
      lines.push_back(line);
  }
  return CardLines(lines.begin(), lines.end());
}

// The cards of a vdir by their UID.
std::map<std::string, CardLines> Cards(const std::string& vdir) {
  std::map<std::string, CardLines> out;
  if (!std::filesystem::is_directory(vdir)) return out;
  for (const auto& entry : std::filesystem::directory_iterator(vdir)) {
    if (entry.path().extension() != ".vcf") continue;
    const CardLines card = Unfolded(ReadText(entry.path()));
    std::string uid = entry.path().stem();
    for (const std::string& line : card)
      if (line.rfind("UID:", 0) == 0) uid = line.substr(4);
    out[uid] = card;
  }
  return out;
}

// A vCard 3.0 of the given lines (those between VERSION and END).
std::string VCard(const std::vector<std::string>& lines) {
  std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
  for (const std::string& line : lines) card += line + "\r\n";
  return card + "END:VCARD\r\n";
}

// Writes the card of uid and the given lines as <uid>.vcf into vdir, as a phone's client does.
void WriteCard(const std::string& vdir, const std::string& uid, std::vector<std::string> lines) {
  lines.insert(lines.begin(), "UID:" + uid);
  std::ofstream(vdir + "/" + uid + ".vcf", std::ios::binary) << VCard(lines);
}

// What a phone puts into the account: names with accents, a company alone, more than one
// telephone, and properties that the book has no field for.
const std::map<std::string, std::vector<std::string>>& PhoneCards() {
  static const std::map<std::string, std::vector<std::string>> cards = {
      {"phone-ann", {"FN:Ann Smith", "N:Smith;Ann;;;", "TEL;TYPE=CELL:+44 7700 900123", "TEL;TYPE=HOME:0113 496 0000",
                     "EMAIL;TYPE=INTERNET:ann@example.org", "BDAY:1980-02-03", "X-PHONE-RINGTONE:bells",
                     "ADR;TYPE=HOME:;;1 Road;Leeds;West Yorkshire;LS1 4AP;UK"}},
      {"phone-juergen", {"FN:Jürgen Müller", "N:Müller;Jürgen;;;", "ADR;TYPE=WORK:;;Hauptstraße 5;Berlin;;10115;",
                         "NOTE:ski trip\\, back in May"}},
      {"phone-acme", {"FN:Acme Corporation", "ORG:Acme Corporation", "TEL:555 0100"}},
  };
  return cards;
}

class SyncPeers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!Installed("vdirsyncer")) {
      missing_ = "vdirsyncer is not installed (scripts/deps.sh installs it)";
      return;
    }
    missing_ = RadicaleServer::Missing();
    if (!missing_.empty()) return;
    serverFolder_ = std::make_unique<platform::TempDir>();
    server_ = std::make_unique<RadicaleServer>(serverFolder_->path());
    failed_ = server_->Start();
  }
  static void TearDownTestSuite() {
    server_.reset();
    serverFolder_.reset();
  }

  // An address book of this test's own on the server, two vdirs paired with it through
  // vdirsyncer, and its discovery of them.
  void SetUp() override {
    if (!missing_.empty()) GTEST_SKIP() << missing_;
    ASSERT_EQ(failed_, "");
    const std::string book = "book" + std::to_string(++books_);
    ASSERT_EQ(server_->MakeAddressBook(book), "");
    ASSERT_EQ(Shell("mkdir -p " + Quoted(vdir1_) + " " + Quoted(vdir2_) + " " + Quoted(work_ / "home")), 0);
    std::ofstream config(work_ / "vdirsyncer.conf");
    config << "[general]\nstatus_path = \"" << work_ / "status" << "/\"\n";
    for (const std::string side : {"one", "two"}) {
      // The local folder "zantp" of the pair is the vdir; the server's address book is `book`.
      config << "\n[pair " << side << "]\na = \"" << side << "_local\"\nb = \"" << side << "_remote\"\n"
             << "collections = [[\"zantp\", \"zantp\", \"" << book << "\"]]\n"
             << "\n[storage " << side << "_local]\ntype = \"filesystem\"\npath = \"" << work_ / side
             << "/\"\nfileext = \".vcf\"\n"
             << "\n[storage " << side << "_remote]\ntype = \"carddav\"\nurl = \"" << server_->url() << "\"\n"
             << "username = \"" << server_->user() << "\"\n"
             << "password.fetch = [\"command\", \"cat\", \"" << server_->passwordFile() << "\"]\n";
    }
    config.close();
    ASSERT_EQ(Vdirsyncer("discover --no-list"), 0) << ReadText(work_ / "vdirsyncer.log");
  }

  // Runs vdirsyncer with this test's config and home, reading nothing from the terminal;
  // its exit status (its output is in vdirsyncer.log).
  int Vdirsyncer(const std::string& args) {
    return Shell(Environment() + "vdirsyncer -c " + Quoted(work_ / "vdirsyncer.conf") + " " + args + " </dev/null >" +
                 Quoted(work_ / "vdirsyncer.log") + " 2>&1");
  }
  // One vdirsyncer sync of the pair of vdir 1 and then one of vdir 2, as two clients of the
  // account would: what vdir 1 holds new reaches vdir 2 (and the other way).
  void SyncOneThenTwo() {
    ASSERT_EQ(Vdirsyncer("sync one"), 0) << ReadText(work_ / "vdirsyncer.log");
    ASSERT_EQ(Vdirsyncer("sync two"), 0) << ReadText(work_ / "vdirsyncer.log");
  }
  void SyncTwoThenOne() {
    ASSERT_EQ(Vdirsyncer("sync two"), 0) << ReadText(work_ / "vdirsyncer.log");
    ASSERT_EQ(Vdirsyncer("sync one"), 0) << ReadText(work_ / "vdirsyncer.log");
  }
  // HOME and the XDG folders of this test, so that no config of the machine's or the user's
  // is read.
  std::string Environment() const {
    const std::string home = work_ / "home";
    return "HOME=" + Quoted(home) + " XDG_CONFIG_HOME=" + Quoted(home + "/.config") + " XDG_DATA_HOME=" +
           Quoted(home + "/.local/share") + " XDG_CACHE_HOME=" + Quoted(home + "/.cache") + " ";
  }

  // zantp-tool sync of the book with vdir 2: its exit status; what it wrote on standard
  // output in *listed.
  int ZantpSync(std::string* listed = nullptr) {
    const int status = Tool("-C " + Quoted(book_.path()) + " sync " + Quoted(vdir2_) + " >" + Quoted(work_ / "sync.out") +
                            " 2>" + Quoted(work_ / "sync.err"));
    if (listed) *listed = ReadText(work_ / "sync.out");
    return status;
  }
  static int Tool(const std::string& args) { return Shell(std::string(ZANTP_TOOL_PATH) + " " + args); }
  std::string SyncOutput() const { return ReadText(work_ / "sync.out") + ReadText(work_ / "sync.err"); }
  // A zantp sync that lists a conflict (exit status 4), and its changes taken to the account
  // and vdir 1.
  void SyncListingAConflict() {
    std::string listed;
    ASSERT_EQ(ZantpSync(&listed), 4) << SyncOutput();
    EXPECT_NE(listed.find("conflict"), std::string::npos) << listed;
    ASSERT_NO_FATAL_FAILURE(SyncTwoThenOne());
  }

  // The phone's cards written into vdir 1 and brought through the server and vdir 2 into the
  // book by its first sync.
  void BringPhoneCardsIntoTheBook() {
    for (const auto& [uid, lines] : PhoneCards()) WriteCard(vdir1_, uid, lines);
    ASSERT_NO_FATAL_FAILURE(SyncOneThenTwo());
    ASSERT_EQ(ZantpSync(), 0) << SyncOutput();
  }

  // The live records of the book, sorted.
  std::vector<Texts> LiveRecords() const {
    const std::string dta = ReadText(book_ / store::kDataFileName);
    std::vector<Texts> out;
    for (size_t at = 0; at + store::kRecordSize <= dta.size(); at += store::kRecordSize) {
      if (dta[at + store::kDeletedFlagOffset] != 0 || dta[at + store::kDeletedFlagOffset + 1] != 0) continue;
      Texts t;
      for (int n = 1; n <= store::kFieldCount; ++n)
        t[static_cast<size_t>(n - 1)] = std::string(dta.c_str() + at + static_cast<size_t>(store::kFieldSlots[n - 1].offset));
      out.push_back(t);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  // Changes field n of the live record whose last name is `last` to value (or, with n 0,
  // deletes the record), as the program saves an edit.
  void ChangeInBook(const std::string& last, int n, const std::string& value) {
    store::NullStoreUi ui;
    store::Store s(platform::PosixFileSystem(), book_.path(), ui);
    s.InitStore();
    ASSERT_EQ(s.OpenStore(), store::kStatusOk) << s.LastError;
    store::RecNo found = -1;
    const auto look = [&](store::RecNo recNo, const store::DataRecord& r) {
      if (r.DeletedFlag() == 0 && last == r.Field(2)) found = recNo;
      return found < 0;
    };
    ASSERT_EQ(s.ForEachDataRecord(look), store::kStatusOk);
    ASSERT_GE(found, 0) << last;
    s.CurrentRecNo = found;
    ASSERT_EQ(s.ReadRecord(found, s.WorkRecord, s.CurrentRecord), store::kStatusOk);
    if (n == 0) {
      EXPECT_GE(s.DeleteRecord(), store::kStatusOk) << s.LastError;
    } else {
      s.WorkRecord.SetField(n, value.c_str());
      EXPECT_EQ(s.UpdateRecord(), store::kStatusOk) << s.LastError;
    }
    ASSERT_EQ(s.CloseStore(), store::kStatusOk);
  }

  // Adds the contact of a card to the book with zantp-tool import.
  void ImportIntoBook(const std::vector<std::string>& lines) {
    std::ofstream(work_ / "new.vcf", std::ios::binary) << VCard(lines);
    ASSERT_EQ(Tool("-C " + Quoted(book_.path()) + " import " + Quoted(work_ / "new.vcf") + " >" + Quoted(work_ / "import.log") +
                   " 2>&1"),
              0)
        << ReadText(work_ / "import.log");
  }

  static inline std::string missing_, failed_;
  static inline std::unique_ptr<platform::TempDir> serverFolder_;
  static inline std::unique_ptr<RadicaleServer> server_;
  static inline int books_ = 0;

  platform::TempDir work_, book_;
  const std::string vdir1_ = work_ / "one/zantp", vdir2_ = work_ / "two/zantp";
};

TEST_F(SyncPeers, CardsWrittenInOneVdirReachTheOtherThroughTheServerWhole) {
  for (const auto& [uid, lines] : PhoneCards()) WriteCard(vdir1_, uid, lines);
  SyncOneThenTwo();
  const auto sent = Cards(vdir1_), arrived = Cards(vdir2_);
  ASSERT_EQ(arrived.size(), PhoneCards().size());
  for (const auto& [uid, card] : sent) {
    ASSERT_EQ(arrived.count(uid), 1u) << uid;
    EXPECT_EQ(arrived.at(uid), card) << uid;
  }
}

// The card of cards that holds a line beginning with `start`, or none.
const CardLines* CardWith(const std::map<std::string, CardLines>& cards, const std::string& start) {
  for (const auto& [uid, card] : cards)
    for (const std::string& line : card)
      if (line.rfind(start, 0) == 0) return &card;
  return nullptr;
}

bool Holds(const CardLines& card, const std::string& start) {
  return std::any_of(card.begin(), card.end(), [&](const std::string& line) { return line.rfind(start, 0) == 0; });
}

// The fields as import maps the cards (the names from N, a company's name as its last name,
// the preferred or home address, the mobile number where none is preferred) but for the
// notes, which hold the note alone; in code page 437.
std::vector<Texts> PhoneRecords() {
  return {
      {"", "Acme Corporation", "", "", "", "", "555 0100", ""},
      {"Ann", "Smith", "1 Road", "Leeds", "West Yorkshire", "LS1 4AP", "+44 7700 900123", ""},
      {"J\x81rgen", "M\x81ller", "Hauptstra\xE1\x65 5", "Berlin", "", "10115", "", "ski trip, back in May"},
  };
}

TEST_F(SyncPeers, ContactsOfTheAccountArriveInTheBook) {
  ASSERT_NO_FATAL_FAILURE(BringPhoneCardsIntoTheBook());
  EXPECT_EQ(LiveRecords(), PhoneRecords());
}

// A book kept before the account was: its record of a person the phone knows too is paired
// with the phone's card, not doubled, and each gets the fields only the other had.
TEST_F(SyncPeers, TheFirstSyncPairsARecordWithTheCardOfTheSamePerson) {
  ASSERT_NO_FATAL_FAILURE(ImportIntoBook({"N:Smith;Ann;;;", "NOTE:met at school"}));
  for (const auto& [uid, lines] : PhoneCards()) WriteCard(vdir1_, uid, lines);
  ASSERT_NO_FATAL_FAILURE(SyncOneThenTwo());
  ASSERT_EQ(ZantpSync(), 0) << SyncOutput();
  ASSERT_NO_FATAL_FAILURE(SyncTwoThenOne());

  std::vector<Texts> expected = PhoneRecords();
  expected[1][7] = "met at school";  // Ann
  EXPECT_EQ(LiveRecords(), expected);
  const auto cards = Cards(vdir1_);
  EXPECT_EQ(cards.size(), PhoneCards().size());
  ASSERT_EQ(cards.count("phone-ann"), 1u);
  EXPECT_TRUE(cards.at("phone-ann").count("NOTE:met at school"));
  EXPECT_TRUE(cards.at("phone-ann").count("EMAIL;TYPE=INTERNET:ann@example.org"));
}

TEST_F(SyncPeers, ACardEditedAndOneDeletedOnThePhoneChangeTheBook) {
  ASSERT_NO_FATAL_FAILURE(BringPhoneCardsIntoTheBook());
  std::vector<std::string> ann = PhoneCards().at("phone-ann");
  ann[2] = "TEL;TYPE=CELL:+44 7700 900999";
  WriteCard(vdir1_, "phone-ann", ann);
  std::filesystem::remove(vdir1_ + "/phone-acme.vcf");
  ASSERT_NO_FATAL_FAILURE(SyncOneThenTwo());
  ASSERT_EQ(ZantpSync(), 0) << SyncOutput();
  std::vector<Texts> expected = PhoneRecords();
  expected.erase(expected.begin());  // Acme
  expected[0][6] = "+44 7700 900999";
  EXPECT_EQ(LiveRecords(), expected);
}

TEST_F(SyncPeers, ARecordEditedAddedAndDeletedInTheBookReachesTheAccount) {
  ASSERT_NO_FATAL_FAILURE(BringPhoneCardsIntoTheBook());
  ASSERT_NO_FATAL_FAILURE(ChangeInBook("Smith", 4, "York"));
  ASSERT_NO_FATAL_FAILURE(ChangeInBook("Acme Corporation", 0, ""));
  ASSERT_NO_FATAL_FAILURE(ImportIntoBook({"FN:Cy Brown", "N:Brown;Cy;;;", "TEL:020 7946 0000"}));
  ASSERT_EQ(ZantpSync(), 0) << SyncOutput();
  ASSERT_NO_FATAL_FAILURE(SyncTwoThenOne());

  const auto cards = Cards(vdir1_);
  EXPECT_EQ(cards.size(), 3u);
  ASSERT_EQ(cards.count("phone-ann"), 1u);
  EXPECT_TRUE(Holds(cards.at("phone-ann"), "ADR;TYPE=HOME:;;1 Road;York;West Yorkshire;LS1 4AP;"));
  EXPECT_FALSE(Holds(cards.at("phone-ann"), "ADR;TYPE=HOME:;;1 Road;Leeds;"));
  EXPECT_EQ(cards.count("phone-acme"), 0u) << "the record deleted in the book";
  const CardLines* added = CardWith(cards, "N:Brown;Cy;");
  ASSERT_NE(added, nullptr);
  EXPECT_TRUE(Holds(*added, "TEL:020 7946 0000"));
  EXPECT_EQ(Cards(vdir1_), Cards(vdir2_));
}

TEST_F(SyncPeers, PropertiesTheBookHasNoFieldForSurviveAnEditInTheBook) {
  ASSERT_NO_FATAL_FAILURE(BringPhoneCardsIntoTheBook());
  const auto before = Cards(vdir1_);
  ASSERT_NO_FATAL_FAILURE(ChangeInBook("Smith", 8, "met at the fair"));
  ASSERT_EQ(ZantpSync(), 0) << SyncOutput();
  ASSERT_NO_FATAL_FAILURE(SyncTwoThenOne());

  const auto cards = Cards(vdir1_);
  ASSERT_EQ(cards.count("phone-ann"), 1u);
  const CardLines& ann = cards.at("phone-ann");
  EXPECT_TRUE(Holds(ann, "NOTE:met at the fair"));
  for (const char* kept : {"EMAIL;TYPE=INTERNET:ann@example.org", "BDAY:1980-02-03", "X-PHONE-RINGTONE:bells",
                           "TEL;TYPE=HOME:0113 496 0000", "TEL;TYPE=CELL:+44 7700 900123"})
    EXPECT_TRUE(ann.count(kept)) << kept;
  EXPECT_EQ(cards.at("phone-juergen"), before.at("phone-juergen")) << "a card whose record is unchanged";
}

TEST_F(SyncPeers, AnEditOnBothSidesIsAConflictThatKeepsBothVersionsOnBothSides) {
  ASSERT_NO_FATAL_FAILURE(BringPhoneCardsIntoTheBook());
  ASSERT_NO_FATAL_FAILURE(ChangeInBook("Smith", 8, "edited in the book"));
  std::vector<std::string> phone = PhoneCards().at("phone-ann");
  phone.push_back("NOTE:edited on the phone");
  WriteCard(vdir1_, "phone-ann", phone);
  ASSERT_NO_FATAL_FAILURE(SyncOneThenTwo());

  ASSERT_NO_FATAL_FAILURE(SyncListingAConflict());

  std::vector<std::string> notes;
  for (const Texts& t : LiveRecords())
    if (t[1] == "Smith") notes.push_back(t[7]);
  std::sort(notes.begin(), notes.end());
  EXPECT_EQ(notes, (std::vector<std::string>{"edited in the book", "edited on the phone"}));
  for (const std::string& vdir : {vdir1_, vdir2_}) {
    const auto cards = Cards(vdir);
    EXPECT_EQ(cards.size(), PhoneCards().size() + 1) << vdir;
    EXPECT_NE(CardWith(cards, "NOTE:edited in the book"), nullptr) << vdir;
    EXPECT_NE(CardWith(cards, "NOTE:edited on the phone"), nullptr) << vdir;
  }
}

// A card deleted on the phone whose record was edited in the book meanwhile: the edit is kept,
// and its card goes back to the account.
TEST_F(SyncPeers, ARecordEditedInTheBookOutlivesTheDeletionOfItsCardOnThePhone) {
  ASSERT_NO_FATAL_FAILURE(BringPhoneCardsIntoTheBook());
  ASSERT_NO_FATAL_FAILURE(ChangeInBook("Smith", 8, "edited in the book"));
  std::filesystem::remove(vdir1_ + "/phone-ann.vcf");
  ASSERT_NO_FATAL_FAILURE(SyncOneThenTwo());
  ASSERT_NO_FATAL_FAILURE(SyncListingAConflict());

  std::vector<Texts> expected = PhoneRecords();
  expected[1][7] = "edited in the book";
  EXPECT_EQ(LiveRecords(), expected);
  const auto cards = Cards(vdir1_);
  EXPECT_EQ(cards.size(), PhoneCards().size());
  EXPECT_NE(CardWith(cards, "NOTE:edited in the book"), nullptr);
}

// A record deleted in the book whose card was edited on the phone meanwhile: the card stays,
// and the book has its version again.
TEST_F(SyncPeers, ACardEditedOnThePhoneOutlivesTheDeletionOfItsRecordInTheBook) {
  ASSERT_NO_FATAL_FAILURE(BringPhoneCardsIntoTheBook());
  ASSERT_NO_FATAL_FAILURE(ChangeInBook("Smith", 0, ""));
  std::vector<std::string> phone = PhoneCards().at("phone-ann");
  phone.push_back("NOTE:edited on the phone");
  WriteCard(vdir1_, "phone-ann", phone);
  ASSERT_NO_FATAL_FAILURE(SyncOneThenTwo());
  ASSERT_NO_FATAL_FAILURE(SyncListingAConflict());

  std::vector<Texts> expected = PhoneRecords();
  expected[1][7] = "edited on the phone";
  EXPECT_EQ(LiveRecords(), expected);
  const auto cards = Cards(vdir1_);
  ASSERT_EQ(cards.count("phone-ann"), 1u);
  EXPECT_TRUE(cards.at("phone-ann").count("NOTE:edited on the phone"));
}

// Every file of a folder (not its subfolders) with its bytes and time of change.
std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> Snapshot(const std::string& folder) {
  std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> out;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_regular_file())
      out[entry.path().filename()] = {ReadText(entry.path()), std::filesystem::last_write_time(entry.path())};
  return out;
}

// After a round trip through the account, the cards that vdirsyncer wrote into vdir 2 (as
// the server sent them: its own order of properties, its own line ends) are in step: the
// next sync changes neither the book nor the vdir.
TEST_F(SyncPeers, ASyncWithNothingChangedChangesNoFile) {
  ASSERT_NO_FATAL_FAILURE(BringPhoneCardsIntoTheBook());
  ASSERT_NO_FATAL_FAILURE(ImportIntoBook({"FN:Cy Brown", "N:Brown;Cy;;;"}));
  ASSERT_EQ(ZantpSync(), 0) << SyncOutput();
  ASSERT_NO_FATAL_FAILURE(SyncTwoThenOne());
  ASSERT_NO_FATAL_FAILURE(SyncOneThenTwo());
  const auto book = Snapshot(book_.path()), vdir = Snapshot(vdir2_);
  ASSERT_EQ(ZantpSync(), 0) << SyncOutput();
  EXPECT_TRUE(Snapshot(book_.path()) == book);
  EXPECT_TRUE(Snapshot(vdir2_) == vdir);
}

// khard, with a config of nothing but an address book on the vdir that zantp wrote, lists
// the contacts that came from the account and the one added in the book.
TEST_F(SyncPeers, KhardListsEveryContactOfTheVdir) {
  if (!Installed("khard")) GTEST_SKIP() << "khard is not installed (scripts/deps.sh installs it)";
  ASSERT_NO_FATAL_FAILURE(BringPhoneCardsIntoTheBook());
  ASSERT_NO_FATAL_FAILURE(ImportIntoBook({"FN:Cy Brown", "N:Brown;Cy;;;"}));
  ASSERT_EQ(ZantpSync(), 0) << SyncOutput();
  ASSERT_EQ(Shell("mkdir -p " + Quoted(work_ / "home/.config/khard")), 0);
  std::ofstream(work_ / "home/.config/khard/khard.conf") << "[addressbooks]\n[[zantp]]\npath = " << vdir2_ << "/\n";
  ASSERT_EQ(Shell(Environment() + "khard list --parsable >" + Quoted(work_ / "list") + " 2>&1"), 0)
      << ReadText(work_ / "list");
  std::vector<std::string> names;
  std::istringstream list(ReadText(work_ / "list"));
  for (std::string line; std::getline(list, line);) {
    const size_t tab = line.find('\t');
    names.push_back(line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1));
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Acme Corporation", "Ann Smith", "Cy Brown", "Jürgen Müller"}))
      << ReadText(work_ / "list");
}

}  // namespace
}  // namespace zantp::tool
