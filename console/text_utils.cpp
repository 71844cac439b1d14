#include "console/text_utils.h"

#include <algorithm>
#include <cstring>

namespace zantp::console {

int keyinlist(platform::KeyCode key, const platform::KeyCode* list) {
  for (; *list != 0; ++list)
    if (*list == key) return 1;
  return 0;
}

void copypart(const char* source, int start, int count, char* dest, size_t destSize) {
  if (destSize == 0) return;
  size_t length = std::strlen(source);
  size_t n = 0;
  if (start >= 0 && static_cast<size_t>(start) < length && count > 0) {
    n = std::min(length - static_cast<size_t>(start), static_cast<size_t>(count));
    n = std::min(n, destSize - 1);
    // memmove: the destination may be the source itself.
    std::memmove(dest, source + start, n);
  }
  dest[n] = '\0';
}

void jointext(const char* first, const char* second, char* dest, size_t destSize) {
  if (destSize == 0) return;
  char aside[82];
  size_t secondLength = strnlen(second, 81);
  std::memcpy(aside, second, secondLength);
  aside[secondLength] = '\0';
  size_t firstLength = std::min(std::strlen(first), destSize - 1);
  std::memmove(dest, first, firstLength);
  size_t rest = std::min(secondLength, destSize - 1 - firstLength);
  std::memcpy(dest + firstLength, aside, rest);
  dest[firstLength + rest] = '\0';
}

void repeattext(char* dest, size_t destSize, int count, const char* text) {
  if (destSize == 0) return;
  size_t length = std::strlen(text);
  size_t used = 0;
  for (int i = 0; i < count && used + length < destSize; ++i) {
    std::memcpy(dest + used, text, length);
    used += length;
  }
  dest[used] = '\0';
}

void firstword(char* text) {
  char* p = text;
  while (*p == ' ') ++p;
  if (*p == '\0') return;
  char* blank = std::strchr(p, ' ');
  if (blank != nullptr) *blank = '\0';
}

int charindex(char ch, const char* text) {
  for (int i = 0; text[i] != '\0'; ++i)
    if (text[i] == ch) return i;
  return -1;
}

}  // namespace zantp::console
