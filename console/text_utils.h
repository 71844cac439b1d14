// Small NUL-terminated text helpers shared by the console's screen loader, message line
// and field editors. Every writer takes the size of its destination and always leaves a
// terminated text inside it; nothing here allocates.
#pragma once

#include <cstddef>

#include "platform/console_device.h"

namespace zantp::console {

// 1 when key is in list (a list of KeyCodes ended by 0), else 0.
int keyinlist(platform::KeyCode key, const platform::KeyCode* list);

// dest = up to count characters of source from position start (stopping early at its
// end). source and dest may be the same buffer when start is 0. A start beyond the end of
// source gives the empty text.
void copypart(const char* source, int start, int count, char* dest, size_t destSize);

// dest = first followed by second. second is copied aside first (up to 81 characters),
// so dest may be second itself.
void jointext(const char* first, const char* second, char* dest, size_t destSize);

// dest = text repeated count times (empty when count is 0 or less).
void repeattext(char* dest, size_t destSize, int count, const char* text);

// Cuts text at the first blank after its leading blanks; the leading blanks stay, and a
// text of blanks only is left as it is.
void firstword(char* text);

// Position (from 0) of the first ch in text, or -1.
int charindex(char ch, const char* text);

// The same, for arrays whose size the compiler knows.
template <size_t N>
void copypart(const char* source, int start, int count, char (&dest)[N]) {
  copypart(source, start, count, dest, N);
}
template <size_t N>
void jointext(const char* first, const char* second, char (&dest)[N]) {
  jointext(first, second, dest, N);
}
template <size_t N>
void repeattext(char (&dest)[N], int count, const char* text) {
  repeattext(dest, N, count, text);
}

}  // namespace zantp::console
