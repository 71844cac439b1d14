/*
 * Turns numbers into field text of a fixed width and field text back into numbers. Formatting
 * clamps the width, lets snprintf pad on the left and then swaps a text that is too long for
 * asterisks. Reading skips blanks and one sign, then takes digits until another character comes.
 */
#include "console/number_text.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>

namespace zantp::console {

namespace {

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// A formatted text of n characters (n < 0: the format failed) that must fit width.
void FitOrAsterisks(int n, int width, char (&text)[kFieldBufferSize]) {
  // snprintf returns the length of the uncut text, so an overlong value is noticed even when the
  // buffer cut it: 1234 in width 3 gives n = 4 and "***".
  if (n < 0 || n > width) {
    std::memset(text, '*', static_cast<size_t>(width));
    text[width] = '\0';
  }
}

// Skips the leading blanks and reads one sign.
const char* SkipBlanksAndSign(const char* p, bool& negative) {
  while (*p == ' ') ++p;
  negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  return p;
}

}  // namespace

void FormatWhole(int64_t value, int width, char (&text)[kFieldBufferSize]) {
  width = std::clamp(width, 1, kMaxFieldLength);
  int n = std::snprintf(text, sizeof text, "%*lld", width, static_cast<long long>(value));
  FitOrAsterisks(n, width, text);
}

void FormatReal(double value, int width, int decimals, char (&text)[kFieldBufferSize]) {
  width = std::clamp(width, 1, kMaxFieldLength);
  // Width 1 allows 0 decimals, which keeps the clamp's bounds in order.
  decimals = std::clamp(decimals, 0, width - 1);
  int n = std::snprintf(text, sizeof text, "%*.*f", width, decimals, value);
  FitOrAsterisks(n, width, text);
}

double ReadNumber(const char* text) {
  bool negative = false;
  const char* start = SkipBlanksAndSign(text, negative);
  const char* p = start;
  bool digits = false;
  for (; IsDigit(*p); ++p) digits = true;
  if (*p == '.') {
    ++p;
    for (; IsDigit(*p); ++p) digits = true;
  }
  if (!digits) return 0.0;
  double value = 0.0;
  // The scan above has set p, so only digits and one point are converted: "1.5e3" gives 1.5.
  std::from_chars(start, p, value, std::chars_format::fixed);
  return negative ? -value : value;
}

int64_t ReadWhole(const char* text) {
  bool negative = false;
  const char* p = SkipBlanksAndSign(text, negative);
  // Low enough that kHeld * 10 + 9 still fits int64_t, so the step below cannot overflow however
  // many digits follow.
  constexpr int64_t kHeld = std::numeric_limits<int64_t>::max() / 10 - 9;
  int64_t value = 0;
  for (; IsDigit(*p); ++p) value = std::min<int64_t>(value * 10 + (*p - '0'), kHeld);
  return negative ? -value : value;
}

bool OnlyAsterisks(const char* text) {
  bool asterisk = false;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '*') {
      asterisk = true;
    } else if (*p != ' ' && *p != '.') {
      return false;
    }
  }
  // Blanks and points alone, or an empty text, give false.
  return asterisk;
}

}  // namespace zantp::console
