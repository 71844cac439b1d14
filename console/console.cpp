// Keys, colours, cursor shape, the video check and text output.
#include "console/console.h"

#include <cstdarg>

#include "platform/key_codes.h"

namespace zantp::console {

namespace {

// The low four bits of the start-line byte hold the line; bit 5 hides the cursor.
constexpr uint8_t kLineBits = 0x0F;
// Hiding turns a start byte of 6 into 0x36; showcursor masks with kLineBits and gets 6 back, so
// the shape survives.
constexpr uint8_t kHiddenBits = 0x30;

struct CursorLines {
  uint8_t start, end;
};
constexpr CursorLines kInsertMono{6, 12}, kInsertColour{3, 7};
constexpr CursorLines kNormalMono{11, 12}, kNormalColour{6, 7};

}  // namespace

Console::Console(platform::ConsoleDevice& device, std::FILE* real_stdout)
    : device_(device), real_stdout_(real_stdout) {}

// ---- Keyboard ------------------------------------------------------------------------------

KeyCode Console::readkey() {
  for (;;) {
    KeyCode key = ReadKeyOrClick();
    if (key != platform::key::kMouse) return key;
    device_.TakeMouse();
  }
}

// The single place where keys are read from the device. Reading a whole key abandons a scan code
// still owed to readcharnoecho, and once quit has been seen the device is not asked again.
KeyCode Console::ReadKeyOrClick() {
  pending_scan_ = -1;
  if (quit_pending_) return platform::key::kQuit;
  KeyCode key = device_.ReadKey(screen_);
  if (key == platform::key::kQuit) quit_pending_ = true;
  return key;
}

// The owed scan code belongs to a key typed earlier, so it goes too; quit_pending_ is left alone.
void Console::flushkeys() {
  pending_scan_ = -1;
  device_.DropKeysTypedAhead();
}

bool Console::keywaiting() { return quit_pending_ || pending_scan_ >= 0 || device_.KeyWaiting(); }

// A key of 0x3B00 gives 0 now and 0x3B on the next call. The scan code is stored after readkey
// returns, because readkey resets pending_scan_ on its way.
int Console::readcharnoecho() {
  if (pending_scan_ >= 0) {
    int scan = pending_scan_;
    pending_scan_ = -1;
    return scan;
  }
  KeyCode key = readkey();
  // Tested before the key is split, so that the quit code is not taken for a character or a scan
  // code.
  if (key == platform::key::kQuit) return 0x1B;
  int ch = key & 0xFF;
  if (ch == 0) pending_scan_ = key >> 8;
  return ch;
}

// ---- Handing the terminal over -------------------------------------------------------------

void Console::Suspend() {
  // The flag makes repeated calls harmless: the device is told once for each real change of hands.
  if (suspended_) return;
  suspended_ = true;
  device_.Suspend();
}

void Console::Resume() {
  if (!suspended_) return;
  suspended_ = false;
  device_.Resume();
}

void Console::writenormal(const char* text) {
  if (suspended_) device_.WriteSuspended(text);
}

// ---- Colours and cursor --------------------------------------------------------------------

void Console::setcolors(int foreground, int background) {
  // Black on light grey, setcolors(0, 7), gives 7 * 16 + 0 = 112. The colours are not masked, so a
  // caller must keep both within 0 to 15.
  TextAttr = static_cast<uint16_t>(background * 16 + foreground);
}

void Console::hidecursor() {
  uint8_t start = screen_.CursorStart();
  screen_.SetCursorShape(static_cast<uint8_t>((start & kLineBits) | kHiddenBits), screen_.CursorEnd());
}

void Console::showcursor() {
  uint8_t start = screen_.CursorStart();
  screen_.SetCursorShape(static_cast<uint8_t>(start & kLineBits), screen_.CursorEnd());
}

// Until initvideo has accepted a mode, and after it has refused one, video_mode_ is 0 and the
// device is asked each time.
int Console::VideoModeForCursor() { return video_mode_ != 0 ? video_mode_ : device_.VideoMode(); }

void Console::insertcursor() {
  CursorLines lines = VideoModeForCursor() == 7 ? kInsertMono : kInsertColour;
  // Keeps the upper four bits, so changing the shape does not reveal a hidden cursor: 0x36 becomes
  // 0x33 in colour.
  uint8_t visibility = screen_.CursorStart() & 0xF0;
  screen_.SetCursorShape(static_cast<uint8_t>(visibility | lines.start), lines.end);
}

void Console::normalcursor() {
  CursorLines lines = VideoModeForCursor() == 7 ? kNormalMono : kNormalColour;
  uint8_t visibility = screen_.CursorStart() & 0xF0;
  screen_.SetCursorShape(static_cast<uint8_t>(visibility | lines.start), lines.end);
}

// ---- Video ---------------------------------------------------------------------------------

bool Console::initvideo(uint16_t& segment) {
  CgaDisplay = 0;
  int mode = device_.VideoMode();
  if (mode == 7) {
    video_mode_ = mode;
    segment = kMonoSegment;
    return true;
  }
  if (mode == 2 || mode == 3) {
    video_mode_ = mode;
    segment = kColourSegment;
    return true;
  }
  // The terminal was never set up, so the words go to the real standard output; the
  // cells get the same treatment for anyone who looks at them.
  clearwindow();
  gotoxy(1, 3);
  std::fprintf(real_stdout_, "Invalid Video Mode %d\n", mode);
  std::string reason = device_.UnsupportedReason();
  if (!reason.empty()) std::fprintf(real_stdout_, "%s\n", reason.c_str());
  std::fflush(real_stdout_);
  return false;
}

// ---- Output --------------------------------------------------------------------------------

void Console::writetext(const char* text) {
  for (; *text != '\0'; ++text) {
    // The column is taken before the write and tested after it, so column 80 still gets its
    // character. From column 79, "abc" puts a in 79 and b in 80, and c is dropped.
    int column = screen_.CursorColumn();
    screen_.WriteCharAttr(static_cast<uint8_t>(*text), static_cast<uint8_t>(TextAttr));
    if (column == platform::kColumns) break;
    screen_.SetCursor(column + 1, screen_.CursorRow());
  }
}

int Console::writechar(int ch) {
  screen_.WriteCharAttr(static_cast<uint8_t>(ch), static_cast<uint8_t>(TextAttr));
  // From column 80 this asks for column 81, which is outside the screen and ignored, so the next
  // character overwrites the same cell.
  gotoxy(wherex() + 1, wherey());
  return ch;
}

void Console::setclearwindow(int left, int top, int right, int bottom) {
  ClearRect = Rect{static_cast<uint16_t>(left), static_cast<uint16_t>(top),
                   static_cast<uint16_t>(right), static_cast<uint16_t>(bottom)};
}

void Console::clearwindow() {
  screen_.ClearRect(ClearRect.left, ClearRect.top, ClearRect.right, ClearRect.bottom,
                    static_cast<uint8_t>(TextAttr));
  screen_.SetCursor(1, 1);
}

namespace {

// Formats into a line-sized buffer; longer results are cut (no caller prints more than a
// row at a time).
int FormatInto(char (&buf)[256], const char* format, va_list args) {
  int n = std::vsnprintf(buf, sizeof buf, format, args);
  if (n < 0) {
    buf[0] = '\0';
    return 0;
  }
  // vsnprintf returns the length the whole text would have had. A result of 300 is reported as
  // 255, the characters really in the buffer, so the callers' loops stay inside it.
  return n < static_cast<int>(sizeof buf) ? n : static_cast<int>(sizeof buf) - 1;
}

}  // namespace

int Console::cprintf(const char* format, ...) {
  char buf[256];
  va_list args;
  va_start(args, format);
  int n = FormatInto(buf, format, args);
  va_end(args);
  for (int i = 0; i < n; ++i) screen_.Teletype(static_cast<uint8_t>(buf[i]), static_cast<uint8_t>(TextAttr));
  return n;
}

int Console::stdprintf(const char* format, ...) {
  char buf[256];
  va_list args;
  va_start(args, format);
  int n = FormatInto(buf, format, args);
  va_end(args);
  for (int i = 0; i < n; ++i) {
    // Read anew for each character, because the cursor has moved since the last one and the cell
    // there may have other colours.
    uint8_t attr = screen_.ReadCell().attr;
    // Teletype's line feed only moves down, so the carriage return goes first. Both calls take
    // stdout_bottom_, which keeps scrolling off the rows below it.
    if (buf[i] == '\n') screen_.Teletype('\r', attr, stdout_bottom_);
    screen_.Teletype(static_cast<uint8_t>(buf[i]), attr, stdout_bottom_);
  }
  return n;
}

}  // namespace zantp::console
