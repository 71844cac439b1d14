// The export's cards go into the address book programs people have (abook, khard, Python's
// vobject) and come back through each program's own writing into `zantp-tool import`: every
// record and every field must survive as far as the program has a place for it. Each test
// skips, saying which program is missing, when that program is not installed
// (scripts/deps.sh installs them).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/temp_dir.h"
#include "store/store.h"
#include "store/test_support.h"
#include "tool/peer_programs.h"

namespace zantp::tool {
namespace {

using testing::Installed;
using testing::Quoted;
using testing::ReadText;
using testing::Shell;

using Texts = std::array<std::string, store::kFieldCount>;  // a record's fields, CP437

// Accents, empty fields, a name alone, two records alike, a long note, line breaks and a tab.
std::vector<Texts> Fixtures() {
  std::string note = "Call after 6; likes caf\x82, cr\x8Ame br\x96l\x82\x65 \\ Z\x81rich";
  note.resize(56, '.');
  return {
      {"Ana Luc\xA1" "a", "P\x82rez Garc\xA1" "a", "Calle Mayor 3, 2\xA7", "Madrid", "MD", "28013", "+34 600 555 0102", note},
      {"", "Acme Corporation", "", "", "", "", "555 0100", ""},
      {"Cher", "", "", "", "", "", "", ""},
      {"J\x81rgen", "M\x81ller", "Hauptstra\xE1\x65 5\r\nHinterhaus", "Berlin", "", "10115", "+49 30 123-4567",
       "ski trip\r\nback in May"},
      {"Ann", "Smith", "1 Road", "Leeds", "West Yorkshire", "LS1 4AP", "0113 496 0000", ""},
      {"Ann", "Smith", "1 Road", "Leeds", "West Yorkshire", "LS1 4AP", "0113 496 0000", ""},
      {"Zo\x89", "O'Brien", "", "Dublin", "", "", "", "tab\there"},
  };
}

class Peers : public ::testing::Test {
 protected:
  void SetUp() override {
    store::NullStoreUi ui;
    store::Store s(platform::PosixFileSystem(), book_.path(), ui);
    s.InitStore();
    s.OpenStore();
    for (const Texts& t : Fixtures()) {
      store::DataRecord r;
      for (int n = 1; n <= store::kFieldCount; ++n) r.SetField(n, t[static_cast<size_t>(n - 1)].c_str());
      s.WorkRecord = r;
      ASSERT_EQ(s.AppendRecord(), store::kStatusOk);
    }
    ASSERT_EQ(s.CloseStore(), store::kStatusOk);
    ASSERT_EQ(Tool("-C " + Quoted(book_.path()) + " export --vcard >" + Quoted(work_ / "book.vcf") + " 2>/dev/null"), 0);
    own_ = ImportedFrom(work_ / "book.vcf");  // zantp's own way back, which joins the line breaks
    ASSERT_EQ(own_.size(), Fixtures().size());
  }
  static int Tool(const std::string& args) { return Shell(std::string(ZANTP_TOOL_PATH) + " " + args); }
  // The records that zantp-tool import makes of file, sorted.
  // (With fit: import --fit, which cuts what is too long.)
  std::vector<Texts> ImportedFrom(const std::string& file, bool fit = false) {
    platform::TempDir into;
    const std::string log = work_ / "import.log";
    EXPECT_EQ(Tool("-C " + Quoted(into.path()) + " import " + (fit ? "--fit " : "") + Quoted(file) + " >" + Quoted(log) + " 2>&1"), 0)
        << ReadText(log) << ReadText(file);
    const std::string dta = ReadText(into / "ZANTP.DTA");
    std::vector<Texts> out;
    for (size_t at = 0; at + store::kRecordSize <= dta.size(); at += store::kRecordSize) {
      Texts t;
      for (int n = 1; n <= store::kFieldCount; ++n) {
        const store::FieldSlot& slot = store::kFieldSlots[static_cast<size_t>(n - 1)];
        t[static_cast<size_t>(n - 1)] = std::string(dta.c_str() + at + static_cast<size_t>(slot.offset));
      }
      out.push_back(t);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  // Field by field, both sorted.
  static void ExpectSame(std::vector<Texts> expected, const std::vector<Texts>& back, const std::string& peer) {
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(back.size(), expected.size()) << peer;
    for (size_t i = 0; i < back.size(); ++i)
      for (size_t f = 0; f < back[i].size(); ++f)
        EXPECT_EQ(back[i][f], expected[i][f]) << peer << ": record " << i << ", field " << f + 1;
  }

  platform::TempDir book_, work_;
  std::vector<Texts> own_;
};

// vobject reads every card of the file and writes each again as it holds it.
TEST_F(Peers, EveryFieldComesBackThroughVobject) {
  std::string python;
  for (const char* p : {"/usr/bin/python3", "python3"})
    if (python.empty() && Shell(std::string(p) + " -c 'import vobject' >/dev/null 2>&1") == 0) python = p;
  if (python.empty()) GTEST_SKIP() << "python3-vobject is not installed (scripts/deps.sh installs it)";
  const std::string script =
      "import sys, vobject\n"
      "cards = list(vobject.readComponents(open(sys.argv[1], encoding='utf-8').read()))\n"
      "open(sys.argv[2], 'w', encoding='utf-8', newline='').write(''.join(c.serialize() for c in cards))\n";
  std::ofstream(work_ / "rewrite.py") << script;
  ASSERT_EQ(Shell(python + " " + Quoted(work_ / "rewrite.py") + " " + Quoted(work_ / "book.vcf") + " " +
                  Quoted(work_ / "back.vcf")),
            0);
  ExpectSame(own_, ImportedFrom(work_ / "back.vcf"), "vobject");
}

// abook keeps every card, with its telephone, in its own file, and writes them out again as
// vCard. It has one name field, FN, and writes N from it split at the last blank (a single
// word as both names): that is all of the names that comes back, cut to the fields' widths
// by import --fit where the first name grows too long. Its vCard writer writes an address
// only with its street: a city, state or zip code without one stays in abook's own file
// (checked there) but does not come back.
TEST_F(Peers, EveryFieldComesBackThroughAbookButTheNamesAsOne) {
  if (!Installed("abook")) GTEST_SKIP() << "abook is not installed (scripts/deps.sh installs it)";
  const std::string home = "HOME=" + Quoted(work_.path()) + " ";
  ASSERT_EQ(Shell(home + "abook --convert --informat vcard --infile " + Quoted(work_ / "book.vcf") +
                  " --outformat abook --outfile " + Quoted(work_ / "addressbook")),
            0);
  ASSERT_EQ(Shell(home + "abook --convert --informat abook --infile " + Quoted(work_ / "addressbook") +
                  " --outformat vcard --outfile " + Quoted(work_ / "back.vcf")),
            0);
  std::vector<Texts> expected = own_;
  for (Texts& t : expected) {
    const std::string name = t[0].empty() ? t[1] : t[1].empty() ? t[0] : t[0] + " " + t[1];
    const size_t blank = name.rfind(' ');
    t[0] = (blank == std::string::npos ? name : name.substr(0, blank)).substr(0, 13);
    t[1] = (blank == std::string::npos ? name : name.substr(blank + 1)).substr(0, 26);
    if (t[2].empty()) t[3] = t[4] = t[5] = "";
  }
  const std::string own = ReadText(work_ / "addressbook");
  EXPECT_NE(own.find("\ncity=Dublin\n"), std::string::npos) << own;
  EXPECT_NE(own.find("\nphone=555 0100\n"), std::string::npos) << own;
  ExpectSame(expected, ImportedFrom(work_ / "back.vcf", true), "abook");
}

// khard shows every card of the vdir that export --vdir writes, and writes each again, from
// what it holds of it, into an address book of its own.
TEST_F(Peers, KhardShowsEveryCardOfTheVdirAndEveryFieldComesBack) {
  if (!Installed("khard")) GTEST_SKIP() << "khard is not installed (scripts/deps.sh installs it)";
  const std::string cards = work_ / "cards", back = work_ / "back";
  ASSERT_EQ(Tool("-C " + Quoted(book_.path()) + " export --vdir " + Quoted(cards) + " >/dev/null 2>&1"), 0);
  ASSERT_EQ(Shell("mkdir -p " + Quoted(back) + " " + Quoted(work_ / "config/khard")), 0);
  std::ofstream(work_ / "config/khard/khard.conf") << "[addressbooks]\n[[zantp]]\npath = " << cards
                                                   << "\n[[back]]\npath = " << back
                                                   << "\n[general]\neditor = true\nmerge_editor = true\n";
  const std::string khard = "XDG_CONFIG_HOME=" + Quoted(work_ / "config") + " khard ";
  ASSERT_EQ(Shell(khard + "list --parsable -a zantp >" + Quoted(work_ / "list") + " 2>&1"), 0) << ReadText(work_ / "list");
  std::vector<std::string> uids;
  std::istringstream list(ReadText(work_ / "list"));
  for (std::string line; std::getline(list, line);) uids.push_back(line.substr(0, line.find('\t')));
  ASSERT_EQ(uids.size(), Fixtures().size()) << ReadText(work_ / "list");
  for (const std::string& uid : uids) {
    EXPECT_EQ(ReadText(cards + "/" + uid + ".vcf").find("\r\nUID:" + uid + "\r\n") != std::string::npos, true) << uid;
    ASSERT_EQ(Shell(khard + "show --format yaml -a zantp " + Quoted("uid:" + uid) + " >" + Quoted(work_ / "card.yaml") +
                    " && " + khard + "new -a back -i " + Quoted(work_ / "card.yaml") + " >/dev/null 2>&1"),
              0)
        << uid;
  }
  ASSERT_EQ(Shell("cat " + Quoted(back) + "/*.vcf >" + Quoted(work_ / "back.vcf")), 0);
  ExpectSame(own_, ImportedFrom(work_ / "back.vcf"), "khard");
}

}  // namespace
}  // namespace zantp::tool
