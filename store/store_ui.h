// What the store needs from the screen and keyboard while it works: progress texts and
// counters on row 25 (the message line), a look at the keyboard between records of a
// search, and whether the user has asked long work (a reindex, a pack) to stop. The console
// implements it for the program; tools print plain text; tests record. The store itself
// contains no screen code.
#pragma once

#include <string_view>

namespace zantp::store {

class StoreUi {
 public:
  virtual ~StoreUi() = default;
  // Blanks row 25 in the normal colours.
  virtual void ClearMessageLine() = 0;
  // Writes text at the given column (1-based) of row 25.
  virtual void ShowText(int column, std::string_view text) = 0;
  // Writes the number with "%ld" at the given column of row 25.
  virtual void ShowCounter(int column, long value) = 0;
  // True when a key is waiting; never waits.
  virtual bool KeyWaiting() = 0;
  // Reads one character of a waiting key without echo. An extended key gives 0 on one
  // call and its scan code on the next.
  virtual int ReadCharNoEcho() = 0;
  // True when the work should stop at the next record (an interrupt from outside); asked
  // between records of a reindex and of the copy of a pack. Never waits.
  virtual bool StopRequested() { return false; }
};

// Shows nothing and never has a key: for benchmarks and batch work.
class NullStoreUi final : public StoreUi {
 public:
  void ClearMessageLine() override {}
  void ShowText(int, std::string_view) override {}
  void ShowCounter(int, long) override {}
  bool KeyWaiting() override { return false; }
  int ReadCharNoEcho() override { return 0; }
};

}  // namespace zantp::store
