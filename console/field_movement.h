// Which field of a form comes next when a field was left by a movement key: above or below
// the cursor by screen geometry (fieldup, fielddown), before or after it in reading order
// (fieldprev, fieldnext). Each only changes CurrentField: it never wraps around, never
// leaves the form, and leaves CurrentField alone when no field qualifies. A field whose
// row is 255 is never chosen.
#pragma once

#include <cstdint>
#include <span>

namespace zantp::console {

struct FieldDef {
  int16_t row;     // screen row 1..25, or kUnreachableRow
  int16_t column;  // screen column of the first position
  int16_t length;  // positions
};

inline constexpr int16_t kUnreachableRow = 255;

// A form's fields numbered from 1, as CurrentField counts them; element 0 holds the number
// of fields in its row (its column and length are not used).
using FormLayout = std::span<const FieldDef>;

// CurrentField is the field just left (1..number of fields); FieldCursorPos is the
// 1-based cursor position in it when its editor returned (FieldEditor::FieldCursorPos).
void fieldup(FormLayout layout, int16_t FieldCursorPos, int16_t& CurrentField);
void fielddown(FormLayout layout, int16_t FieldCursorPos, int16_t& CurrentField);
void fieldprev(FormLayout layout, int16_t& CurrentField);
void fieldnext(FormLayout layout, int16_t& CurrentField);

// The field whose cells hold the screen cell (column, row), or 0 for none.
int16_t fieldat(FormLayout layout, int column, int row);

}  // namespace zantp::console
