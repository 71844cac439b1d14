// The console side of the store's progress display: texts and counters on row 25 and a
// look at the keyboard between the records of a search. A counter is redrawn for every
// record during long work, so it only writes cells and lets the device present at its
// own bounded rate.
#pragma once

#include "console/console.h"
#include "store/store_ui.h"

namespace zantp::commands {

class ConsoleStoreUi final : public store::StoreUi {
 public:
  explicit ConsoleStoreUi(console::Console& console) : console_(console) {}

  void ClearMessageLine() override;
  void ShowText(int column, std::string_view text) override;
  void ShowCounter(int column, long value) override;
  bool KeyWaiting() override { return console_.keywaiting(); }
  int ReadCharNoEcho() override { return console_.readcharnoecho(); }

 private:
  console::Console& console_;
};

}  // namespace zantp::commands
