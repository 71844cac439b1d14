/*
 * Makes one line of field text out of pasted bytes and words the notice about characters left out.
 * RefusePaste uses both and counts the whole converted paste as left out.
 */
#include "console/paste.h"

#include <cstdio>

namespace zantp::console {

namespace {
bool BreaksLine(char ch) { return ch == '\r' || ch == '\n' || ch == '\t'; }
}  // namespace

std::string PasteCharacters(std::string_view pasted) {
  std::string out;
  out.reserve(pasted.size());
  bool pendingBlank = false;
  for (char ch : pasted) {
    if (BreaksLine(ch)) {
      // The blank waits for the next ordinary character, so breaks at either end add nothing and a
      // run adds one: "\na\r\n\tb\n" becomes "a b".
      pendingBlank = !out.empty();
      continue;
    }
    if (pendingBlank) out += ' ';
    pendingBlank = false;
    out += static_cast<unsigned char>(ch) == 0xFF ? ' ' : ch;
  }
  return out;
}

void PasteLeftOutMessage(size_t leftOut, bool unstorable, char (&message)[kMessageSize]) {
  const char* why = unstorable ? "A pasted character cannot be stored" : "Pasted text did not fit";
  std::snprintf(message, sizeof message, "%s: %zu character%s left out", why, leftOut,
                leftOut == 1 ? "" : "s");
}

void RefusePaste(Console& console) {
  // Taken before QuietInput is looked at, so the paste is used up even when nothing is said.
  std::string text = PasteCharacters(console.TakePaste());
  if (text.empty() || console.QuietInput) return;
  char message[kMessageSize];
  PasteLeftOutMessage(text.size(), false, message);
  console.showmessage(message);
}

}  // namespace zantp::console
