// The console side of the store's progress display: texts and counters on row 25 and a
// look at the keyboard between the records of a search.
//
// A search redraws its counter for every record it examines, at a few tens of
// nanoseconds a record: a counter that counts on by one (for more than two values) is
// therefore written into the cells only once every kCounterWriteEvery values, where the
// device may present it (at its own bounded rate), and the value it has reached is
// written by Flush, or at the latest by the next text on the line. Every other counter,
// text and clearing is written at once. So whoever runs a search calls Flush when it
// returns (FlushStoreProgress), and the line then shows what each call asked for.
#pragma once

#include "console/console.h"
#include "store/store_ui.h"

namespace zantp::commands {

class ConsoleStoreUi final : public store::StoreUi {
 public:
  static constexpr long kCounterWriteEvery = 64;

  explicit ConsoleStoreUi(console::Console& console) : console_(console) {}

  void ClearMessageLine() override;
  void ShowText(int column, std::string_view text) override;
  void ShowCounter(int column, long value) override;
  bool KeyWaiting() override { return console_.keywaiting(); }
  int ReadCharNoEcho() override { return console_.readcharnoecho(); }

  // Writes a counter that is still pending.
  void Flush();

 private:
  // The digits where "%ld" would print them at column of row 25 (a counter never reaches
  // the end of the row); only the cells that differ are written.
  void WriteCounter(int column, long value);

  console::Console& console_;
  int counterColumn_ = 0;  // the last counter asked for: where, its value, and how many
  long counterValue_ = 0;  // values it has counted on by one
  long run_ = 0;
  bool pending_ = false;   // its value is not in the cells yet
};

// Flush, when the store's progress display is the console's.
void FlushStoreProgress(store::StoreUi& ui);

}  // namespace zantp::commands
