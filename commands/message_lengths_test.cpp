// Every text that the program shows on the message line, with the longest causes and paths
// it can meet, fits the line with its tail: nothing is cut at the edge of the screen, and
// what is shortened keeps its cause readable and its tail whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/report.h"
#include "commands/store_messages.h"
#include "store/store.h"

namespace zantp::commands {
namespace {

// The leads of every store failure that the program shows.
const std::vector<std::string> kLeads = {
    std::string(kNotSaved), std::string(kSaveMayApply), std::string(kNotDeleted), std::string(kDeleteMayApply),
    "Cannot start: ", "Not closed properly: ", "Cannot read the record: ", "Cannot move: ",
    "Cannot find the record in the new order: ", kReportStopped, "Search stopped: ", "Reindex failed: ",
    "Pack failed: ", ""};

// Causes as the store and the file layer word them, in a folder of a long path.
std::vector<std::string> Causes() {
  const std::string folder = "/home/someone/with/a/rather/long/folder/name/for/the/address/book/of/the/family";
  const std::string dta = folder + "/ZANTP.DTA", i1 = folder + "/I1ZANTP.INX", jnl = folder + "/ZANTP.JNL";
  return {
      "",
      "cannot write " + dta + ": No space left on device",
      "injected failure: Input/output error",
      i1 + " page 3 slot 5: record 41 is beyond the 30 of " + dta,
      "page 0 of " + i1 + ": beyond the end of the file",
      "page 123456 of I2ZANTP.INX is not a leaf with a valid count",
      jnl + " holds 12 changes that the next start of the program writes into " + dta,
      i1 + " names 123456 records past the end of " + dta,
      i1 + " counts 1234567 deleted records, " + dta + " holds 1234566",
      dta + " ends inside record 1234567 (271 of its 272 bytes)",
      i1 + ": the chain of its leaves goes round in a loop",
      "The address book is read-only: " + dta + ": Read-only file system",
      std::string(300, 'e'),
  };
}

// The tail is whole at the end, and the text fits.
void ExpectFits(const std::string& text, const std::string& tail) {
  EXPECT_LE(text.size(), kMessageWidth) << text;
  EXPECT_EQ(text.substr(text.size() - std::min(text.size(), tail.size())), tail) << text;
}

TEST(MessageLine, EveryStoreFailureFitsWithItsTail) {
  for (const std::string& lead : kLeads)
    for (const std::string& cause : Causes()) {
      const std::string text = StoreErrorText(lead, cause);
      ExpectFits(text, std::string(kPressAnyKey));
      EXPECT_EQ(text.rfind(lead, 0), 0u) << text;
      // The cause is there to its end (its files by their names), or it says it was cut.
      std::string last = cause.substr(cause.rfind(' ') + 1);
      last = last.substr(last.rfind('/') + 1);
      if (cause.empty()) last = "input/output error";
      if (text.find(last) == std::string::npos) {
        EXPECT_NE(text.find("...; press any key"), std::string::npos) << text;
      }
      // What a start names alone, with no lead, keeps every file it names.
      for (const char* file : {"ZANTP.DTA", "I1ZANTP.INX", "ZANTP.JNL"}) {
        if (lead.empty() && cause.find(file) != std::string::npos && cause.find("holds 12 changes") == std::string::npos) {
          EXPECT_NE(text.find(file), std::string::npos) << text;
        }
      }
    }
}

TEST(MessageLine, EveryStatusAndTheListOfReplayedChangesFit) {
  for (int code = 1; code <= 12; ++code) {
    const std::string text = std::string(store::StatusMessages[code]) + "; press any key to continue...";
    EXPECT_LE(text.size(), kMessageWidth) << text;
  }
  std::vector<store::Store::ReplayedChange> changes;
  for (int i = 0; i < 6; ++i) {
    store::Store::ReplayedChange c;
    c.recNo = 1000000 + i;
    c.appended = i % 2 == 0;
    c.record.SetField(1, std::string(13, 'F').c_str());
    c.record.SetField(2, std::string(26, 'L').c_str());
    changes.push_back(c);
    ExpectFits(ReplayedText(changes), std::string(kPressAnyKey));
  }
  EXPECT_NE(ReplayedText(changes).find(" more"), std::string::npos) << "those left out are counted";
  changes.resize(1);
  EXPECT_NE(ReplayedText(changes).find("FFFF"), std::string::npos) << "one long name is shortened, not left out";
}

}  // namespace
}  // namespace zantp::commands
