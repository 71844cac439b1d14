// The typed field editors: each turns one kind of value into the text of a field, runs
// editfield on it with its FieldType and Picture, checks and converts the result, and
// shows the final value. Every one takes the value, the position (row, column), its own
// arguments, the edit flag (0: display only), the colours and the ending key, and clears
// NoEcho before it returns. Display only leaves 0 as the ending key.
//
// Checks that loop: a number outside its range gives the range message and the field is
// edited again; an invalid date gives the date message and the field is edited again (no
// key leaves an invalid date). Both loops end on the quit event (key::kQuit) as well: a
// number is then kept only if it passes the check, and an invalid date gives way to the
// text the field held before. A value too wide for its field shows as asterisks; left
// without a digit typed, it stays as it was.
#pragma once

#include <cstdint>
#include <span>

#include "console/console.h"
#include "console/field_editor.h"

namespace zantp::console {

inline constexpr char kLongRangeMessage[] = "Number must be within -2147483648 and 2147483647 range.";
inline constexpr char kIntRangeMessage[] = "Number must be within -32768 and 32767 range.";
inline constexpr char kInvalidDateMessage[] = "Invalid Date Entered";
inline constexpr char kInvalidEuroDateMessage[] = "Invalid European Date Entered";

// Text, FieldType S: a longer text is cut to length in place first; trailing blanks go.
void editstring(FieldEditor& fields, std::span<char> value, int row, int column, int length,
                const char* Picture, int edit, int foreground, int background, KeyCode& ending);

// Whole numbers, FieldType I, Picture of length #, within the 32-bit or 16-bit range.
void editlong(FieldEditor& fields, int32_t& value, int row, int column, int length, int edit,
              int foreground, int background, KeyCode& ending);
void editint(FieldEditor& fields, int16_t& value, int row, int column, int length, int edit,
             int foreground, int background, KeyCode& ending);

// Real numbers, FieldType R: length # with a point before the last `decimals` positions
// (0 <= decimals < length). No range check; editfloat rounds to single precision.
void editfloat(FieldEditor& fields, float& value, int row, int column, int length, int decimals,
               int edit, int foreground, int background, KeyCode& ending);
void editdouble(FieldEditor& fields, double& value, int row, int column, int length, int decimals,
                int edit, int foreground, int background, KeyCode& ending);

// A truth value as Y or N in one position (FieldType Y, Picture "Y"): 1 for Y, else 0.
// Typing Y or N fills the field and so ends it at once.
void editlogical(FieldEditor& fields, uint16_t& value, int row, int column, int edit,
                 int foreground, int background, KeyCode& ending);
// A one-character code Y, N or blank, edited like editlogical. Any other code shows blank
// and stays as it is unless Y or N is typed.
void edityesno(FieldEditor& fields, char& value, int row, int column, int edit, int foreground,
               int background, KeyCode& ending);

// Dates, FieldType D, Picture "99/99/99", MM/DD/YY or DD/MM/YY; value holds at least 9 bytes.
void editdate(FieldEditor& fields, std::span<char> value, int row, int column, int edit,
              int foreground, int background, KeyCode& ending);
void editeurodate(FieldEditor& fields, std::span<char> value, int row, int column, int edit,
                  int foreground, int background, KeyCode& ending);

}  // namespace zantp::console
