// A book kept in step with a CardDAV account through the programs people use for it: a real
// Radicale server holds the address book, vdirsyncer keeps two vdirs in step with it (vdir 1
// stands for the account's other clients, a phone or a web page; vdir 2 is the one that
// `zantp-tool sync` works on), and khard reads what zantp wrote. One server serves every
// test of the process, each test with an address book of its own. The tests skip, saying
// what is missing, where radicale or vdirsyncer is not installed (scripts/deps.sh installs
// them).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/temp_dir.h"
#include "tool/carddav_test_server.h"
#include "tool/peer_programs.h"

namespace zantp::tool {
namespace {

using testing::Installed;
using testing::Quoted;
using testing::RadicaleServer;
using testing::ReadText;
using testing::Shell;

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

// Writes a vCard 3.0 of the given lines (between VERSION and END) as <uid>.vcf into vdir.
void WriteCard(const std::string& vdir, const std::string& uid, const std::vector<std::string>& lines) {
  std::ofstream out(vdir + "/" + uid + ".vcf", std::ios::binary);
  out << "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" << uid << "\r\n";
  for (const std::string& line : lines) out << line << "\r\n";
  out << "END:VCARD\r\n";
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
    ASSERT_EQ(Vdirsyncer("discover"), 0) << ReadText(work_ / "vdirsyncer.log");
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

  static inline std::string missing_, failed_;
  static inline std::unique_ptr<platform::TempDir> serverFolder_;
  static inline std::unique_ptr<RadicaleServer> server_;
  static inline int books_ = 0;

  platform::TempDir work_;
  const std::string vdir1_ = work_ / "one/zantp", vdir2_ = work_ / "two/zantp";
};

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

}  // namespace
}  // namespace zantp::tool
