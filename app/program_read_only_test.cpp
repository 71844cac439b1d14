// A book that can only be read, through the whole program: a read-only data file or index,
// a read-only folder, a read-only mount. It opens for reading, says so first, can be browsed
// and counted, and every command that would change it says why it cannot and changes
// nothing. A book that cannot be read at all is refused with a status that is not 0.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>

#include "app/program_fixture_test.h"

namespace zantp::app {
namespace {

using testing::key::kEnter;
using testing::key::kEsc;
using testing::Script;
using Program = testing::ProgramFixture;

struct Kind {
  const char* what;
  int code;                 // EROFS or EACCES
  const char* readOnlyFile;  // the one file that cannot be written, or nullptr for all
  bool readOnlyFolder;
};

const Kind kKinds[] = {
    {"a read-only mount", EROFS, nullptr, true},
    {"a read-only data file", EACCES, "ZANTP.DTA", false},
    {"a read-only index", EACCES, "I2ZANTP.INX", false},
    {"a read-only folder whose files could be written", EACCES, "(none)", true},
};

// The files of the book, byte for byte.
std::vector<std::vector<uint8_t>> Files(Program& p) {
  return {p.Bytes("ZANTP.DTA"), p.Bytes("I1ZANTP.INX"), p.Bytes("I2ZANTP.INX")};
}

TEST_F(Program, AReadOnlyBookIsBrowsedAndRefusesEveryChange) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.what);
    for (const char* f : {"ZANTP.DTA", "I1ZANTP.INX", "I2ZANTP.INX"}) std::remove(Path(f).c_str());
    MakeBook({{"Ann", "Smith"}, {"Bob", "Jones"}, {"Cy", "Brown"}});
    const auto before = Files(*this);
    platform::ReadOnlyFileSystem readOnly(platform::PosixFileSystem(), kind.code);
    readOnly.readOnlyFolder = kind.readOnlyFolder;
    const std::string only = kind.readOnlyFile ? kind.readOnlyFile : "";
    readOnly.readOnlyFile = [only](const std::string& path) {
      return only.empty() || std::filesystem::path(path).filename() == only;
    };
    struct Step {
      const char* what;
      Script keys;          // from the bar, after the start's messages
      std::string message;  // on the line at the end of the keys, from its start
    };
    const std::string refused = "The address book is read-only: ";
    std::vector<Step> steps;
    steps.push_back({"next", Script().Type("nn"), ""});
    steps.push_back({"totals", Script().Type("qn"), "Active records : 3, deleted records : 0."});
    steps.push_back({"add", Script().Type("da"), refused});
    steps.push_back({"edit", Script().Type("de"), refused});
    steps.push_back({"delete", Script().Type("dd"), refused});
    steps.push_back({"reindex", Script().Type("mr"), refused});
    steps.push_back({"pack", Script().Type("mp"), refused});
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      Script s;
      s.Press(kEnter);  // the notice
      const size_t first = s.Mark();
      s.Press(kEnter);  // the book is read-only
      for (testing::KeyCode k : step.keys.keys) s.Press(k);
      const size_t shown = s.Mark();
      if (!step.message.empty()) s.Press(kEnter);
      s.Press(kEsc).Type("y");  // the pull-down and the exit question
      run = std::make_unique<Run>(readOnly, dir.path(), allocate);
      run->device.keys = s.keys;
      run->status = run->shell.Run();
      EXPECT_EQ(run->status, 0);
      ASSERT_GT(run->device.screens.size(), shown);
      EXPECT_EQ(run->Message(first).rfind(refused, 0), 0u) << "the first message: " << run->Message(first);
      EXPECT_LE(run->Row(first, 25).size(), 78u);
      if (step.message.empty()) {
        EXPECT_EQ(run->Cells(shown, 12, 46, 5), "Jones") << "the next record is shown";
      } else {
        EXPECT_EQ(run->Message(shown).rfind(step.message, 0), 0u) << run->Message(shown);
      }
      run.reset();
      EXPECT_EQ(Files(*this), before) << "nothing changed";
      EXPECT_FALSE(std::filesystem::exists(Path("ZANTP.JNL")));
    }
  }
}

TEST_F(Program, AReadOnlyFolderWithAJournalSaysWhyItShowsNoRecord) {
  MakeBook({{"Ann", "Smith"}});
  {
    // A run that saved a change and was killed: its journal stays behind, ValidFlag 0.
    store::testing::RecordingUi quiet;
    store::Store killed(platform::PosixFileSystem(), dir.path(), quiet);
    killed.InitStore();
    ASSERT_EQ(killed.OpenStore(), store::kStatusOk);
    killed.WorkRecord = killed.CurrentRecord;
    killed.WorkRecord.SetField(3, "1 Elm St");
    ASSERT_EQ(killed.UpdateRecord(), store::kStatusOk);
  }
  ASSERT_TRUE(std::filesystem::exists(Path("ZANTP.JNL")));
  platform::ReadOnlyFileSystem readOnly(platform::PosixFileSystem(), EROFS);
  Script s;
  s.Press(kEnter).Press(kEnter);
  const size_t journal = s.Mark();
  s.Press(kEnter);
  const size_t abnormal = s.Mark();
  s.Press(kEnter).Press(kEsc).Type("y");
  run = std::make_unique<Run>(readOnly, dir.path(), allocate);
  run->device.keys = s.keys;
  run->status = run->shell.Run();
  EXPECT_EQ(run->Message(journal).rfind("ZANTP.JNL holds 1 change", 0), 0u) << run->Message(journal);
  EXPECT_EQ(run->Message(abnormal), "Abnormal exit on previous run; press any key to continue...");
  run.reset();
  EXPECT_TRUE(std::filesystem::exists(Path("ZANTP.JNL"))) << "a reader leaves the journal to a start that can write";
}

TEST_F(Program, ABookThatCannotBeReadIsRefusedWithAStatusThatIsNotZero) {
  // A read-only folder with no book in it: nothing to read, nothing can be created.
  platform::ReadOnlyFileSystem readOnly(platform::PosixFileSystem(), EROFS);
  Script s;
  s.Press(kEnter).Press(kEnter);
  run = std::make_unique<Run>(readOnly, dir.path(), allocate);
  run->device.keys = s.keys;
  run->status = run->shell.Run();
  EXPECT_NE(run->status, 0);
  EXPECT_EQ(run->Message(1).rfind("Cannot start: ", 0), 0u) << run->Message(1);
  EXPECT_NE(run->shell.Farewell().find("Read-only file system"), std::string::npos) << run->shell.Farewell();
  run.reset();
  EXPECT_FALSE(std::filesystem::exists(Path("ZANTP.DTA")));
}

// The real thing where the test may mount: the folder bound read-only over itself.
TEST_F(Program, ABookOnAReadOnlyMountIsBrowsed) {
  MakeBook({{"Ann", "Smith"}, {"Bob", "Jones"}});
  const std::string folder = dir.path();
  if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) GTEST_SKIP() << "cannot mount here";
  if (::mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
    ::umount2(folder.c_str(), MNT_DETACH);
    GTEST_SKIP() << "cannot make a mount read-only here";
  }
  Script s;
  s.Press(kEnter);
  const size_t first = s.Mark();
  s.Press(kEnter).Type("nn");
  const size_t next = s.Mark();
  s.Type("p");
  const size_t back = s.Mark();
  s.Press(kEsc).Type("y");
  run = std::make_unique<Run>(platform::PosixFileSystem(), folder, allocate);
  run->device.keys = s.keys;
  run->status = run->shell.Run();
  const std::string shownFirst = run->Message(first), shownNext = run->Cells(next, 12, 46, 5),
                    shownBack = run->Cells(back, 12, 46, 5);
  run.reset();
  ::umount2(folder.c_str(), MNT_DETACH);
  EXPECT_EQ(shownFirst.rfind("The address book is read-only: ", 0), 0u) << shownFirst;
  EXPECT_NE(shownFirst.find("Read-only file system"), std::string::npos) << shownFirst;
  EXPECT_EQ(shownNext, "Smith");
  EXPECT_EQ(shownBack, "Jones");
}

}  // namespace
}  // namespace zantp::app
