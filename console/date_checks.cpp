#include "console/date_checks.h"

#include <cstring>

#include "console/text_utils.h"

namespace zantp::console {

namespace {

constexpr int kDateLength = 8;
// Entry 0 is never read; February allows 29 here and the leap-year rule takes it back.
constexpr int kDaysPerMonth[13] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// The two characters at position as a decimal number, leading blanks skipped.
int TwoDigits(const char* text, int position) {
  int value = 0;
  int i = position;
  while (i < position + 2 && text[i] == ' ') ++i;
  for (; i < position + 2 && IsDigit(text[i]); ++i) value = value * 10 + (text[i] - '0');
  return value;
}

bool IsBlankDate(const char* text) { return std::strcmp(text, kBlankDate) == 0; }

// YYMM/DD/: the order of the dates of one century as strings.
void SortKey(const char* date, char (&key)[kDateLength + 1]) {
  key[0] = date[6];
  key[1] = date[7];
  std::memcpy(key + 2, date, 6);
  key[kDateLength] = '\0';
}

// DD/MM/YY as MM/DD/YY (texts of any length: what is missing stays missing).
void FromEuropean(const char* date, char (&us)[kDateLength + 1]) {
  char part[kDateLength + 1];
  copypart(date, 3, 3, us);
  copypart(date, 0, 3, part);
  jointext(us, part, us);
  copypart(date, 6, 2, part);
  jointext(us, part, us);
}

}  // namespace

bool isvaliddate(const char* text) {
  if (std::strlen(text) != kDateLength) return false;
  const int month = TwoDigits(text, 0);
  const int day = TwoDigits(text, 3);
  const int year = 1900 + TwoDigits(text, 6);
  if (month < 1 || month > 12 || day < 1 || day > kDaysPerMonth[month]) return false;
  for (int i : {0, 1, 3, 4, 6, 7})
    if (!IsDigit(text[i])) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return leap || !(month == 2 && day == 29);
}

bool dateinrange(const char* date, const char* low, const char* high) {
  if (IsBlankDate(date)) return true;
  if (!isvaliddate(date)) return false;
  if (IsBlankDate(low) || IsBlankDate(high)) return true;
  if (!isvaliddate(low) || !isvaliddate(high)) return false;
  char d[kDateLength + 1], lo[kDateLength + 1], hi[kDateLength + 1];
  SortKey(date, d);
  SortKey(low, lo);
  SortKey(high, hi);
  if (std::strcmp(lo, hi) < 0) return std::strcmp(lo, d) <= 0 && std::strcmp(d, hi) <= 0;
  return std::strcmp(d, lo) >= 0 || std::strcmp(d, hi) <= 0;
}

bool eurodateinrange(const char* date, const char* low, const char* high) {
  char d[kDateLength + 1], lo[kDateLength + 1], hi[kDateLength + 1];
  FromEuropean(date, d);
  FromEuropean(low, lo);
  FromEuropean(high, hi);
  return dateinrange(d, lo, hi);
}

}  // namespace zantp::console
