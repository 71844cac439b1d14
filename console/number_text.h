// Numbers as the typed editors show and read them. Formatting never writes past the
// field's buffer: a value whose text is longer than the field shows as asterisks.
// Reading follows the typed text (leading blanks, one sign, digits, for real numbers one
// point and more digits) and stops at the first other character; it never overflows.
#pragma once

#include <cstdint>

#include "console/picture.h"

namespace zantp::console {

// The value right-aligned in width (1..80) characters, or width asterisks.
void FormatWhole(int64_t value, int width, char (&text)[kFieldBufferSize]);
// The value with decimals places right-aligned in width characters, or width asterisks.
void FormatReal(double value, int width, int decimals, char (&text)[kFieldBufferSize]);

// The number at the start of the text as a floating-point value; 0 when there is none.
double ReadNumber(const char* text);
// The whole number at the start of the text; 0 when there is none. Held at the bounds of
// int64_t, far beyond any field's range check.
int64_t ReadWhole(const char* text);

// True for the asterisks of a value too wide for its field, as long as no digit has been
// typed over them (blanks and the picture's point may stand among them).
bool OnlyAsterisks(const char* text);

}  // namespace zantp::console
