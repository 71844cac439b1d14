// The date checks of the date editors. A date is an 8-character text, MM/DD/YY (or
// DD/MM/YY for the European forms); yy stands for 1900 + yy. The blank date "  /  /  "
// is valid everywhere.
#pragma once

namespace zantp::console {

inline constexpr char kBlankDate[] = "  /  /  ";

// The text is a real MM/DD/YY date: exactly 8 characters, digits where the numbers go
// (a blank in place of a leading zero is refused), a real day of a real month, 29
// February only in leap years. The slashes are not looked at.
bool isvaliddate(const char* text);

// The date is blank, or valid and within low..high (all MM/DD/YY). A blank low or high
// means no range; an invalid one refuses every date that is not blank. A range whose low
// end is not below its high end wraps around the end of the century.
bool dateinrange(const char* date, const char* low, const char* high);

// The same for DD/MM/YY texts.
bool eurodateinrange(const char* date, const char* low, const char* high);

}  // namespace zantp::console
