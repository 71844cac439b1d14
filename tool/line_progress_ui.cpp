/*
 * Turns writes to a screen row into printed lines. Put changes row_ and marks it pending, Print
 * writes it out without trailing blanks, and the public calls decide when: at once for column 1,
 * by the interval for counters, and through Finish for what is left.
 */
#include "tool/line_progress_ui.h"

namespace zantp::tool {

void LineProgressUi::Put(int column, std::string_view text) {
  if (column < 1) column = 1;
  // Columns count from 1, so column 70 writes row_[69]; text beyond column 80 is dropped.
  for (size_t i = 0; i < text.size() && static_cast<size_t>(column - 1) + i < row_.size(); ++i)
    row_[static_cast<size_t>(column - 1) + i] = text[i];
  pending_ = true;
}

void LineProgressUi::Print() {
  size_t end = row_.find_last_not_of(' ');
  out_ << (end == std::string::npos ? std::string() : row_.substr(0, end + 1)) << '\n' << std::flush;
  pending_ = false;
  printedOnce_ = true;
  lastPrint_ = std::chrono::steady_clock::now();
}

void LineProgressUi::ClearMessageLine() {
  Finish();
  row_.assign(80, ' ');
}

void LineProgressUi::ShowText(int column, std::string_view text) {
  Put(column, text);
  if (column == 1) Print();
}

void LineProgressUi::ShowCounter(int column, long value) {
  Put(column, std::to_string(value));
  if (!printedOnce_ || std::chrono::steady_clock::now() - lastPrint_ >= interval_) Print();
}

void LineProgressUi::Finish() {
  if (pending_) Print();
}

}  // namespace zantp::tool
