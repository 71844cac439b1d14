#include "console/typed_editors.h"

#include <algorithm>
#include <cstring>

#include "console/date_checks.h"
#include "console/number_text.h"
#include "console/text_utils.h"
#include "platform/key_codes.h"

namespace zantp::console {

namespace {

using platform::key::kQuit;

struct WholeRange {
  int64_t low, high;
  const char* message;
};
constexpr WholeRange kLongRange{-2147483648LL, 2147483647LL, kLongRangeMessage};
constexpr WholeRange kIntRange{-32768, 32767, kIntRangeMessage};

// Shows the final text of a typed editor in the field's colours.
void ShowText(Console& console, const char* text, int row, int column, int foreground, int background) {
  console.hidecursor();
  console.setcolors(foreground, background);
  console.gotoxy(column, row);
  console.writetext(text);
  console.gotoxy(column, row);
  console.showcursor();
}

// length # characters, with a point before the last `decimals` when there are any.
void NumberPicture(int length, int decimals, char (&picture)[kFieldBufferSize]) {
  repeattext(picture, length, "#");
  if (decimals > 0) picture[length - decimals - 1] = '.';
}

int64_t EditWhole(FieldEditor& fields, int64_t value, const WholeRange& range, int row, int column,
                  int length, int edit, int foreground, int background, KeyCode& ending) {
  length = std::clamp(length, 1, kMaxFieldLength);
  char text[kFieldBufferSize];
  FormatWhole(value, length, text);
  if (edit != 0) {
    char picture[kFieldBufferSize];
    NumberPicture(length, 0, picture);
    for (;;) {
      fields.editfield('I', text, row, column, length, picture, 1, foreground, background, ending);
      if (OnlyAsterisks(text)) break;
      // Compared as a floating-point number, so that no text is too long to check.
      double number = ReadNumber(text);
      if (number >= static_cast<double>(range.low) && number <= static_cast<double>(range.high)) {
        firstword(text);
        value = ReadWhole(text);
        break;
      }
      if (ending == kQuit) break;
      fields.console().showmessage(range.message);
    }
    FormatWhole(value, length, text);
  } else {
    ending = 0;
  }
  ShowText(fields.console(), text, row, column, foreground, background);
  fields.NoEcho = 0;
  return value;
}

double EditReal(FieldEditor& fields, double value, int row, int column, int length, int decimals,
                int edit, int foreground, int background, KeyCode& ending) {
  length = std::clamp(length, 1, kMaxFieldLength);
  decimals = std::clamp(decimals, 0, length - 1);
  char text[kFieldBufferSize];
  FormatReal(value, length, decimals, text);
  if (edit != 0) {
    char picture[kFieldBufferSize];
    NumberPicture(length, decimals, picture);
    fields.editfield('R', text, row, column, length, picture, 1, foreground, background, ending);
    if (!OnlyAsterisks(text)) {
      firstword(text);
      value = ReadNumber(text);
    }
  } else {
    ending = 0;
  }
  return value;
}

void ShowReal(FieldEditor& fields, double value, int row, int column, int length, int decimals,
              int foreground, int background) {
  char text[kFieldBufferSize];
  FormatReal(value, std::clamp(length, 1, kMaxFieldLength), decimals, text);
  ShowText(fields.console(), text, row, column, foreground, background);
  fields.NoEcho = 0;
}

// The one-position Y field of editlogical and edityesno; gives the text it ends with.
char EditYesNoText(FieldEditor& fields, char shown, int row, int column, int edit, int foreground,
                   int background, KeyCode& ending) {
  char text[2] = {shown, '\0'};
  fields.editfield('Y', text, row, column, 1, "Y", edit, foreground, background, ending);
  fields.NoEcho = 0;
  return text[0];
}

void EditDateLoop(FieldEditor& fields, std::span<char> value, bool european, int row, int column,
                  int edit, int foreground, int background, KeyCode& ending) {
  if (value.empty()) return;
  // What the field held, to give back when the quit event leaves an invalid date.
  char before[kFieldBufferSize];
  size_t n = strnlen(value.data(), std::min<size_t>(value.size() - 1, kMaxFieldLength));
  std::memcpy(before, value.data(), n);
  before[n] = '\0';
  for (;;) {
    fields.editfield('D', value, row, column, 8, "99/99/99", edit, foreground, background, ending);
    if (edit == 0) break;
    const char* date = value.data();
    if (european ? eurodateinrange(date, date, date) : dateinrange(date, date, date)) break;
    if (ending == kQuit) {
      std::memcpy(value.data(), before, std::strlen(before) + 1);
      break;
    }
    fields.console().showmessage(european ? kInvalidEuroDateMessage : kInvalidDateMessage);
  }
  fields.NoEcho = 0;
}

}  // namespace

void editstring(FieldEditor& fields, std::span<char> value, int row, int column, int length,
                const char* Picture, int edit, int foreground, int background, KeyCode& ending) {
  if (length >= 0 && static_cast<size_t>(length) < value.size() &&
      strnlen(value.data(), value.size()) > static_cast<size_t>(length))
    value[length] = '\0';
  fields.editfield('S', value, row, column, length, Picture, edit, foreground, background, ending);
  fields.NoEcho = 0;
}

void editlong(FieldEditor& fields, int32_t& value, int row, int column, int length, int edit,
              int foreground, int background, KeyCode& ending) {
  value = static_cast<int32_t>(
      EditWhole(fields, value, kLongRange, row, column, length, edit, foreground, background, ending));
}

void editint(FieldEditor& fields, int16_t& value, int row, int column, int length, int edit,
             int foreground, int background, KeyCode& ending) {
  value = static_cast<int16_t>(
      EditWhole(fields, value, kIntRange, row, column, length, edit, foreground, background, ending));
}

void editfloat(FieldEditor& fields, float& value, int row, int column, int length, int decimals,
               int edit, int foreground, int background, KeyCode& ending) {
  value = static_cast<float>(
      EditReal(fields, value, row, column, length, decimals, edit, foreground, background, ending));
  ShowReal(fields, value, row, column, length, decimals, foreground, background);
}

void editdouble(FieldEditor& fields, double& value, int row, int column, int length, int decimals,
                int edit, int foreground, int background, KeyCode& ending) {
  value = EditReal(fields, value, row, column, length, decimals, edit, foreground, background, ending);
  ShowReal(fields, value, row, column, length, decimals, foreground, background);
}

void editlogical(FieldEditor& fields, uint16_t& value, int row, int column, int edit,
                 int foreground, int background, KeyCode& ending) {
  char answer = EditYesNoText(fields, value != 0 ? 'Y' : 'N', row, column, edit, foreground, background, ending);
  value = answer == 'Y' ? 1 : 0;
}

void edityesno(FieldEditor& fields, char& value, int row, int column, int edit, int foreground,
               int background, KeyCode& ending) {
  const bool known = value == 'Y' || value == 'N' || value == ' ';
  char answer = EditYesNoText(fields, known ? value : '\0', row, column, edit, foreground, background, ending);
  if (answer == 'Y' || answer == 'N' || (answer == ' ' && known)) value = answer;
}

void editdate(FieldEditor& fields, std::span<char> value, int row, int column, int edit,
              int foreground, int background, KeyCode& ending) {
  EditDateLoop(fields, value, false, row, column, edit, foreground, background, ending);
}

void editeurodate(FieldEditor& fields, std::span<char> value, int row, int column, int edit,
                  int foreground, int background, KeyCode& ending) {
  EditDateLoop(fields, value, true, row, column, edit, foreground, background, ending);
}

}  // namespace zantp::console
