#include "commands/show_status.h"

#include "console/text_utils.h"

namespace zantp::commands {

void ShowStatus(console::Console& console, store::StoreStatus code) {
  if (code < 1 || code > 12) return;
  console.flushkeys();
  char text[console::kMessageSize];
  console::jointext(store::StatusMessages[code], "; press any key to continue...", text);
  console.clearmessageline();
  console.showmessage(text);
  console.hidecursor();
  // The whole key is taken, an extended one included, so that its second half cannot
  // answer the next wait.
  console.readkey();
  console.showcursor();
  console.setcolors(7, 0);
}

}  // namespace zantp::commands
