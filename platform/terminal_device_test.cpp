// The terminal back end on a pseudo-terminal of our own: the bytes it sends for a screen in
// 24-bit colour and on a terminal of 24 rows, the keys it drops behind the too-small
// notice, and the mouse reports it asks for and places on the screen. Each case runs the device in a child process whose terminal is the pty's slave.
#include "platform/terminal_device.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/key_codes.h"
#include "platform/text_screen.h"

namespace zantp::platform {
namespace {

using Env = std::vector<std::pair<const char*, const char*>>;

// A child on a new pty of cols x rows with the environment changed so; the parent reads
// what it writes and may type and resize while it runs.
class PtyChild {
 public:
  PtyChild(int cols, int rows, const Env& env, const std::function<int()>& body) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      for (const auto& [name, value] : env) {
        if (value == nullptr)
          unsetenv(name);
        else
          setenv(name, value, 1);
      }
      _exit(body());
    }
  }
  ~PtyChild() {
    if (pid_ > 0 && status_ < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;

  bool Started() const { return pid_ > 0; }
  // Reads until the output holds `text` (true) or 5 s have passed (false).
  bool WaitFor(const std::string& text) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (output_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end || !ReadSome(100)) return false;
    }
    return true;
  }
  void Type(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  void Resize(int cols, int rows) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &ws);  // the kernel tells the child with SIGWINCH
  }
  // Reads to the end and gives the child's exit status.
  int Finish() {
    while (ReadSome(5000)) {
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return status_;
  }
  const std::string& Output() const { return output_; }
  // What came after the first `text` (all of the output when it never came).
  std::string After(const std::string& text) const {
    size_t at = output_.find(text);
    return at == std::string::npos ? output_ : output_.substr(at + text.size());
  }

 private:
  bool ReadSome(int timeout_ms) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return false;
    char buf[4096];
    ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) return false;  // EIO once the child has closed the slave
    output_.append(buf, static_cast<size_t>(n));
    return true;
  }

  int master_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  std::string output_;
};

// A screen with a light cyan on blue label on row 12, "X" on row 24 and a message on row 25.
TextScreen SampleScreen() {
  TextScreen s;
  s.ClearRect(1, 1, kColumns, kRows, 0x07);
  const auto put = [&s](int column, int row, const char* text, uint8_t attr) {
    for (; *text != '\0'; ++text) {
      s.SetCursor(column++, row);
      s.WriteCharAttr(static_cast<uint8_t>(*text), attr);
    }
  };
  put(10, 12, "First name:", 0x1B);
  put(1, 24, "ROW24", 0x07);
  put(1, 25, "MESSAGE", 0x07);
  s.SetCursor(5, 25);
  return s;
}

// Presents the sample screen and ends after one key (exit status: its character).
int PresentAndReadOneKey() {
  TerminalDevice device;
  if (device.VideoMode() == 0) return 100;
  TextScreen s = SampleScreen();
  device.Present(s);
  return device.ReadKey(s) & 0xFF;
}

const Env kXterm = {{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}, {"ZANTP_COLOR", nullptr}};

Env With(Env env, const char* name, const char* value) {
  env.emplace_back(name, value);
  return env;
}

TEST(TerminalDevice, SendsThePcColoursAsRgbWhereTheTerminalTakes24BitColour) {
  PtyChild child(80, 25, With(kXterm, "COLORTERM", "truecolor"), PresentAndReadOneKey);
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.WaitFor("MESSAGE"));
  child.Type("q");
  EXPECT_EQ(child.Finish(), 'q');
  const std::string out = child.Output();
  EXPECT_NE(out.find("\x1b[38;2;85;255;255;48;2;0;0;170mFirst name:"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[38;2;170;170;170;48;2;0;0;0m"), std::string::npos) << "light grey on black";
  EXPECT_LT(out.find("\x1b[?1049h"), out.find("First name:")) << "the alternate screen first";
  EXPECT_EQ(out.find("\x1b[36m"), std::string::npos) << "no palette colour for the cyan";
}

TEST(TerminalDevice, SendsTheTerminalsSixteenColoursWhereForcedOrNotSaid) {
  for (const Env& env : {With(kXterm, "COLORTERM", nullptr), With(With(kXterm, "COLORTERM", "truecolor"), "ZANTP_COLOR", "16")}) {
    PtyChild child(80, 25, env, PresentAndReadOneKey);
    ASSERT_TRUE(child.WaitFor("MESSAGE"));
    child.Type("q");
    EXPECT_EQ(child.Finish(), 'q');
    EXPECT_EQ(child.Output().find("38;2;"), std::string::npos);
    EXPECT_NE(child.Output().find("\x1b[96m"), std::string::npos) << "light cyan from the palette";
  }
}

// A text written over another whose blanks fall in the same places goes out whole, not as
// words with cursor moves between them.
TEST(TerminalDevice, SendsAChangedTextWholeOverUnchangedBlanksIn24BitColour) {
  PtyChild child(80, 25, With(kXterm, "COLORTERM", "truecolor"), [] {
    TerminalDevice device;
    TextScreen s = SampleScreen();
    device.Present(s);
    const char* text = "press any key";
    for (int c = 1; *text != '\0'; ++c, ++text) {
      s.SetCursor(c, 25);
      s.WriteCharAttr(static_cast<uint8_t>(*text), 0x07);
    }
    return device.ReadKey(s) & 0xFF;
  });
  ASSERT_TRUE(child.WaitFor("key"));
  child.Type("q");
  EXPECT_EQ(child.Finish(), 'q');
  EXPECT_NE(child.After("MESSAGE").find("press any key"), std::string::npos) << child.After("MESSAGE");
}

// On 24 rows the message line (row 25) is the terminal's last row and row 24 is not shown;
// in both colour modes.
TEST(TerminalDevice, ShowsRows1To23AndTheMessageLineOnATerminalOf24Rows) {
  for (const char* colorterm : {"truecolor", static_cast<const char*>(nullptr)}) {
    PtyChild child(80, 24, With(kXterm, "COLORTERM", colorterm), PresentAndReadOneKey);
    ASSERT_TRUE(child.WaitFor("MESSAGE"));
    child.Type("q");
    EXPECT_EQ(child.Finish(), 'q');
    const std::string out = child.Output();
    EXPECT_EQ(out.find("ROW24"), std::string::npos) << (colorterm ? colorterm : "16");
    EXPECT_NE(out.find("First name:"), std::string::npos);
    if (colorterm != nullptr) {
      EXPECT_NE(out.find("\x1b[24;1HMESSAGE"), std::string::npos) << out;
      EXPECT_NE(out.find("\x1b[24;5H"), std::string::npos) << "the cursor on the message line";
    } else {
      EXPECT_NE(out.find("\x1b[24dMESSAGE"), std::string::npos) << out;  // curses' line address
    }
  }
}

// Too small at start: the notice; a key typed then is dropped with a beep, and the screen
// comes whole when the terminal is made large enough, in 24-bit colour too.
TEST(TerminalDevice, DropsTheKeysTypedBehindTheNoticeAndDrawsTheScreenWhenLargeEnough) {
  for (const char* colorterm : {"truecolor", static_cast<const char*>(nullptr)}) {
    PtyChild child(70, 20, With(kXterm, "COLORTERM", colorterm), PresentAndReadOneKey);
    ASSERT_TRUE(child.WaitFor("zantp needs a terminal of at least 80x24; this one is 70x20"));
    child.Type("a");
    ASSERT_TRUE(child.WaitFor("\a")) << "a beep for the key dropped";
    child.Resize(80, 24);
    ASSERT_TRUE(child.WaitFor("MESSAGE"));
    child.Type("b");
    EXPECT_EQ(child.Finish(), 'b') << "the key typed behind the notice never arrives";
    EXPECT_NE(child.After("this one is 70x20").find("First name:"), std::string::npos);
  }
}

TEST(TerminalDevice, CtrlCBehindTheNoticeEndsAsTheQuitEvent) {
  PtyChild child(70, 20, kXterm, [] {
    TerminalDevice device;
    TextScreen s = SampleScreen();
    return device.ReadKey(s) == key::kQuit ? 0 : 1;
  });
  ASSERT_TRUE(child.WaitFor("this one is 70x20"));
  child.Type("\x03");
  EXPECT_EQ(child.Finish(), 0);
}

// Reads keys until 'q'; the exit status is 0 when the mouse reports delivered are `want`,
// else 1 + the number of the first that differs.
int ReadMiceUntilQ(TerminalOptions options, std::vector<MouseEvent> want) {
  TerminalDevice device(options);
  TextScreen s = SampleScreen();
  size_t n = 0;
  for (KeyCode k = device.ReadKey(s); (k & 0xFF) != 'q'; k = device.ReadKey(s)) {
    if (k != key::kMouse) continue;
    if (n >= want.size() || !(device.TakeMouse() == want[n])) return static_cast<int>(2 + n);
    ++n;
  }
  return n == want.size() ? 0 : 1;
}

// Mouse reports come on the screen's cells: on a terminal of 24 rows its last row is the
// message line; beside or below the screen they are dropped. The terminal is asked for
// clicks and SGR reports, and told to stop at the end.
TEST(TerminalDevice, PlacesClicksOnTheScreensCellsAndDropsThoseBesideIt) {
  const std::string clicks = "\x1b[<0;10;3M\x1b[<0;90;3M\x1b[<0;5;24M\x1b[<65;5;27m\x1b[<2;80;25Mq";
  struct Case {
    int cols, rows;
    std::vector<MouseEvent> want;
  } cases[] = {
      {100, 30, {{MouseEvent::kLeft, true, 10, 3}, {MouseEvent::kLeft, true, 5, 24}, {MouseEvent::kRight, true, 80, 25}}},
      {80, 24, {{MouseEvent::kLeft, true, 10, 3}, {MouseEvent::kLeft, true, 5, 25}}},
  };
  for (const Case& c : cases) {
    PtyChild child(c.cols, c.rows, kXterm, [&c] { return ReadMiceUntilQ({}, c.want); });
    ASSERT_TRUE(child.WaitFor("MESSAGE"));
    child.Type(clicks);
    EXPECT_EQ(child.Finish(), 0) << c.cols << "x" << c.rows;
    EXPECT_NE(child.Output().find("\x1b[?1000h\x1b[?1006h"), std::string::npos);
    EXPECT_NE(child.After("MESSAGE").find("\x1b[?1006l\x1b[?1000l"), std::string::npos) << "given back at the end";
    EXPECT_EQ(child.Output().find("\x1b[?1002h"), std::string::npos) << "no drag reports";
  }
}

TEST(TerminalDevice, WithoutTheMouseAsksForNoReports) {
  PtyChild child(80, 25, kXterm, [] { return ReadMiceUntilQ(TerminalOptions{.mouse = false}, {}); });
  ASSERT_TRUE(child.WaitFor("MESSAGE"));
  child.Type("q");
  EXPECT_EQ(child.Finish(), 0);
  EXPECT_EQ(child.Output().find("\x1b[?1000h"), std::string::npos);
}

}  // namespace
}  // namespace zantp::platform
