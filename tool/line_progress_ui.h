// A StoreUi for the command line: keeps a copy of the 80-column message line that the
// store writes its progress into and prints it as a line of text. A new text at column 1
// is printed at once; counter updates at most once per interval; whatever is left
// unprinted when the line is cleared or the work ends is printed then, so the final
// counts always show. It never has a key waiting; the work stops when the StopCheck given
// says so.
#pragma once

#include <chrono>
#include <functional>
#include <ostream>
#include <string>

#include "store/store_ui.h"

namespace zantp::tool {

class LineProgressUi final : public store::StoreUi {
 public:
  explicit LineProgressUi(std::ostream& out, std::function<bool()> stop = {},
                          std::chrono::milliseconds interval = std::chrono::milliseconds(250))
      : out_(out), stop_(std::move(stop)), interval_(interval), row_(80, ' ') {}

  void ClearMessageLine() override;
  void ShowText(int column, std::string_view text) override;
  void ShowCounter(int column, long value) override;
  bool KeyWaiting() override { return false; }
  int ReadCharNoEcho() override { return 0; }
  bool StopRequested() override { return stop_ && stop_(); }
  // Prints the line when it holds something not printed yet.
  void Finish();

 private:
  void Put(int column, std::string_view text);
  void Print();

  std::ostream& out_;
  std::function<bool()> stop_;
  std::chrono::milliseconds interval_;
  std::string row_;
  bool pending_ = false;
  bool printedOnce_ = false;
  std::chrono::steady_clock::time_point lastPrint_;
};

}  // namespace zantp::tool
