/*
 * Runs the shell escape and the "Run " commands against a headless console device and checks what
 * the user would see and which keys were used up. The interpreter's children write into the same
 * normal_screen string as the console's own lines, so one string shows the order of hint, output,
 * error and prompt. A test puts its keys into the device before the call, since the call returns
 * only after the prompt has been answered or skipped.
 */
#include "menus/dos_shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "menus/test_screen.h"
#include "platform/key_codes.h"
#include "platform/process_test_util.h"
#include "platform/temp_dir.h"
#include "platform/test_command_interpreter.h"
#include "platform/test_console_device.h"

namespace zantp::menus {
namespace {

namespace key = platform::key;
using platform::KeyCode;
using platform::ScopedEnv;

// The low byte is the character and the high byte the scan code: 0x1E61 is 'a' (0x61) on key 0x1E.
constexpr KeyCode kCharA = 0x1E61, kCharB = 0x3062;

// The length is compared first, because the unsigned subtraction would wrap round for a text
// shorter than end.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The console over the headless device, with the program's screen painted over and a
// border colour, and an interpreter whose children write to the device's normal screen.
struct DosShell : ::testing::Test {
  // The console and the interpreter are built from the device, so it must be declared before them.
  platform::TestConsoleDevice device;
  console::Console console{device};
  platform::CapturingInterpreter interpreter{device.normal_screen};

  // Neither the pattern nor border 4 can pass for the blank screen and border 0 expected later, so
  // those must come from the call under test.
  DosShell() {
    testing::PaintPattern(console.screen());
    console.setborder(4);
  }

  // The program's screen after the return: blank, border black, cursor hidden.
  void ExpectHandedBack() {
    EXPECT_FALSE(device.suspended);
    EXPECT_FALSE(console.Suspended());
    // Counting the cells gives one failure with a number in it instead of one for each cell.
    int written = 0;
    for (int r = 1; r <= platform::kRows; ++r)
      for (int c = 1; c <= platform::kColumns; ++c) written += console.screen().At(c, r).ch != ' ';
    EXPECT_EQ(written, 0) << "the screen is cleared for the form to be drawn again";
    EXPECT_EQ(console.screen().Border(), 0);
    EXPECT_FALSE(console.screen().CursorVisible());
  }
};

TEST_F(DosShell, RunDirListsTheFolderOnTheNormalScreenThenPromptsAndWaitsThereForAKey) {
  platform::TempDir listed;
  platform::WriteWholeFile(listed / "alpha.txt", "12345");
  std::filesystem::create_directory(listed / "beta");
  // DIR is given no folder, so the listing depends on the working directory. Declared after
  // listed, cwd is destroyed before it.
  platform::ScopedCwd cwd(listed.path());
  device.later = {kCharA, kCharB};

  runcommand(console, interpreter, "Run DIR");

  EXPECT_EQ(interpreter.lines, std::vector<std::string>{"DIR"});
  const std::string& shown = device.normal_screen;
  // rfind with position 0 matches only at the very start. Nothing may stand before the listing, as
  // a "Run " command has no hint line.
  EXPECT_EQ(shown.rfind("total ", 0), 0u) << "the listing comes first\n" << shown;
  EXPECT_NE(shown.find(" 5 "), std::string::npos) << "alpha.txt's size\n" << shown;
  EXPECT_NE(shown.find("alpha.txt\n"), std::string::npos) << shown;
  // In a long listing the line of a folder begins with 'd'.
  EXPECT_NE(shown.find("\nd"), std::string::npos) << "beta as a folder\n" << shown;
  EXPECT_TRUE(EndsWith(shown, "beta\nPress any key to continue ... \n")) << shown;
  EXPECT_EQ(shown.find("Error executing "), std::string::npos) << shown;
  EXPECT_EQ(device.suspended_reads, 1) << "the key is read on the normal screen";
  EXPECT_EQ(device.later, std::deque<KeyCode>{kCharB}) << "and only one key";
  EXPECT_EQ(device.suspends, 1);
  EXPECT_EQ(device.resumes, 1);
  ExpectHandedBack();
}

// What could not be started is named after "Error executing ": the shell that SHELL names,
// or the command line; the prompt and the wait come all the same.
TEST_F(DosShell, SaysWhatCouldNotBeStartedAndStillWaitsForAKey) {
  struct Case {
    const char* what;
    std::optional<std::string> shell;
    bool run;  // a "Run " command, else the shell escape
    const char* ends;
  };
  // The interpreter is handed "command" in the first case, yet the message must show the path from
  // SHELL: the name comes from the outcome, not from the line.
  const Case cases[] = {
      {"SHELL names a missing program", "/nonexistent/zantp-shell", false,
       "Error executing /nonexistent/zantp-shell\nPress any key to continue...\n"},
      {"a command line whose program is missing", std::nullopt, true,
       "Error executing zantp-no-such-command --now\nPress any key to continue ... \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both cases share one fixture, so the text of the first must go. Only the end is compared
    // because the shell escape writes its hint first.
    device.normal_screen.clear();
    device.later = {kCharA};
    ScopedEnv shell("SHELL", c.shell);
    if (c.run)
      runcommand(console, interpreter, "Run zantp-no-such-command --now");
    else
      dosshell(console, interpreter);
    EXPECT_TRUE(EndsWith(device.normal_screen, c.ends)) << device.normal_screen;
    EXPECT_TRUE(device.later.empty()) << "the key was waited for";
    ExpectHandedBack();
  }
}

TEST_F(DosShell, WithSHELLUnsetStartsBinShWhichReadsTheKeyboard) {
  ScopedEnv shell("SHELL", std::nullopt);
  // This text is the shell's own input; the key for the prompt comes separately from device.later.
  // The "exit" line ends the shell.
  interpreter.typed = "echo from the shell\nexit\n";
  device.later = {kCharA};

  dosshell(console, interpreter);

  EXPECT_EQ(interpreter.lines, std::vector<std::string>{"command"});
  EXPECT_EQ(device.normal_screen,
            std::string(kShellHint) + "\nfrom the shell\nPress any key to continue...\n");
  ExpectHandedBack();
}

// Keys in ahead are there before the call and are flushed; keys in later arrive after that. The
// three early keys vanish, Esc answers the prompt and 'a' is left over.
TEST_F(DosShell, KeysTypedAheadAreDroppedBeforeTheCommandRuns) {
  device.ahead = {kCharA, kCharB, key::kEnter};
  device.later = {key::kEsc, kCharA};

  runcommand(console, interpreter, "Run true");

  EXPECT_TRUE(device.ahead.empty());
  EXPECT_EQ(device.later, std::deque<KeyCode>{kCharA}) << "the prompt took the first key typed after";
  EXPECT_EQ(device.suspended_reads, 1);
}

// The first command still runs, because the quit event is read only at its prompt. From then on
// both calls skip the lending but still blank the screen, so the counts of lines and suspends stay
// at 1.
TEST_F(DosShell, TheQuitEventEndsTheWaitAndOnceItIsPendingNothingRuns) {
  device.later = {key::kQuit};
  runcommand(console, interpreter, "Run true");
  EXPECT_EQ(interpreter.lines.size(), 1u);
  EXPECT_TRUE(console.QuitPending());
  EXPECT_TRUE(EndsWith(device.normal_screen, kRunPrompt + std::string("\n")));
  ExpectHandedBack();

  // Pending already (the terminal went away before the command began): nothing starts.
  dosshell(console, interpreter);
  runcommand(console, interpreter, "Run DIR");
  EXPECT_EQ(interpreter.lines.size(), 1u);
  EXPECT_EQ(device.suspends, 1);
  ExpectHandedBack();
}

}  // namespace
}  // namespace zantp::menus
