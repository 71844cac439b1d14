// What the forms and the commands need from the field input layer: the text and yes/no
// field editors and the movement between the fields of a form. Production code gets the
// console's field editor; tests can give a scripted one.
#pragma once

#include <cstdint>

#include "forms/form_layout.h"
#include "platform/console_device.h"

namespace zantp::forms {

using platform::KeyCode;

class FieldInput {
 public:
  virtual ~FieldInput() = default;
  // Shows value (at most length characters, NUL-terminated in a buffer of at least
  // length + 1 bytes) at row, column in fg on bg and, when edit is set, lets the user
  // edit it; lastKey receives the key that ended the edit (0 when only shown).
  virtual void editstring(char* value, int row, int column, int length, const char* picture,
                          uint16_t edit, int fg, int bg, KeyCode& lastKey) = 0;
  // A 32-bit whole number in a field of length positions.
  virtual void editlong(int32_t& value, int row, int column, int length, uint16_t edit, int fg, int bg,
                        KeyCode& lastKey) = 0;
  // The one-position Y/N answer: value is 1 for Y, 0 for N.
  virtual void editlogical(uint16_t& value, int row, int column, uint16_t edit, int fg, int bg,
                           KeyCode& lastKey) = 0;
  // The field above, below, before and after the current one in layout (CurrentField
  // stays when there is none).
  virtual void fieldup(const FormLayout& layout, int16_t& currentField) = 0;
  virtual void fielddown(const FormLayout& layout, int16_t& currentField) = 0;
  virtual void fieldprev(const FormLayout& layout, int16_t& currentField) = 0;
  virtual void fieldnext(const FormLayout& layout, int16_t& currentField) = 0;
};

}  // namespace zantp::forms
