/*
 * Runs real child processes and checks the interpreter by what they leave behind: files written in
 * a temporary folder, the exit status or signal in the outcome, and the Status returned. Each test
 * goes through the fixture's Run, which stores its result in outcome, so the expectations after it
 * describe the latest line run. Helpers that redirect a descriptor, set SHELL or change the folder
 * act on this whole process and are scoped, because the child inherits those settings.
 */
#include "platform/command_interpreter.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/file.h"
#include "platform/process_test_util.h"
#include "platform/temp_dir.h"

namespace zantp::platform {
namespace {

// Whether a signal is in a "SigIgn:" line of /proc/PID/status.
bool IgnoredIn(const std::string& status_lines, int sig) {
  size_t at = status_lines.find("SigIgn:");
  if (at == std::string::npos) return false;
  // Skips the 7 characters of the label; stoull passes over the blank after it and stops at the
  // line end. Signal n is bit n - 1: SIGINT, 2, is set in a mask of 0x2, SIGQUIT, 3, in 0x4.
  unsigned long long mask = std::stoull(status_lines.substr(at + 7), nullptr, 16);
  return (mask >> (sig - 1)) & 1;
}

class CommandInterpreterTest : public ::testing::Test {
 protected:
  Status Run(const std::string& line) { return PosixCommandInterpreter().Run(line, &outcome); }
  TempDir dir;
  CommandOutcome outcome;
};

TEST_F(CommandInterpreterTest, RunsALineThroughShAndGivesBackItsExitStatus) {
  const std::string out = dir / "out";
  Status s = Run("echo ran > '" + out + "'; exit 3");
  EXPECT_TRUE(s.ok()) << s.message();
  EXPECT_EQ(ReadWholeFile(out), "ran\n");
  EXPECT_EQ(outcome.exit_code, 3) << "a program that ran is not judged by its status";
  EXPECT_EQ(outcome.signal, 0);
}

TEST_F(CommandInterpreterTest, SaysALineCouldNotRunWhenItsProgramIsMissingOrNotExecutable) {
  WriteWholeFile(dir / "plain.txt", "not a program\n");
  // The shell finds no program for the first line and a file it cannot execute for the second, so
  // both kinds of failure are covered.
  const std::string lines[] = {"zantp-no-such-program --help", "'" + dir / "plain.txt" + "'"};
  for (const std::string& line : lines) {
    RedirectedFd quiet(STDERR_FILENO, dir / "sh-said", true);
    Status s = Run(line);
    EXPECT_FALSE(s.ok()) << line;
    EXPECT_EQ(outcome.name, line) << "shown after \"Error executing \"";
  }
}

TEST_F(CommandInterpreterTest, StartsTheShellThatSHELLNames) {
  // The script records its own name and its argument count, so an extra argument would show as a
  // number other than 0.
  const std::string shell = WriteScript(dir / "my-shell", "echo \"$0 $#\" > '" + dir / "out" + "'");
  ScopedEnv env("SHELL", shell);
  Status s = Run("command");
  EXPECT_TRUE(s.ok()) << s.message();
  EXPECT_EQ(ReadWholeFile(dir / "out"), shell + " 0\n") << "started on its own, without arguments";
  EXPECT_EQ(outcome.name, shell);
}

TEST_F(CommandInterpreterTest, CannotStartAShellThatSHELLNamesWhenItIsMissing) {
  const std::string missing = dir / "no-such-shell";
  ScopedEnv env("SHELL", missing);
  Status s = Run("command");
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(s.code(), ENOENT);
  EXPECT_EQ(outcome.name, missing) << "shown after \"Error executing \"";
}

TEST_F(CommandInterpreterTest, StartsBinShWhenSHELLIsUnsetOrEmpty) {
  for (std::optional<std::string> value : {std::optional<std::string>(), std::optional<std::string>("")}) {
    const std::string out = dir / "out";
    // Without this the second pass could read the first pass's file and succeed though no shell
    // ran.
    std::filesystem::remove(out);
    WriteWholeFile(dir / "typed", "echo \"$0\" > '" + out + "'\n");
    ScopedEnv env("SHELL", value);
    // The shell reads its commands from this file and ends at its end, so the test needs no
    // terminal.
    RedirectedFd keyboard(STDIN_FILENO, dir / "typed", false);
    Status s = Run("command");
    EXPECT_TRUE(s.ok()) << s.message();
    EXPECT_EQ(outcome.name, "/bin/sh");
    EXPECT_EQ(ReadWholeFile(out), "/bin/sh\n");
  }
}

TEST_F(CommandInterpreterTest, ListsTheCurrentFolderForDirAsLsLDoes) {
  // A folder apart from dir, so that the listing's own output file is not among the entries.
  TempDir listed;
  WriteWholeFile(listed / "alpha.txt", "12345");
  std::filesystem::create_directory(listed / "beta");
  for (const char* line : {"DIR", "dir"}) {
    {
      ScopedCwd cwd(listed.path());
      RedirectedFd screen(STDOUT_FILENO, dir / "listing", true);
      Status s = Run(line);
      EXPECT_TRUE(s.ok()) << s.message();
    }
    const std::string listing = ReadWholeFile(dir / "listing");
    EXPECT_EQ(listing.rfind("total ", 0), 0u) << listing;
    EXPECT_NE(listing.find(" 5 "), std::string::npos) << "the size of alpha.txt\n" << listing;
    EXPECT_NE(listing.find("alpha.txt\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("\nd"), std::string::npos) << "beta as a folder\n" << listing;
    EXPECT_NE(listing.find("beta\n"), std::string::npos) << listing;
    EXPECT_EQ(outcome.name, line);
  }
}

TEST_F(CommandInterpreterTest, LeavesTheChildNoDescriptorButTheStandardOnes) {
  std::unique_ptr<File> data;
  std::unique_ptr<FileLock> lock;
  ASSERT_TRUE(PosixFileSystem().Create(dir / "ZANTP.DTA", &data).ok());
  ASSERT_TRUE(PosixFileSystem().Lock(dir / "ZANTP.DTA", &lock).ok());
  // exec alone would pass this descriptor on; only closing it in the child keeps it out of the
  // listing below.
  int inheritable = ::open((dir / "inheritable").c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(inheritable, 0);
  // Each entry there is a link to what the descriptor has open, so ls -l shows the path of a file
  // that the child still holds.
  Status s = Run("ls -l /proc/self/fd > '" + dir / "fds" + "'");
  ::close(inheritable);
  ASSERT_TRUE(s.ok()) << s.message();
  const std::string fds = ReadWholeFile(dir / "fds");
  EXPECT_EQ(fds.find("ZANTP.DTA"), std::string::npos) << fds;
  EXPECT_EQ(fds.find("inheritable"), std::string::npos) << "even one opened without O_CLOEXEC\n" << fds;
}

TEST_F(CommandInterpreterTest, KeepsTheAddressBookLockedAgainstAProgramStartedFromTheShell) {
  const std::string book = dir / "ZANTP.DTA";
  const std::string probe = std::string("'") + ZANTP_LOCK_PROBE + "' '" + book + "'";
  std::unique_ptr<FileLock> lock;
  ASSERT_TRUE(PosixFileSystem().Lock(book, &lock).ok());
  {
    RedirectedFd quiet(STDERR_FILENO, dir / "probe-said", true);
    ASSERT_TRUE(Run(probe).ok());
  }
  EXPECT_EQ(outcome.exit_code, 1) << "refused while this program holds it: " << ReadWholeFile(dir / "probe-said");
  lock.reset();
  ASSERT_TRUE(Run(probe).ok());
  EXPECT_EQ(outcome.exit_code, 0) << "taken once it is released";
}

std::atomic<int> g_caught{0};
void CountSignal(int) { ++g_caught; }

struct Disposition {
  const char* name;
  void (*handler)(int);
};

TEST_F(CommandInterpreterTest, IgnoresSigintAndSigquitOnlyWhileTheChildRunsWhichHasThemAtDefault) {
  const Disposition cases[] = {{"default", SIG_DFL}, {"ignored", SIG_IGN}, {"caught", CountSignal}};
  for (const Disposition& c : cases) {
    SCOPED_TRACE(c.name);
    struct sigaction before{}, after{}, saved_int{}, saved_quit{};
    before.sa_handler = c.handler;
    sigemptyset(&before.sa_mask);
    ::sigaction(SIGINT, &before, &saved_int);
    ::sigaction(SIGQUIT, &before, &saved_quit);

    // $PPID is the process that started the shell, this program; grep's /proc/self is grep itself,
    // which inherits ignored signals from the shell.
    Status s = Run("grep '^SigIgn' /proc/$PPID/status > '" + dir / "parent" + "'; grep '^SigIgn' /proc/self/status > '" +
                   dir / "child" + "'");
    ASSERT_TRUE(s.ok()) << s.message();
    const std::string parent = ReadWholeFile(dir / "parent"), child = ReadWholeFile(dir / "child");
    for (int sig : {SIGINT, SIGQUIT}) {
      EXPECT_TRUE(IgnoredIn(parent, sig)) << sig << " in the program while the child runs: " << parent;
      EXPECT_FALSE(IgnoredIn(child, sig)) << sig << " in the child: " << child;
      ::sigaction(sig, nullptr, &after);
      EXPECT_EQ(after.sa_handler, c.handler) << sig << " is put back";
    }
    ::sigaction(SIGINT, &saved_int, nullptr);
    ::sigaction(SIGQUIT, &saved_quit, nullptr);
  }
}

TEST_F(CommandInterpreterTest, SigintFromTheTerminalEndsTheChildAndNotTheProgram) {
  struct sigaction counting{}, saved{};
  counting.sa_handler = CountSignal;
  sigemptyset(&counting.sa_mask);
  ::sigaction(SIGINT, &counting, &saved);
  g_caught = 0;

  // Ctrl-C sends SIGINT to the whole foreground group: here to the child and to us.
  const std::string pid_file = dir / "pid";
  // Run blocks this thread until the child ends, so the signals have to come from another.
  std::thread terminal([&] {
    // Waits up to about 10 s, 1000 turns of 10 ms, for the line end that shows the number is
    // complete.
    for (int i = 0; i < 1000 && ReadWholeFile(pid_file).find('\n') == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const pid_t child = static_cast<pid_t>(std::atoi(ReadWholeFile(pid_file).c_str()));
    ::kill(::getpid(), SIGINT);
    // atoi gives 0 for an empty file, and kill with 0 would signal this program's whole process
    // group.
    if (child > 0) ::kill(child, SIGINT);
  });
  // mv puts the finished file in place in one step, so the thread never reads half a number. exec
  // makes sleep take over the shell's process, so $$ names the program that is signalled and its
  // death is what Run reports.
  Status s = Run("echo $$ > '" + pid_file + ".tmp' && mv '" + pid_file + ".tmp' '" + pid_file + "' && exec sleep 30");
  terminal.join();

  EXPECT_TRUE(s.ok()) << s.message();
  EXPECT_EQ(outcome.signal, SIGINT);
  EXPECT_EQ(outcome.exit_code, -1);
  EXPECT_EQ(g_caught, 0) << "the program did not get it";
  ::raise(SIGINT);
  // raise returns only after the handler has run, so the count is settled here.
  EXPECT_EQ(g_caught, 1) << "its own handler is back";
  ::sigaction(SIGINT, &saved, nullptr);
}

}  // namespace
}  // namespace zantp::platform
