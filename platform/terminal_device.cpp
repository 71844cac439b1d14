#include "platform/terminal_device.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <utility>

#include "platform/cp437.h"
#include "platform/key_codes.h"
#include "platform/key_decoder.h"
#include "platform/terminal_info.h"
#include "platform/utf8.h"

namespace zantp::platform {
namespace {

using Clock = std::chrono::steady_clock;

// How long a sequence's first bytes wait for the rest: an Esc alone is Esc after this.
constexpr auto kSequenceWait = std::chrono::milliseconds(25);
// How long a paste waits for more bytes before it ends without its end marker.
constexpr auto kPasteWait = std::chrono::milliseconds(500);
// The least time between two presentations during long work (about 30 a second).
constexpr auto kTickInterval = std::chrono::milliseconds(33);

// Mouse reports: button presses and releases and the wheel (1000), as SGR reports (1006).
constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1000l";

// ---- Signals ---------------------------------------------------------------------------
// SIGHUP, SIGTERM and a SIGPIPE sent from outside (a write of ours to a pipe ignores it while
// it writes) ask the program to end: the handler only notes it and wakes the
// keyboard wait, ReadKey then delivers key::kQuit, and the owner of the store saves and
// ends as on Alt-X, giving the terminal back as it goes. SIGINT and SIGQUIT (which raw mode
// keeps the keyboard from sending) and the fatal signals put the terminal back at once and
// end the program with the signal; the fatal ones run on a stack of their own, so that a
// stack overflow too leaves the user's terminal usable.
//
// The bytes and the terminal modes are prepared before the terminal is taken, so that the
// handlers need only write(2) and tcsetattr(3), which are async-signal-safe.

volatile sig_atomic_t g_taken = 0;
volatile sig_atomic_t g_resized = 0;  // set on SIGWINCH; the pipe wakes a waiting poll()
volatile sig_atomic_t g_quit = 0;     // set on SIGHUP and SIGTERM, likewise
termios g_saved_modes;
char g_restore_bytes[512];
size_t g_restore_length = 0;
int g_wake_pipe[2] = {-1, -1};

constexpr int kQuitSignals[] = {SIGHUP, SIGTERM, SIGPIPE};
constexpr int kExitSignals[] = {SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};
struct sigaction g_previous_quit[std::size(kQuitSignals)];
struct sigaction g_previous_exit[std::size(kExitSignals)];
struct sigaction g_previous_winch;
struct sigaction g_previous_tstp;
stack_t g_previous_stack;
constexpr size_t kSignalStackSize = 64 * 1024;

void RestoreFromSignal() {
  if (!g_taken) return;
  g_taken = 0;
  ssize_t ignored = write(STDOUT_FILENO, g_restore_bytes, g_restore_length);
  (void)ignored;
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved_modes);
}

void OnExitSignal(int sig) {
  int saved_errno = errno;
  RestoreFromSignal();
  signal(sig, SIG_DFL);
  raise(sig);
  errno = saved_errno;
}

void Wake() {
  char b = 'w';
  ssize_t ignored = write(g_wake_pipe[1], &b, 1);
  (void)ignored;
}

void OnQuitSignal(int) {
  int saved_errno = errno;
  g_quit = 1;
  Wake();
  errno = saved_errno;
}

void OnResize(int) {
  int saved_errno = errno;
  g_resized = 1;
  Wake();
  errno = saved_errno;
}

// A SIGTSTP sent from outside (kill -TSTP, a shell's job control) finds curses' own
// handler, which leaves the screen, stops the process and at SIGCONT takes the terminal's
// modes and redraws. Curses knows nothing of the keyboard modes we asked for (keypad
// transmit, Alt as Esc, bracketed paste, mouse reports), which would stay on for the shell:
// this handler gives them back around curses' and has the screen drawn again from ours.
volatile sig_atomic_t g_continued = 0;
char g_give_back_bytes[256];
size_t g_give_back_length = 0;
char g_take_bytes[256];
size_t g_take_length = 0;

void OnStopSignal(int sig) {
  int saved_errno = errno;
  const bool taken = g_taken;
  ssize_t ignored = 0;
  if (taken) ignored = write(STDOUT_FILENO, g_give_back_bytes, g_give_back_length);
  g_previous_tstp.sa_handler(sig);  // returns once the process is continued
  if (taken) {
    ignored = write(STDOUT_FILENO, g_take_bytes, g_take_length);
    g_continued = 1;
    Wake();
  }
  (void)ignored;
  errno = saved_errno;
}

// Wraps the SIGTSTP handler that curses installed (none when the signal was ignored).
void WrapStopHandler(const std::string& give_back, const std::string& take) {
  struct sigaction current{};
  sigaction(SIGTSTP, nullptr, &current);
  if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler == SIG_DFL ||
      current.sa_handler == SIG_IGN || current.sa_handler == OnStopSignal)
    return;
  if (give_back.size() > sizeof g_give_back_bytes || take.size() > sizeof g_take_bytes) return;
  std::memcpy(g_give_back_bytes, give_back.data(), give_back.size());
  g_give_back_length = give_back.size();
  std::memcpy(g_take_bytes, take.data(), take.size());
  g_take_length = take.size();
  g_previous_tstp = current;
  struct sigaction sa = current;
  sa.sa_handler = OnStopSignal;
  sigaction(SIGTSTP, &sa, nullptr);
}

void UnwrapStopHandler() {
  struct sigaction current{};
  sigaction(SIGTSTP, nullptr, &current);
  if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == OnStopSignal)
    sigaction(SIGTSTP, &g_previous_tstp, nullptr);
}

void InstallHandlers() {
  static char* stack = new char[kSignalStackSize];
  stack_t ss{};
  ss.ss_sp = stack;
  ss.ss_size = kSignalStackSize;
  sigaltstack(&ss, &g_previous_stack);

  struct sigaction sa{};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnResize;
  sa.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &sa, &g_previous_winch);  // before curses, which then keeps ours
  sa.sa_handler = OnQuitSignal;
  for (size_t i = 0; i < std::size(kQuitSignals); ++i) sigaction(kQuitSignals[i], &sa, &g_previous_quit[i]);
  sa.sa_handler = OnExitSignal;
  sa.sa_flags = SA_ONSTACK;
  for (size_t i = 0; i < std::size(kExitSignals); ++i) sigaction(kExitSignals[i], &sa, &g_previous_exit[i]);
}

void RemoveHandlers() {
  for (size_t i = 0; i < std::size(kExitSignals); ++i) sigaction(kExitSignals[i], &g_previous_exit[i], nullptr);
  for (size_t i = 0; i < std::size(kQuitSignals); ++i) sigaction(kQuitSignals[i], &g_previous_quit[i], nullptr);
  sigaction(SIGWINCH, &g_previous_winch, nullptr);
  sigaltstack(&g_previous_stack, nullptr);
}

void WriteAll(const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a terminal that has gone takes nothing more
    done += static_cast<size_t>(n);
  }
}

TerminalDevice::Impl* g_device = nullptr;
void RestoreAtExit();

// PC colour number (blue 1, green 2, cyan 3, red 4 ...) to the terminal's (red 1, green 2 ...).
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// The 16 colours of the PC's text mode as its video card makes them, by PC colour number.
constexpr uint32_t kPcRgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

enum class Palette { kDirect, kSixteen, kEight, kMonochrome };

// The least terminal the screen fits in. On a terminal of 24 rows, screen rows 1 to 23 are
// its rows 1 to 23 and the message line (row 25) is its row 24; row 24 of the screen, which
// only the report's listing writes on, is not shown.
constexpr int kLeastRows = kRows - 1;
constexpr int kHiddenRow = kRows - 1;

// Ctrl-C, which ends the program while the terminal is too small to show it.
constexpr KeyCode kCtrlC = 0x2E03;

}  // namespace

struct TerminalDevice::Impl {
  int mode = 0;
  std::string reason;
  TerminalInfo info;
  bool utf8 = false;
  Palette palette = Palette::kMonochrome;

  bool taken = false;     // curses set up and the terminal in raw mode
  bool suspended = false;
  SCREEN* curses = nullptr;
  KeyDecoder decoder;
  MouseEvent mouse{};  // the report of the kMouse that ReadKey gave last
  Clock::time_point last_byte{};
  Clock::time_point last_present{};
  bool quit = false;  // told to end, or the terminal has gone: ReadKey gives key::kQuit

  // What the terminal shows now, so that only changed cells are sent.
  std::array<Cell, kColumns * kRows> shown{};
  bool redraw_all = true;
  uint64_t shown_generation = ~uint64_t{0};
  int shown_border = -1;
  int shown_style = -1;    // 0 underline, 1 block
  uint32_t shown_cursor = ~0u;  // position, shape and visibility, packed
  bool resize_pending = false;
  bool drop_pending = false;  // DropKeysTypedAhead waits for the screen to be shown
  bool too_small = false;
  bool short_screen = false;  // 24 rows: row 24 of the screen hidden, row 25 on row 24
  int lines = 0, cols = 0;
  std::array<wchar_t, 256> glyph{};

  void Take();
  void GiveBack();
  void TakeBack();
  bool StopOnCtrlZ();
  void StopForJobControl();
  void Release();
  bool Quitting();
  std::chrono::milliseconds SettleWait() const;
  void Draw(const TextScreen& screen);
  // Nothing to show: the cells (by Generation), the border and the cursor are as shown.
  bool Unchanged(const TextScreen& screen) const {
    return screen.Generation() == shown_generation && screen.Border() == shown_border &&
           CursorState(screen) == shown_cursor;
  }
  static uint32_t CursorState(const TextScreen& s) {
    return static_cast<uint32_t>(s.CursorColumn() << 24 | s.CursorRow() << 16 | s.CursorStart() << 8 |
                                 s.CursorEnd());
  }
  // The terminal's row (0-based) that shows row `row` of the screen; -1 for none.
  int TerminalRow(int row) const {
    if (!short_screen) return row - 1;
    return row == kHiddenRow ? -1 : row == kRows ? kLeastRows - 1 : row - 1;
  }
  void DropKeysWhileTooSmall();
  void DrawCell(int column, int row, Cell cell);
  void DrawBorder(uint8_t colour);
  void DrawDirect(const TextScreen& screen);
  void ShowTooSmall();
  void CheckSize();
  void DrainWakePipe();
  bool ReadInput(bool block, int timeout_ms);
  void MarkReceived();
  void DropIfPending();
  KeyCode WaitForKey(const TextScreen* screen);
  bool PlaceOnScreen(MouseEvent& e) const;
  void DropMouseReports();
  KeyCode ReadKeySuspended();
};

namespace {

void RestoreAtExit() {
  if (g_device != nullptr) g_device->Release();
}

bool TerminalSize(int* lines, int* cols) {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
  *lines = ws.ws_row;
  *cols = ws.ws_col;
  return true;
}

}  // namespace

TerminalDevice::TerminalDevice(TerminalOptions options) : impl_(std::make_unique<Impl>()) {
  Impl& d = *impl_;
  if (!isatty(STDIN_FILENO)) {
    d.reason = "Standard input is not a terminal.";
    return;
  }
  if (!isatty(STDOUT_FILENO)) {
    d.reason = "Standard output is not a terminal.";
    return;
  }
  std::string error;
  auto info = ReadTerminalInfo(&error);
  if (!info) {
    d.reason = error;
    return;
  }
  d.info = std::move(*info);
  if (options.mouse) {
    d.info.take_keyboard += kMouseOn;
    d.info.give_back_keyboard = kMouseOff + d.info.give_back_keyboard;
    d.info.restore = kMouseOff + d.info.restore;
  }
  // A terminal too small for the screen is no reason to refuse: the screen then shows a
  // notice until the terminal is made large enough.
  d.mode = d.info.colors >= 8 || d.info.direct_colour ? 3 : 7;
}

TerminalDevice::~TerminalDevice() { impl_->Release(); }

int TerminalDevice::VideoMode() { return impl_->mode; }

std::string TerminalDevice::UnsupportedReason() { return impl_->reason; }

void TerminalDevice::Impl::Take() {
  if (taken || mode == 0) return;
  if (g_device != nullptr) return;  // only one device owns the terminal
  g_device = this;
  static bool at_exit_registered = false;
  if (!at_exit_registered) {
    std::atexit(RestoreAtExit);
    at_exit_registered = true;
  }

  // Wide characters need the character set of the environment's locale; only that
  // category is taken, so numbers and collation stay as in the "C" locale. (Keys are
  // decoded alike in every locale.)
  std::setlocale(LC_CTYPE, "");
  utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  KeyDecoderOptions options;
  options.terminal_keys = info.keys;
  decoder = KeyDecoder(std::move(options));
  for (int b = 0; b < 256; ++b) {
    wchar_t wc = static_cast<wchar_t>(Cp437ToUnicode(static_cast<uint8_t>(b)));
    if (wc == 0) wc = L' ';
    glyph[b] = (utf8 && wcwidth(wc) == 1) ? wc : 0;
  }

  tcgetattr(STDIN_FILENO, &g_saved_modes);
  size_t n = std::min(info.restore.size(), sizeof g_restore_bytes);
  std::memcpy(g_restore_bytes, info.restore.data(), n);
  g_restore_length = n;

  if (g_wake_pipe[0] < 0 && pipe(g_wake_pipe) == 0) {
    for (int fd : g_wake_pipe) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  // Armed before the terminal changes at all: a fatal signal from here on puts it back.
  g_taken = 1;
  g_quit = 0;
  InstallHandlers();

  curses = newterm(nullptr, stdout, stdin);
  if (curses == nullptr) {
    g_taken = 0;
    RemoveHandlers();
    mode = 0;
    reason = "The terminal could not be set up.";
    g_device = nullptr;
    return;
  }
  set_term(curses);
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  meta(stdscr, TRUE);
  typeahead(-1);  // keys are ours to read: curses must not look at the input
  WriteAll(info.take_keyboard);
  WrapStopHandler(info.give_back_keyboard, info.take_keyboard);

  palette = Palette::kMonochrome;
  if (mode == 3 && has_colors() && start_color() == OK) {
    // Pair 0 is black on black like the other 127 cells of attributes; text of the
    // back end's own (the too-small notice) uses light grey on black, pair 7.
    assume_default_colors(COLOR_BLACK, COLOR_BLACK);
    if (COLORS >= 16 && COLOR_PAIRS >= 8 * 16 + 16) {
      palette = Palette::kSixteen;
      for (int bg = 0; bg < 8; ++bg)
        for (int fg = 0; fg < 16; ++fg)
          if (bg * 16 + fg != 0)
            init_pair(static_cast<short>(bg * 16 + fg), static_cast<short>(kCursesColour[fg & 7] + (fg & 8)),
                      kCursesColour[bg]);
      for (int b = 0; b < 16; ++b)
        init_pair(static_cast<short>(128 + b), COLOR_WHITE, static_cast<short>(kCursesColour[b & 7] + (b & 8)));
    } else if (COLOR_PAIRS >= 64) {
      palette = Palette::kEight;
      for (int bg = 0; bg < 8; ++bg)
        for (int fg = 0; fg < 8; ++fg)
          if (bg * 8 + fg != 0) init_pair(static_cast<short>(bg * 8 + fg), kCursesColour[fg], kCursesColour[bg]);
    }
  }
  // 24-bit colour needs the screen's glyphs as UTF-8, which our own bytes send.
  if (palette == Palette::kSixteen && info.direct_colour && utf8) palette = Palette::kDirect;
  taken = true;
  redraw_all = true;
  CheckSize();
}

// Leaves curses' screen and puts the keyboard modes and the terminal's own modes back.
void TerminalDevice::Impl::GiveBack() {
  endwin();
  WriteAll(info.give_back_keyboard + info.reset_cursor);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved_modes);
  g_taken = 0;
}

void TerminalDevice::Impl::Release() {
  if (!taken) return;
  if (!suspended) GiveBack();
  UnwrapStopHandler();
  delscreen(curses);
  curses = nullptr;
  taken = false;
  suspended = false;
  RemoveHandlers();
  g_device = nullptr;
}

void TerminalDevice::Suspend() {
  Impl& d = *impl_;
  if (!d.taken || d.suspended) return;
  if (d.drop_pending) {
    d.MarkReceived();
    d.DropIfPending();
  }
  d.GiveBack();
  d.suspended = true;
}

void TerminalDevice::Resume() {
  Impl& d = *impl_;
  if (!d.taken || !d.suspended) return;
  d.suspended = false;
  d.TakeBack();
}

// Puts the program's modes back after GiveBack; the next Draw draws the whole screen.
void TerminalDevice::Impl::TakeBack() {
  g_taken = 1;
  reset_prog_mode();
  WriteAll(info.take_keyboard);
  clearok(curscr, TRUE);
  redraw_all = true;
  shown_style = -1;
  resize_pending = true;  // the size may have changed meanwhile
}

// Ctrl-Z, which raw mode delivers as a key, stops the program as the terminal's suspend
// character would: the terminal goes back as the user had it, the job stops, and at `fg`
// the program's modes come back and the screen is drawn again as it was. Where no shell
// can continue it (an orphaned job) the stop does not happen and the program goes on.
// Our own SIGTSTP disposition is the default one meanwhile, whatever curses set.
void TerminalDevice::Impl::StopForJobControl() {
  GiveBack();
  struct sigaction stop{}, previous{};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &previous);
  // The whole process group, as the terminal's suspend key stops it: a script that
  // started zantp stops with it, and its shell sees the job stopped.
  kill(0, SIGTSTP);  // returns at SIGCONT
  sigaction(SIGTSTP, &previous, nullptr);
  TakeBack();
}

// Takes a Ctrl-Z at the head of the keys and stops the job for it; true when it did.
bool TerminalDevice::Impl::StopOnCtrlZ() {
  if (!decoder.HasKey() || decoder.NextKey() != key::kCtrlZ) return false;
  decoder.PopKey();
  StopForJobControl();
  return true;
}

void TerminalDevice::Impl::CheckSize() {
  int l = LINES, c = COLS;
  if (TerminalSize(&l, &c) && (l != LINES || c != COLS)) {
    resize_term(l, c);
    clearok(curscr, TRUE);
  }
  lines = l;
  cols = c;
  too_small = lines < kLeastRows || cols < kColumns;
  short_screen = lines < kRows;
  redraw_all = true;
  shown_border = -1;
}

void TerminalDevice::Impl::DrainWakePipe() {
  char buf[64];
  while (g_wake_pipe[0] >= 0 && read(g_wake_pipe[0], buf, sizeof buf) > 0) {
  }
  if (g_resized) {
    g_resized = 0;
    resize_pending = true;
  }
  if (g_continued) {  // back from a stop sent from outside: all of our screen again
    g_continued = 0;
    clearok(curscr, TRUE);
    redraw_all = true;
    shown_style = -1;
    resize_pending = true;
  }
}

void TerminalDevice::Impl::DrawCell(int column, int row, Cell cell) {
  attr_t attrs = A_NORMAL;
  short pair = 0;
  uint8_t ch = cell.ch;
  uint8_t a = cell.attr;
  switch (palette) {
    case Palette::kDirect:
    case Palette::kSixteen:
      pair = static_cast<short>(((a >> 4) & 7) * 16 + (a & 15));
      break;
    case Palette::kEight:
      pair = static_cast<short>(((a >> 4) & 7) * 8 + (a & 7));
      if (a & 8) attrs |= A_BOLD;
      break;
    case Palette::kMonochrome:
      // As a monochrome display shows attributes: black on black is blank, black on
      // grey is reversed, blue foreground is underlined, the intensity bit is bold.
      if ((a & 0x77) == 0) {
        ch = ' ';
      } else if ((a & 0x77) == 0x70) {
        attrs |= A_REVERSE;
      } else {
        if ((a & 7) == 1) attrs |= A_UNDERLINE;
        if (a & 8) attrs |= A_BOLD;
      }
      break;
  }
  if (glyph[ch] != 0) {
    wchar_t wc[2] = {glyph[ch], 0};
    cchar_t cc;
    setcchar(&cc, wc, attrs, pair, nullptr);
    mvadd_wch(TerminalRow(row), column - 1, &cc);
    return;
  }
  // No Unicode here: the line-drawing set where it has a likeness, else ASCII or '?'.
  chtype c = '?';
  if (ch >= 0x20 && ch < 0x7F) {
    c = ch;
  } else if (ch == 0) {
    c = ' ';
  } else {
    switch (ch) {
      case 0xB3: case 0xBA: c = ACS_VLINE; break;
      case 0xC4: case 0xCD: c = ACS_HLINE; break;
      case 0xDA: case 0xC9: case 0xD5: case 0xD6: c = ACS_ULCORNER; break;
      case 0xBF: case 0xBB: case 0xB7: case 0xB8: c = ACS_URCORNER; break;
      case 0xC0: case 0xC8: case 0xD3: case 0xD4: c = ACS_LLCORNER; break;
      case 0xD9: case 0xBC: case 0xBD: case 0xBE: c = ACS_LRCORNER; break;
      case 0xC3: case 0xCC: case 0xC6: case 0xC7: c = ACS_LTEE; break;
      case 0xB4: case 0xB9: case 0xB5: case 0xB6: c = ACS_RTEE; break;
      case 0xC2: case 0xCB: case 0xD1: case 0xD2: c = ACS_TTEE; break;
      case 0xC1: case 0xCA: case 0xCF: case 0xD0: c = ACS_BTEE; break;
      case 0xC5: case 0xCE: case 0xD7: case 0xD8: c = ACS_PLUS; break;
      case 0xB0: case 0xB1: case 0xB2: c = ACS_CKBOARD; break;
      case 0xDB: case 0xDC: case 0xDD: case 0xDE: case 0xDF: case 0xFE: c = ACS_BLOCK; break;
      case 0xF8: c = ACS_DEGREE; break;
      case 0xF1: c = ACS_PLMINUS; break;
      case 0x07: case 0xF9: case 0xFA: c = ACS_BULLET; break;
      case 0x18: c = ACS_UARROW; break;
      case 0x19: c = ACS_DARROW; break;
      case 0x1A: case 0x10: c = ACS_RARROW; break;
      case 0x1B: case 0x11: c = ACS_LARROW; break;
      case 0x04: c = ACS_DIAMOND; break;
      case 0xFF: c = ' '; break;
      default: break;
    }
  }
  mvaddch(TerminalRow(row), column - 1, c | attrs | COLOR_PAIR(pair));
}

void TerminalDevice::Impl::DrawBorder(uint8_t colour) {
  if (lines <= kRows && cols <= kColumns) return;
  const int shown_rows = short_screen ? kLeastRows : kRows;
  chtype blank = ' ';
  switch (palette) {
    case Palette::kDirect:
    case Palette::kSixteen: blank |= COLOR_PAIR(128 + (colour & 15)); break;
    case Palette::kEight: blank |= COLOR_PAIR((colour & 7) * 8 + 7); break;
    case Palette::kMonochrome: break;
  }
  for (int r = 0; r < lines; ++r)
    for (int c = r < shown_rows ? kColumns : 0; c < cols; ++c) mvaddch(r, c, blank);
}

void TerminalDevice::Impl::ShowTooSmall() {
  const attr_t grey = palette == Palette::kMonochrome ? A_NORMAL : COLOR_PAIR(7);
  bkgdset(' ' | grey);
  erase();
  bkgdset(' ');  // cells of the screen carry their own colours, pair 0 included
  // After the background: changing the background takes its colour out of the attributes,
  // which left the notice black on black.
  attrset(grey);
  std::string notice = "zantp needs a terminal of at least 80x24; this one is " + std::to_string(cols) + "x" +
                       std::to_string(lines);
  mvaddnstr(0, 0, notice.c_str(), std::max(0, lines * cols - 1));
  curs_set(0);
  clearok(curscr, TRUE);  // what was drawn past curses (in 24-bit colour) is not in its picture
  refresh();
}

namespace {

// The longest run of unchanged cells sent again rather than moved over ("\x1b[r;cH" is six
// bytes or more).
constexpr int kGapFill = 6;

// The SGR sequence of a PC attribute in 24-bit colour: foreground, then background.
void AppendDirectColour(uint8_t attr, std::string& out) {
  const uint32_t fg = kPcRgb[attr & 15], bg = kPcRgb[(attr >> 4) & 7];
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "\x1b[38;2;%u;%u;%u;48;2;%u;%u;%um", fg >> 16, (fg >> 8) & 0xFF, fg & 0xFF,
                        bg >> 16, (bg >> 8) & 0xFF, bg & 0xFF);
  out.append(buf, static_cast<size_t>(n));
}

void AppendCursorMove(int terminal_row, int terminal_column, std::string& out) {
  char buf[32];
  int n = std::snprintf(buf, sizeof buf, "\x1b[%d;%dH", terminal_row + 1, terminal_column + 1);
  out.append(buf, static_cast<size_t>(n));
}

}  // namespace

// In 24-bit colour the cells go out as our own bytes, curses keeping only the set-up, the
// notice and the cursor's visibility: curses sends colours only as the terminal's palette.
void TerminalDevice::Impl::DrawDirect(const TextScreen& screen) {
  if (redraw_all) {
    // curses sends its set-up (the alternate screen) at its first refresh after taking the
    // terminal or getting it back: it comes first, with the notice's text, if any, gone.
    erase();
    clearok(curscr, TRUE);
    refresh();
  }
  std::string out;
  int last_attr = -1;
  for (int r = 1; r <= kRows; ++r) {
    const int row = TerminalRow(r);
    if (row < 0) continue;
    const auto put = [&](Cell cell) {
      if (glyph[cell.ch] != 0)
        AppendUtf8(static_cast<uint32_t>(glyph[cell.ch]), out);
      else
        out += cell.ch >= 0x20 && cell.ch < 0x7F ? static_cast<char>(cell.ch) : cell.ch == 0 ? ' ' : '?';
    };
    int next_column = -1;  // where the terminal's cursor stands after the last cell sent
    for (int c = 1; c <= kColumns; ++c) {
      Cell cell = screen.At(c, r);
      Cell& was = shown[(r - 1) * kColumns + (c - 1)];
      if (!redraw_all && cell == was) continue;
      was = cell;
      if (next_column != c - 1) {
        // A few unchanged cells in the colour sent last cost fewer bytes sent again than a
        // cursor move over them (and keep a text's words together on the way).
        bool fill = next_column >= 0 && c - 1 - next_column <= kGapFill;
        for (int k = next_column + 1; fill && k < c; ++k) fill = screen.At(k, r).attr == last_attr;
        if (fill) {
          for (int k = next_column + 1; k < c; ++k) put(screen.At(k, r));
        } else {
          AppendCursorMove(row, c - 1, out);
        }
      }
      if (cell.attr != last_attr) {
        AppendDirectColour(cell.attr, out);
        last_attr = cell.attr;
      }
      put(cell);
      next_column = c;
    }
  }
  if ((redraw_all || screen.Border() != shown_border) && (lines > kRows || cols > kColumns)) {
    AppendDirectColour(static_cast<uint8_t>((screen.Border() & 7) << 4), out);
    const int shown_rows = short_screen ? kLeastRows : kRows;
    for (int r = 0; r < lines; ++r) {
      const int from = r < shown_rows ? kColumns : 0;
      if (from >= cols) continue;
      AppendCursorMove(r, from, out);
      out.append(static_cast<size_t>(cols - from), ' ');
    }
  }
  shown_border = screen.Border();
  out += "\x1b[0m";
  int row = TerminalRow(screen.CursorRow());
  AppendCursorMove(row < 0 ? kLeastRows - 1 : row, screen.CursorColumn() - 1, out);
  WriteAll(out);
}

void TerminalDevice::Impl::Draw(const TextScreen& screen) {
  DrainWakePipe();
  if (resize_pending) {
    resize_pending = false;
    CheckSize();
  }
  if (too_small) {
    if (redraw_all) ShowTooSmall();
    redraw_all = false;
    return;
  }
  if (!redraw_all && Unchanged(screen)) {
    DropIfPending();  // shown at the last presentation: keys since then stay
    return;
  }
  if (palette == Palette::kDirect) {
    DrawDirect(screen);
  } else {
    for (int r = 1; r <= kRows; ++r) {
      if (TerminalRow(r) < 0) continue;
      for (int c = 1; c <= kColumns; ++c) {
        Cell cell = screen.At(c, r);
        Cell& was = shown[(r - 1) * kColumns + (c - 1)];
        if (redraw_all || !(cell == was)) {
          DrawCell(c, r, cell);
          was = cell;
        }
      }
    }
    if (redraw_all || screen.Border() != shown_border) {
      DrawBorder(screen.Border());
      shown_border = screen.Border();
    }
    const int row = TerminalRow(screen.CursorRow());
    move(row < 0 ? kLeastRows - 1 : row, screen.CursorColumn() - 1);
  }
  redraw_all = false;
  shown_generation = screen.Generation();
  shown_cursor = CursorState(screen);
  curs_set(screen.CursorVisible() ? 1 : 0);
  if (palette != Palette::kDirect) refresh();

  // An insert-mode cursor covers more than the bottom two lines of the character cell.
  int height = screen.CursorEnd() - (screen.CursorStart() & 0x0F) + 1;
  int style = height > 2 ? 1 : 0;
  if (style != shown_style && !info.block_cursor.empty()) {
    const std::string& s = style ? info.block_cursor : info.underline_cursor;
    ssize_t ignored = write(STDOUT_FILENO, s.data(), s.size());
    (void)ignored;
    shown_style = style;
  }
  last_present = Clock::now();
  MarkReceived();
  DropIfPending();
}

// Reads what the terminal has sent up to now and marks it: those keys were typed before
// the screen just drawn could be seen.
void TerminalDevice::Impl::MarkReceived() {
  for (int i = 0; i < 64 && ReadInput(false, 0); ++i) {
  }
  decoder.Mark();
}

void TerminalDevice::Impl::DropIfPending() {
  if (!drop_pending) return;
  drop_pending = false;
  decoder.DropMarked();
}

// Reads what the terminal has sent, waiting up to timeout_ms (-1: until something comes).
// A terminal that has gone (end of input, or an error other than an interruption) is the
// same as being told to end.
// True when bytes came.
bool TerminalDevice::Impl::ReadInput(bool block, int timeout_ms) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {g_wake_pipe[0], POLLIN, 0}};
  int n = poll(fds, g_wake_pipe[0] >= 0 ? 2 : 1, block ? timeout_ms : 0);
  if (n <= 0) return false;  // timed out, or a signal came
  if (g_wake_pipe[0] >= 0 && (fds[1].revents & POLLIN)) DrainWakePipe();
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
    char buf[256];
    ssize_t got = read(STDIN_FILENO, buf, sizeof buf);
    if (got > 0) {
      decoder.Feed(std::string_view(buf, static_cast<size_t>(got)));
      last_byte = Clock::now();
      return true;
    }
    if (got == 0 || (errno != EINTR && errno != EAGAIN)) quit = true;
  }
  return false;
}

void TerminalDevice::Present(const TextScreen& screen) {
  Impl& d = *impl_;
  d.Take();
  if (!d.taken || d.suspended) return;
  d.Draw(screen);
}

void TerminalDevice::Tick(const TextScreen& screen) {
  Impl& d = *impl_;
  if (!d.taken || d.suspended) return;
  // Called for every record of a long search: nothing here may cost a system call.
  if (d.Unchanged(screen) && !d.redraw_all && !d.resize_pending && !g_resized) return;
  if (Clock::now() - d.last_present < kTickInterval) return;
  d.Draw(screen);
}

bool TerminalDevice::Impl::Quitting() {
  if (g_quit) quit = true;
  return quit;
}

std::chrono::milliseconds TerminalDevice::Impl::SettleWait() const {
  return decoder.InPaste() ? kPasteWait : kSequenceWait;
}

KeyCode TerminalDevice::ReadKey(const TextScreen& screen) {
  Impl& d = *impl_;
  if (d.taken && d.suspended) return d.ReadKeySuspended();
  Present(screen);
  return d.WaitForKey(&screen);
}

// While the notice stands in place of the screen, a key would act on a screen that the user
// cannot see: each one is dropped with a beep, but Ctrl-C, which ends the program as the
// quit event does, and Ctrl-Z, which stops it.
void TerminalDevice::Impl::DropKeysWhileTooSmall() {
  while (decoder.HasKey()) {
    const KeyCode k = decoder.PopKey();
    if (k == kCtrlC) {
      quit = true;
      return;
    }
    if (k == key::kCtrlZ) {  // the program stops as on any screen
      StopForJobControl();
      continue;
    }
    if (k == key::kPaste) decoder.TakePaste();
    if (k != key::kMouse) beep();  // a click on the notice means nothing
  }
}

// Waits until the decoder has a whole key. With a screen, a resize draws it again (and a
// terminal too small drops the keys typed until it is large enough).
KeyCode TerminalDevice::Impl::WaitForKey(const TextScreen* screen) {
  for (;;) {
    if (Quitting()) return key::kQuit;
    const bool drawing = screen != nullptr && taken;
    if (drawing && (resize_pending || too_small)) Draw(*screen);
    if (drawing && too_small) {
      DropKeysWhileTooSmall();
      if (Quitting() || resize_pending) continue;  // back from a stop: the notice again
    }
    if (drawing && !suspended && StopOnCtrlZ()) continue;
    if (decoder.HasKey()) {
      KeyCode k = decoder.PopKey();
      if (k != key::kMouse) return k;
      // A report counts only on a screen that is shown: not while suspended, not beside it.
      mouse = decoder.TakeMouse();
      if (drawing && PlaceOnScreen(mouse)) return k;
      continue;
    }
    int timeout = -1;
    if (decoder.Holding()) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(last_byte + SettleWait() - Clock::now());
      if (left.count() <= 0) {
        decoder.Settle();
        continue;
      }
      timeout = static_cast<int>(left.count()) + 1;
    }
    ReadInput(true, timeout);
  }
}

// One key on the terminal as the user has it: its modes as the program found them, with
// only line editing, echo, signal keys, flow control and the CR translation off, so that
// any key (Ctrl-C and Ctrl-S too) arrives as itself, at once, and leaves no trace on the
// normal screen. The modes go back without flushing, so keys typed after it stay.
KeyCode TerminalDevice::Impl::ReadKeySuspended() {
  termios single = g_saved_modes;
  single.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  single.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR);
  single.c_cc[VMIN] = 1;
  single.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &single);
  KeyCode key = WaitForKey(nullptr);
  tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_modes);
  return key;
}

void TerminalDevice::WriteSuspended(std::string_view text) {
  Impl& d = *impl_;
  if (!d.taken || !d.suspended) return;
  std::string bytes;
  for (char c : text) {
    const uint8_t b = static_cast<uint8_t>(c);
    if (b == '\n')
      bytes += '\n';
    else if (d.utf8 && b != 0)
      AppendUtf8(Cp437ToUnicode(b), bytes);
    else
      bytes += (b >= 0x20 && b < 0x7F) ? c : (b == 0 ? ' ' : '?');
  }
  WriteAll(bytes);
}

bool TerminalDevice::KeyWaiting() {
  Impl& d = *impl_;
  const bool drawing = d.taken && !d.suspended;
  d.DropMouseReports();
  while (drawing && d.StopOnCtrlZ()) d.DropMouseReports();
  if (!d.decoder.HasKey() && !d.Quitting()) {
    d.ReadInput(false, 0);
    if (d.decoder.Holding() && Clock::now() - d.last_byte >= d.SettleWait()) d.decoder.Settle();
  }
  if (d.taken && !d.suspended) {
    // The size is looked at here too, so that no key slips past the notice during long work;
    // the next presentation draws the notice or the screen.
    if (d.resize_pending) {
      d.resize_pending = false;
      d.CheckSize();
    }
    if (d.too_small) d.DropKeysWhileTooSmall();
  }
  d.DropMouseReports();
  while (drawing && d.StopOnCtrlZ()) d.DropMouseReports();
  return d.decoder.HasKey() || d.Quitting();
}

void TerminalDevice::DropKeysTypedAhead() { impl_->drop_pending = true; }

void TerminalDevice::Impl::DropMouseReports() {
  while (decoder.HasKey() && decoder.NextKey() == key::kMouse) decoder.PopKey();
}

// From the terminal's cell to the screen's, the other way from TerminalRow: the screen
// sits at the top left of the terminal, and on a terminal of 24 rows its last row shows the
// message line. False for a cell beside or below the screen.
bool TerminalDevice::Impl::PlaceOnScreen(MouseEvent& e) const {
  if (too_small || e.column < 1 || e.column > kColumns || e.row < 1) return false;
  if (short_screen) {
    if (e.row > kLeastRows) return false;
    if (e.row == kLeastRows) e.row = kRows;
  }
  return e.row <= kRows;
}

std::string TerminalDevice::TakePaste() { return impl_->decoder.TakePaste(); }

MouseEvent TerminalDevice::TakeMouse() { return std::exchange(impl_->mouse, {}); }

void TerminalDevice::Beep() {
  Impl& d = *impl_;
  if (d.taken && !d.suspended) {
    beep();
    return;
  }
  ssize_t ignored = write(STDOUT_FILENO, "\a", 1);
  (void)ignored;
}

}  // namespace zantp::platform
