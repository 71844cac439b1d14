/*
 * Drops keys typed ahead before showing the message, so that WaitForKey takes one pressed
 * afterwards; codes without a message return before that and leave the keys queued.
 */
#include "commands/show_status.h"

#include "commands/store_messages.h"
#include "console/text_utils.h"

namespace zantp::commands {

void ShowStatus(console::Console& console, store::StoreStatus code) {
  if (code <= store::kStatusOk || code >= store::kStatusMessageCount) return;
  console.flushkeys();
  char text[console::kMessageSize];
  console::jointext(store::StatusMessages[code], "; press any key to continue...", text);
  console.clearmessageline();
  console.showmessage(text);
  WaitForKey(console);
}

}  // namespace zantp::commands
