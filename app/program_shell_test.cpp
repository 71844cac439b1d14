// The shell escape and "Run DIR" in the whole program: the command on the terminal's normal
// screen, the key read there, and the form and menus drawn again afterwards.
#include <gtest/gtest.h>

#include <string>

#include "app/program_fixture_test.h"
#include "platform/process_test_util.h"

namespace zantp::app {
namespace {

using testing::key::kEnter;
using testing::Script;
using ProgramShell = testing::ProgramFixture;

constexpr testing::KeyCode kAltO = 0x1800, kAltX = 0x2D00;

TEST_F(ProgramShell, RunDirFromTheExitMenuListsTheFolderThenTheFormAndThePullDownComeBack) {
  MakeBook({{"Ann", "Smith"}});
  platform::ScopedCwd cwd(dir.path());  // the book's folder is the current one
  Script s;
  s.Press(kEnter);
  const size_t before = s.Mark();
  s.Type("ed");  // Exit, Disk dir
  const size_t prompt = s.Mark();
  s.Press(kEnter);
  const size_t back = s.Mark();
  s.Type("e");  // Exit to DOS, in the pull-down that is open again
  Play(s);

  EXPECT_EQ(interpreter.lines, std::vector<std::string>{"DIR"});
  EXPECT_EQ(normalScreen.rfind("total ", 0), 0u) << normalScreen;
  for (const char* name : {"I1ZANTP.INX\n", "I2ZANTP.INX\n", "ZANTP.DTA\n"})
    EXPECT_NE(normalScreen.find(name), std::string::npos) << name << " in\n" << normalScreen;
  EXPECT_EQ(normalScreen.substr(normalScreen.size() - 31), "Press any key to continue ... \n");
  EXPECT_TRUE(run->device.readSuspended[prompt]) << "the key is read on the normal screen";
  EXPECT_FALSE(run->device.readSuspended[back]);

  EXPECT_EQ(run->Cells(back, 5, 49, 22), " Disk dir             ");
  EXPECT_EQ(run->Attr(back, 50, 5), 0x70) << "the item chosen is still highlighted";
  EXPECT_EQ(run->Attr(back, 52, 3), 0x1F);
  for (int r = 7; r <= 24; ++r) EXPECT_EQ(run->Row(back, r), run->Row(before, r)) << "the form, row " << r;
  EXPECT_EQ(run->device.screens[back].Border(), run->device.screens[before].Border());
  EXPECT_FALSE(run->device.screens[back].CursorVisible());
  EXPECT_EQ(run->status, 0);
}

// Alt-O in the form saves the edit first; the book stays locked while the shell runs, so a
// zantp-tool started from it is refused; after the key the edit goes on.
TEST_F(ProgramShell, AltOSavesTheEditRunsTheShellWithTheBookLockedAndTheEditGoesOn) {
  MakeBook({{"Ann", "Smith"}});
  const std::string shell = platform::WriteScript(
      dir / "shell", std::string("'") + ZANTP_TOOL_PATH + "' -C '" + dir.path() + "' check; echo tool=$?");
  platform::ScopedEnv env("SHELL", shell);
  Script s;
  s.Press(kEnter);
  s.Type("deQ").Press(kAltO);  // Data entry, Edit, a change
  s.Press(kEnter);  // the prompt after the shell
  const size_t back = s.Mark();
  s.Press(kAltX);
  Play(s);

  EXPECT_EQ(interpreter.lines, std::vector<std::string>{"command"});
  EXPECT_NE(normalScreen.find("The address book in this folder is already open."), std::string::npos)
      << normalScreen;
  EXPECT_NE(normalScreen.find("tool=1\n"), std::string::npos) << normalScreen;
  EXPECT_EQ(normalScreen.find("Error executing"), std::string::npos) << normalScreen;
  EXPECT_EQ(run->Cells(back, 12, 22, 3), "Qnn") << "the form is drawn again with the saved edit";
  EXPECT_EQ(run->Message(back), "Edit a record");
  EXPECT_EQ(Book(), std::vector<std::string>{"Qnn Smith"});
}

TEST_F(ProgramShell, TheQuitEventAtThePromptSavesAndEnds) {
  MakeBook({{"Ann", "Smith"}});
  platform::ScopedEnv env("SHELL", platform::WriteScript(dir / "shell", "true"));
  Script s;
  s.Press(kEnter);
  s.Type("deQ").Press(kAltO);  // Data entry, Edit, a change
  s.Press(testing::key::kQuit);
  Play(s);
  EXPECT_TRUE(run->device.readSuspended.back()) << "the quit event came at the prompt";
  EXPECT_EQ(Book(), std::vector<std::string>{"Qnn Smith"});
  EXPECT_EQ(Bytes("I1ZANTP.INX")[14], 1) << "closed cleanly";
}

}  // namespace
}  // namespace zantp::app
