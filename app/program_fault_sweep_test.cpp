// A device that fails for good part of the way through a save, through the whole program:
// for an add, an edit and a delete, every change to the files from the k-th on fails (for
// every k until the run gets through untouched), the user leaves, and the next start runs
// on a sound device. What the screen said must be what the book holds then: "Record not
// saved" and "Not deleted" leave no trace, a saved change is there, and a change that the
// program said the next start might apply is there or not, once, and if the start wrote it
// from the journal it said so. No message of either run is cut at the edge of the line.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/program_fixture_test.h"
#include "commands/store_messages.h"
#include "store/check.h"

namespace zantp::app {
namespace {

using testing::key::kCtrlEnd;
using testing::key::kEnter;
using testing::key::kEsc;
using testing::key::kQuit;
using testing::Script;
using Program = testing::ProgramFixture;

enum class Told { kSaved, kNotSaved, kMayApply };

enum class Kind { kAdd, kEdit, kDelete };

struct Change {
  Kind kind;
  const char* what;
  Script keys;  // up to the key that saves, or answers the question
  Script after;  // what the user does after a failure message, before leaving
  std::string_view notSaved, mayApply;
};

// Every problem that the checker finds in the book's files, one line each.
std::string Problems(const std::string& folder) {
  const store::CheckReport report = store::CheckStoreFiles(platform::PosixFileSystem(), folder);
  std::string lines;
  for (const store::CheckFinding& f : report.findings) lines += store::CheckReport::Describe(f) + "\n";
  return lines;
}

// A message that runs to the end of the line was cut there.
bool Cut(const std::string& row) { return row.size() >= 79; }

TEST_F(Program, AFailingDeviceGetsOnlyTrueMessagesOnTheScreenAndAtTheNextStart) {
  std::vector<Change> changes;
  {
    Change add{Kind::kAdd, "an add", {}, {}, commands::kNotSaved, commands::kSaveMayApply};
    add.keys.Press(kEnter).Type("da").Type("Cy").Press(testing::key::kTab).Type("Brown").Press(kCtrlEnd);
    add.after.Press(kEsc).Type("a");
    changes.push_back(add);
    Change edit{Kind::kEdit, "an edit of a key", {}, {}, commands::kNotSaved, commands::kSaveMayApply};
    edit.keys.Press(kEnter).Type("de").Press(testing::key::kTab).Type("A").Press(kCtrlEnd);
    edit.after.Press(kEsc).Type("a");
    changes.push_back(edit);
    Change del{Kind::kDelete, "a delete", {}, {}, commands::kNotDeleted, commands::kDeleteMayApply};
    del.keys.Press(kEnter).Type("dd").Type("y");
    changes.push_back(del);
  }
  // The sweep's figures: for each change, how many runs ended how.
  std::map<std::string, int> figures;
  for (const Change& c : changes) {
    long k = 1;
    for (;; ++k) {
      SCOPED_TRACE(std::string(c.what) + ", every change from the " + std::to_string(k) + "th on fails");
      ASSERT_LT(k, 200) << "the sweep ends where nothing fails";
      for (const char* f : {"ZANTP.DTA", "I1ZANTP.INX", "I2ZANTP.INX", "ZANTP.JNL"}) std::remove(Path(f).c_str());
      MakeBook({{"Ann", "Smith"}, {"Bob", "Jones"}});

      const size_t save = c.keys.Mark() - 1, message = c.keys.Mark();
      Script s = c.keys;
      s.Press(kEnter);  // dismisses the message
      for (testing::KeyCode key : c.after.keys) s.Press(key);
      s.Press(kQuit).Press(kEnter, 4);  // and what a failed close asks
      run = std::make_unique<Run>(faults, dir.path(), allocate);
      run->device.keys = s.keys;
      Told told = Told::kSaved;
      std::vector<std::string> rows;
      Run* p = run.get();
      p->device.beforeRead = [&, p](size_t next) {
        rows.push_back(p->Row(next, 25));
        if (next == save) faults.FailChangesFrom(k);
        if (next != message) return;
        const std::string shown = p->Message(next);
        if (shown.rfind(c.notSaved, 0) == 0) {
          told = Told::kNotSaved;
        } else if (shown.rfind(c.mayApply, 0) == 0) {
          told = Told::kMayApply;
        } else {
          // Saved: the user leaves at once.
          p->device.keys.resize(message);
          p->device.keys.push_back(kQuit);
          for (int i = 0; i < 4; ++i) p->device.keys.push_back(kEnter);
        }
      };
      run->shell.Run();
      const bool failedAtAll = faults.stopped();
      faults.FailChangesFrom(0);
      run.reset();

      // The next start, on a sound device: every message it shows is dismissed.
      std::vector<std::string> startRows;
      bool toldReplay = false;
      run = std::make_unique<Run>(faults, dir.path(), allocate);
      run->device.keys.assign(12, kEnter);
      p = run.get();
      p->device.beforeRead = [&, p](size_t next) {
        const std::string row = p->Row(next, 25);
        startRows.push_back(row);
        if (p->Message(next).rfind("Applied from the last run", 0) == 0) toldReplay = true;
        if (next > 0 && row.find("ress any key") == std::string::npos) p->device.keys[next] = kQuit;
      };
      run->shell.Run();
      run.reset();

      // The book as a reindex (which that start asks for when it must) makes it.
      store::testing::RecordingUi quiet;
      store::Store book(platform::PosixFileSystem(), dir.path(), quiet);
      book.InitStore();
      store::StoreStatus opened = book.OpenStore();
      if (opened == store::kStatusAbnormalExit) {
        ASSERT_EQ(book.RebuildAllIndexes(), store::kStatusOk);
      }
      int live = 0, changed = 0, original = 0;
      ASSERT_EQ(book.ForEachDataRecord([&](store::RecNo, const store::DataRecord& r) {
        if (r.DeletedFlag() != 0) return true;
        ++live;
        const std::string first = r.Field(1), last = r.Field(2);
        if (c.kind == Kind::kAdd && first == "Cy") ++changed;
        if (c.kind == Kind::kEdit && first == "Bob") ++(last == "Jones" ? original : changed);
        return true;
      }), store::kStatusOk);
      book.CloseStore();
      EXPECT_EQ(Problems(dir.path()), "");

      bool applied = false;
      if (c.kind == Kind::kAdd) {
        EXPECT_LE(changed, 1) << "never twice";
        EXPECT_EQ(live, 2 + changed);
        applied = changed == 1;
      } else if (c.kind == Kind::kEdit) {
        EXPECT_EQ(changed + original, 1) << "once, old or new";
        EXPECT_EQ(live, 2);
        applied = changed == 1;
      } else {
        EXPECT_GE(live, 1);
        applied = live == 1;
      }
      const char* toldName = told == Told::kSaved ? "saved" : told == Told::kNotSaved ? "not saved" : "may apply";
      if (told == Told::kSaved) {
        EXPECT_TRUE(applied) << "a change reported saved is in the book";
      }
      if (told == Told::kNotSaved) {
        EXPECT_FALSE(applied) << "a change reported failed never appears later";
        EXPECT_FALSE(toldReplay);
      }
      for (const std::string& row : rows) EXPECT_FALSE(Cut(row)) << row;
      for (const std::string& row : startRows) EXPECT_FALSE(Cut(row)) << row;
      ++figures[std::string(c.what) + ": told " + toldName + ", " + (applied ? "applied" : "not applied") +
                (toldReplay ? ", replay named at the next start" : "")];
      if (!failedAtAll) break;
    }
    ++figures[std::string(c.what) + ": k from 1 to " + std::to_string(k)];
  }
  for (const auto& [what, runs] : figures) std::printf("  %s: %d\n", what.c_str(), runs);
}

}  // namespace
}  // namespace zantp::app
