/*
 * Draws the store's progress on the message line and ticks the device after each write.
 * ShowCounter either passes its value to WriteCounter or only remembers it as pending; Flush and
 * ShowText write a pending value, while ClearMessageLine discards it. A counterColumn_ of 0 means
 * that no counter is being followed, so the next one is written at once.
 */
#include "commands/console_store_ui.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace zantp::commands {

void ConsoleStoreUi::ClearMessageLine() {
  pending_ = false;
  counterColumn_ = 0;
  console_.clearmessageline();
  console_.device().Tick(console_.screen());
}

void ConsoleStoreUi::ShowText(int column, std::string_view text) {
  Flush();
  counterColumn_ = 0;
  console_.gotoxy(column, console::kMessageRow);
  console_.writetext(std::string(text).c_str());
  console_.device().Tick(console_.screen());
}

void ConsoleStoreUi::ShowCounter(int column, long value) {
  if (column == counterColumn_ && value == counterValue_ + 1) {
    counterValue_ = value;
    // Counting 0, 1, 2 and on, the values 0 and 1 are written, 2 to 63 are held back, and 64 is
    // written when run_ reaches 64.
    if (++run_ > 1 && run_ % kCounterWriteEvery != 0) {
      pending_ = true;
      return;
    }
  } else {
    run_ = 0;
  }
  WriteCounter(column, value);
}

void ConsoleStoreUi::Flush() {
  if (pending_) WriteCounter(counterColumn_, counterValue_);
}

void ConsoleStoreUi::WriteCounter(int column, long value) {
  counterColumn_ = column;
  counterValue_ = value;
  pending_ = false;
  char digits[24];
  // to_chars adds no terminating zero, so end is what bounds the loop below.
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  platform::TextScreen& screen = console_.screen();
  const uint8_t attr = static_cast<uint8_t>(console_.TextAttr);
  int at = column;
  for (const char* d = digits; d != end && at <= platform::kColumns; ++d, ++at) {
    const platform::Cell cell{static_cast<uint8_t>(*d), attr};
    // The comparison includes the attribute, so a digit is also rewritten when only its colour has
    // changed.
    if (screen.At(at, console::kMessageRow) == cell) continue;
    console_.gotoxy(at, console::kMessageRow);
    screen.WriteCharAttr(cell.ch, cell.attr);
  }
  console_.gotoxy(std::min(at, platform::kColumns), console::kMessageRow);
  console_.device().Tick(screen);
}

void FlushStoreProgress(store::StoreUi& ui) {
  if (auto* console = dynamic_cast<ConsoleStoreUi*>(&ui)) console->Flush();
}

}  // namespace zantp::commands
