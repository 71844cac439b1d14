#include "commands/console_store_ui.h"

#include <string>

namespace zantp::commands {

void ConsoleStoreUi::ClearMessageLine() {
  console_.clearmessageline();
  console_.device().Tick(console_.screen());
}

void ConsoleStoreUi::ShowText(int column, std::string_view text) {
  console_.gotoxy(column, console::kMessageRow);
  console_.writetext(std::string(text).c_str());
  console_.device().Tick(console_.screen());
}

void ConsoleStoreUi::ShowCounter(int column, long value) {
  console_.gotoxy(column, console::kMessageRow);
  console_.cprintf("%ld", value);
  console_.device().Tick(console_.screen());
}

}  // namespace zantp::commands
