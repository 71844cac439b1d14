// Row 25: transient messages, the standing prompt, and the question pattern.
#include <cstring>

#include "console/console.h"

namespace zantp::console {

namespace {
constexpr char kBlankLine[] =
    "                                                                                ";
// The blank text must cover the row exactly; a shorter one would leave the tail of an older
// message at the right.
static_assert(sizeof kBlankLine == platform::kColumns + 1);
}  // namespace

void Console::beep() {
  if (MessageBeep) device_.Beep();
}

void Console::WriteBlankMessageLine() {
  gotoxy(1, kMessageRow);
  writetext(kBlankLine);
}

// Leaves the cursor just after the text and the colours at 7 on 0; askquestion relies on that
// cursor position for its answer field.
void Console::showmessage(const char* text) {
  beep();
  MessageShown = 1;
  // Unsigned as the layout has always computed it; messages are at most 78 characters,
  // and a longer one simply starts at column 1.
  unsigned start = (80u - static_cast<unsigned>(std::strlen(text))) / 2u;
  if (start < 1 || start > 80) start = 1;
  hidecursor();
  setcolors(7, 0);
  WriteBlankMessageLine();
  setcolors(7, 0);
  gotoxy(static_cast<int>(start), kMessageRow);
  writetext(text);
  showcursor();
}

void Console::showquietmessage(const char* text) {
  // Puts back the value found rather than 1, so a beep that was switched off stays off.
  uint16_t saved = MessageBeep;
  MessageBeep = 0;
  showmessage(text);
  MessageBeep = saved;
}

void Console::clearmessage() {
  // Text written to the row without showmessage leaves the flag at 0 and so survives this call.
  if (!MessageShown) return;
  setcolors(NormalFg, NormalBg);
  hidecursor();
  WriteBlankMessageLine();
  showcursor();
  MessageShown = 0;
}

void Console::clearmessageline() {
  setcolors(NormalFg, NormalBg);
  WriteBlankMessageLine();
}

void Console::dismissmessage() {
  // Read before clearmessage, which resets the flag.
  bool wasShown = MessageShown != 0;
  clearmessage();
  if (wasShown && StandingPrompt[0] != '\0') {
    showquietmessage(StandingPrompt);
    // With the flag down, the next dismissal leaves the prompt standing instead of drawing it
    // again.
    MessageShown = 0;
  }
}

void Console::SetStandingPrompt(const char* text) {
  std::strncpy(StandingPrompt, text, kMessageSize - 1);
  // strncpy writes no terminator when the text fills the buffer.
  StandingPrompt[kMessageSize - 1] = '\0';
}

void Console::beginquestion(const char* question) {
  clearmessageline();
  showmessage(question);
  flushkeys();
  // A dismissal while the answer is typed then does not wipe the question.
  MessageShown = 0;
  QuietInput = 1;
}

void Console::endquestion(bool yesNoAnswer) {
  QuietInput = 0;
  if (yesNoAnswer) clearmessageline();
}

void Console::askquestion(const char* question, const AnswerField& answer, bool yesNoAnswer) {
  beginquestion(question);
  answer(wherex(), wherey());
  endquestion(yesNoAnswer);
}

}  // namespace zantp::console
