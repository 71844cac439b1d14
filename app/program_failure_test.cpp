// Saves and deletes that fail part of the way through, and their retries, through the whole
// program: a change the user was told had failed leaves nothing of itself behind, and the
// retry stores it exactly once, in the data file and in both indexes.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/program_fixture_test.h"
#include "store/check.h"

namespace zantp::app {
namespace {

using testing::key::kCtrlEnd;
using testing::key::kEnter;
using testing::key::kQuit;
using testing::Script;
using Program = testing::ProgramFixture;

struct Retry {
  const char* what;
  Script keys;        // up to the key that saves (or answers the question)
  Script retry;       // what the user does after the message
  const char* lead;   // how the failure message begins
  int32_t records, live;  // in the data file afterwards, beside the book's fillers
  // The last name in the form after the retry keys, in the book without and with fillers.
  std::array<const char*, 2> shownAtEnd = {nullptr, nullptr};
};

// Every problem that the checker finds in the book's files, one line each.
std::string Problems(const std::string& folder) {
  const store::CheckReport report = store::CheckStoreFiles(platform::PosixFileSystem(), folder);
  std::string lines;
  for (const store::CheckFinding& f : report.findings) lines += store::CheckReport::Describe(f) + "\n";
  return lines;
}

TEST_F(Program, AChangeThatFailedAtAnyWriteLeavesNothingAndItsRetryStoresItOnce) {
  std::vector<Retry> retries;
  {
    Retry add{"an add", {}, {}, "Record not saved: ", 3, 3};
    add.keys.Press(kEnter).Type("da").Type("Cy").Press(testing::key::kTab).Type("Brown").Press(kCtrlEnd);
    add.retry.Press(kCtrlEnd);
    retries.push_back(add);
    Retry dropped{"an add, then abandoned", {}, {}, "Record not saved: ", 2, 2};
    dropped.keys = add.keys;
    dropped.retry.Press(testing::key::kEsc).Type("a").Type("nn");  // and on to the next record
    dropped.shownAtEnd = {"Smith", "Smith"};
    retries.push_back(dropped);
    // From the bottom record, whose entry the added key's split moves to another leaf.
    Retry bottom{"an add from the bottom, then abandoned", {}, {}, "Record not saved: ", 2, 2};
    bottom.keys.Press(kEnter).Type("nb").Press(testing::key::kLeft).Type("a");
    bottom.keys.Type("Cy").Press(testing::key::kTab).Type("Brown").Press(kCtrlEnd);
    bottom.retry.Press(testing::key::kEsc).Type("a").Type("np");  // and back to the one before
    bottom.shownAtEnd = {"Jones", "Zz33"};
    retries.push_back(bottom);
    // Bob Jones, the first in last-name order, gets another last name.
    Retry edit{"an edit of a key", {}, {}, "Record not saved: ", 2, 2};
    edit.keys.Press(kEnter).Type("de").Press(testing::key::kTab).Type("A").Press(kCtrlEnd);
    edit.retry.Press(kCtrlEnd);
    retries.push_back(edit);
    // Or, after the failure, another last name, or none: the indexes name the record by
    // what it holds.
    Retry other{"an edit of a key, then another", {}, {}, "Record not saved: ", 2, 2};
    other.keys = edit.keys;
    other.retry.Press(testing::key::kTab).Type("B").Press(kCtrlEnd);
    retries.push_back(other);
    Retry abandoned{"an edit of a key, then abandoned", {}, {}, "Record not saved: ", 2, 2};
    abandoned.keys = edit.keys;
    abandoned.retry.Press(testing::key::kEsc).Type("a");
    retries.push_back(abandoned);
    Retry kept{"a delete, not tried again", {}, {}, "Not deleted: ", 2, 2};
    kept.keys.Press(kEnter).Type("dd").Type("y");
    retries.push_back(kept);
    Retry del{"a delete", {}, {}, "Not deleted: ", 2, 1};
    del.keys.Press(kEnter).Type("dd").Type("y");
    del.retry.Press(kEnter).Type("y");  // the pull-down is back on Delete
    retries.push_back(del);
  }
  // Each write of the change in turn, and each sync, is the one that fails.
  struct Fault {
    const char* what;
    void (platform::FaultFileSystem::*failAt)(long);
    int atLeast;  // of the changes that fail (the data file and both indexes are written)
  };
  const Fault faultsToTry[] = {{"write", nullptr, 3}, {"sync", &platform::FaultFileSystem::FailSyncAt, 1}};
  for (const Fault& fault : faultsToTry) {
    auto failAt = [&](long n) {
      if (fault.failAt == nullptr)
        faults.FailWriteAt(n);
      else
        (faults.*fault.failAt)(n);
    };
    // Two books: one leaf, and a full leaf of "last" that the added key splits.
    for (int fillers : {0, 25}) {
      for (const Retry& r : retries) {
      int failed = 0;
      for (long n = 1; n <= 14; ++n) {
        SCOPED_TRACE(std::string(r.what) + ", " + fault.what + " " + std::to_string(n) + " fails, " +
                     std::to_string(fillers) + " fillers");
        for (const char* f : {"ZANTP.DTA", "I1ZANTP.INX", "I2ZANTP.INX", "ZANTP.JNL"}) std::remove(Path(f).c_str());
        std::vector<std::vector<std::string>> book = {{"Ann", "Smith"}, {"Bob", "Jones"}};
        for (int k = 0; k < fillers; ++k) book.push_back({"Zed", "Zz" + std::to_string(10 + k)});
        MakeBook(book);
        const size_t save = r.keys.Mark() - 1, message = r.keys.Mark();
        Script s = r.keys;
        s.Press(kEnter);  // dismisses the message
        for (KeyCode k : r.retry.keys) s.Press(k);
        const size_t end = s.Mark();
        s.Press(kQuit);

        run = std::make_unique<Run>(faults, dir.path(), allocate);
        run->device.keys = s.keys;
        bool wasFailure = false;
        Run* p = run.get();
        p->device.beforeRead = [&, p](size_t next) {
          if (next == save) failAt(n);
          if (next != message) return;
          failAt(0);
          wasFailure = p->Message(next).rfind(r.lead, 0) == 0;
          // Saved at the first go: nothing to retry.
          if (!wasFailure) p->device.keys.resize(message), p->device.keys.push_back(kQuit);
        };
        run->status = run->shell.Run();
        const char* shownAtEnd = r.shownAtEnd[fillers > 0 ? 1 : 0];
        const std::string shown = wasFailure && shownAtEnd ? run->Cells(end, 12, 46, 26) : "";
        run.reset();
        if (!wasFailure) continue;
        ++failed;
        if (shownAtEnd) {
          EXPECT_EQ(shown.substr(0, shown.find(' ')), shownAtEnd);
        }
        EXPECT_EQ(Problems(dir.path()), "");
        const store::CheckReport report = store::CheckStoreFiles(platform::PosixFileSystem(), dir.path());
        EXPECT_EQ(report.records, r.records + fillers);
        EXPECT_EQ(report.liveRecords, r.live + fillers);
      }
      EXPECT_GE(failed, fault.atLeast) << r.what << ": a failed " << fault.what << " fails the change";
      }
    }
  }
}

}  // namespace
}  // namespace zantp::app
