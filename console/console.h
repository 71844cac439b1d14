// The console: keys, colours, the cursor, the video check, text output into the 80x25
// screen, and the message line on row 25 with its state. One Console exists for the run;
// it owns the TextScreen that everything draws into and talks to the terminal (or a test's
// headless device) only through the ConsoleDevice it was given.
//
// Keys typed ahead. The screen reaches the terminal only when it is presented (before
// each wait for a key, and now and then during long work), so a key was "typed before a
// message was on the screen" when it was received before the presentation that showed
// the message. A question and a wait for any key (flushkeys) drop exactly those keys, and
// the one whose bytes were still arriving then; every key received after that
// presentation is kept for the question, however soon it came. A note that asks nothing
// (showmessage alone: "Wait...", a mode's title, a help line, a rejected key) drops
// nothing, so typing that runs on through a save or into the next record arrives whole.
//
// Invariants: TextAttr is background * 16 + foreground of two colours 0..15 (its high byte
// stays 0); positions are 1-based (column 1..80, row 1..25) and a cursor placement outside
// the screen is ignored; StandingPrompt is always NUL-terminated within its 81 bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/console_device.h"
#include "platform/text_screen.h"

namespace zantp::console {

using platform::KeyCode;


inline constexpr uint16_t kMonoSegment = 0xB000;
inline constexpr uint16_t kColourSegment = 0xB800;
inline constexpr int kMessageRow = 25;
inline constexpr int kMessageSize = 81;  // a message line text and its NUL

struct Rect {
  uint16_t left, top, right, bottom;
};

// Runs the one-line answer field of a question at the given position: the field editor
// that writes its ending key (and for a number its value) where its caller wants it.
using AnswerField = std::function<void(int column, int row)>;

class Console {
 public:
  // The device must outlive the console. real_stdout receives what is printed before the
  // terminal is set up (the unsupported-video message); tests pass a file of their own.
  explicit Console(platform::ConsoleDevice& device, std::FILE* real_stdout = stdout);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  platform::TextScreen& screen() { return screen_; }
  const platform::TextScreen& screen() const { return screen_; }
  platform::ConsoleDevice& device() { return device_; }

  // ---- Console state ---------------------------------------------------------------------
  uint16_t TextAttr = 7;
  uint16_t NormalFg = 7;
  uint16_t NormalBg = 0;
  uint16_t VideoSegment = 0;
  uint16_t CgaDisplay = 0;  // no CGA behind a terminal: never set
  Rect ClearRect{1, 1, 80, 25};
  KeyCode LastKey = 0;

  // ---- Message-line state ----------------------------------------------------------------
  uint16_t MessageShown = 0;
  uint16_t MessageBeep = 1;
  char StandingPrompt[kMessageSize] = "";
  uint16_t QuietInput = 0;

  // ---- Keyboard --------------------------------------------------------------------------
  // Waits for a key. Once the device has delivered the quit event (key::kQuit) it stays
  // pending: readkey returns it at once from then on, keywaiting is true and
  // readcharnoecho gives Esc, so that every wait and every poll for Esc ends quickly.
  // A mouse report (key::kMouse) is never a key: readkey drops it and waits on.
  KeyCode readkey();
  // As readkey, but a mouse report comes too, as key::kMouse; TakeMouse then gives it. For
  // the few waits that act on the mouse (the menus, the record form's fields).
  KeyCode ReadKeyOrClick();
  platform::MouseEvent TakeMouse() { return device_.TakeMouse(); }
  // Drops the keys typed before the screen as it now stands is on the terminal (see the
  // top of this file); never drops a quit event. The next read shows the screen first.
  void flushkeys();
  // The keyboard as a stream of characters without echo: an extended key (character 0)
  // gives 0 on one call and its scan code on the next. keywaiting counts that scan code.
  bool keywaiting();
  int readcharnoecho();
  bool QuitPending() const { return quit_pending_; }
  // The text of the paste whose key::kPaste was just read (see ConsoleDevice::TakePaste).
  std::string TakePaste() { return device_.TakePaste(); }

  // ---- Handing the terminal over ---------------------------------------------------------
  // Suspend gives the terminal to a command as the user had it, on its normal screen;
  // Resume takes it back, and the next wait for a key draws the whole screen again. In
  // between the screen in memory is not shown: writenormal writes text on the normal
  // screen after what the command wrote, and readkey waits for a key there.
  void Suspend();
  void Resume();
  bool Suspended() const { return suspended_; }
  void writenormal(const char* text);

  // ---- Colours and cursor ----------------------------------------------------------------
  void setcolors(int foreground, int background);
  void hidecursor();
  void showcursor();
  void insertcursor();
  void normalcursor();
  void gotoxy(int column, int row) { screen_.SetCursor(column, row); }
  int wherex() const { return screen_.CursorColumn(); }
  int wherey() const { return screen_.CursorRow(); }

  // ---- Video -----------------------------------------------------------------------------
  // Checks the device's video mode and gives the screen segment (0xB000 for mode 7,
  // 0xB800 for modes 2 and 3). On any other mode it prints "Invalid Video Mode %d" and the
  // device's reason to real standard output and returns false: the caller then ends the
  // program with exit status 0.
  [[nodiscard]] bool initvideo(uint16_t& segment);
  void cgaoff() {}  // nothing to switch off: there is no CGA behind a terminal
  void cgaon() {}
  void setborder(int colour) { screen_.SetBorder(static_cast<uint8_t>(colour & 0x0F)); }

  // ---- Output ----------------------------------------------------------------------------
  // Writes the text at the cursor in TextAttr, moving right after each character. At
  // column 80 the cursor stays and the rest of the text is dropped.
  void writetext(const char* text);
  // Writes one character in TextAttr at the cursor and moves one column right (at column
  // 80 the cursor stays where it is). Returns the character.
  int writechar(int ch);
  void fullclearwindow() { ClearRect = Rect{1, 1, 80, 25}; }
  void setclearwindow(int left, int top, int right, int bottom);
  // Blanks ClearRect in TextAttr and puts the cursor at column 1, row 1 of the screen.
  void clearwindow();
  // Formatted console output at the cursor as a teletype in TextAttr ("\n" moves down a
  // row only, the text wraps at column 80 and the screen scrolls at row 25).
  int cprintf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Standard output: the same cells, as a text stream ("\n" is carriage return and line
  // feed), each character keeping the attribute of the cell it lands on.
  int stdprintf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The last row the standard output scrolls at (25 unless set); the rows below it are left
  // as they are.
  void setstdoutbottom(int row) { stdout_bottom_ = row; }

  // ---- Message line (row 25) -------------------------------------------------------------
  // Sounds the device's tone when MessageBeep is set.
  void beep();
  // A transient message, centred at column (80 - length) / 2 in 7 on 0: beeps, sets
  // MessageShown and leaves the cursor visible after the text. It drops no key: a caller
  // that asks something calls flushkeys.
  void showmessage(const char* text);
  void showquietmessage(const char* text);
  // Blanks the line in the normal colours only while MessageShown is set, and clears it.
  void clearmessage();
  // Blanks the line in the normal colours whatever MessageShown says.
  void clearmessageline();
  // Run by a field editor before each key it reads: a transient message goes, and the
  // standing prompt (if any) comes back without a beep.
  void dismissmessage();
  // The yes/no and number question on row 25. beginquestion shows the question with the
  // cursor just after it, drops the keys typed before it is on the screen, clears
  // MessageShown so that the answer's first key keeps it, and sets QuietInput; endquestion clears QuietInput and, after a yes/no answer, the line.
  void beginquestion(const char* question);
  void endquestion(bool yesNoAnswer);
  // beginquestion, the answer field at the cursor, endquestion.
  void askquestion(const char* question, const AnswerField& answer, bool yesNoAnswer);

  void SetStandingPrompt(const char* text);

 private:
  void WriteBlankMessageLine();
  int VideoModeForCursor();

  platform::ConsoleDevice& device_;
  std::FILE* real_stdout_;
  platform::TextScreen screen_;
  int stdout_bottom_ = platform::kRows;
  int video_mode_ = 0;      // the mode initvideo found; 0 before it ran
  int pending_scan_ = -1;   // scan code still to come from readcharnoecho, or -1
  bool quit_pending_ = false;
  bool suspended_ = false;
};

}  // namespace zantp::console
