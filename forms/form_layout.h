// The record form's field table: where each of the eight fields lies on the screen, how
// long it is and what it admits (its picture), and the page list of the form. The
// search-criteria form uses the same table. Data only; nothing here draws.
//
// Invariants: field k (1..8) edits text field k of a record, its length equals the
// width of that field's slot less its NUL, and its picture is that many X's.
#pragma once

#include <array>
#include <cstdint>

#include "console/field_movement.h"

namespace zantp::forms {

using console::FieldDef;

inline constexpr int16_t kRecordFieldCount = 8;

// Element 0 holds the number of fields in its row; fields are numbered from 1.
inline constexpr std::array<FieldDef, kRecordFieldCount + 1> kRecordFormLayout = {{
    {kRecordFieldCount, 0, 0},
    {12, 22, 13},  // first name, key of the index "first"
    {12, 46, 26},  // last name, key of the index "last"
    {14, 23, 49},  // address
    {15, 16, 38},  // city
    {16, 17, 18},  // state
    {16, 45, 14},  // zip code
    {18, 24, 48},  // telephone
    {22, 15, 56},  // notes
}};

// The picture of field k (1..8): one X per position.
const char* FieldPictureOf(int k);

// The pages of the form, ended by -1. The form has one page.
inline constexpr std::array<int16_t, 2> kPageList = {1, -1};

// Next page, previous page and page count along kPageList: a page that is not in the
// list stays as it is; the next page after the last is the first and the previous
// page before the first is the last.
int16_t NextPage(int16_t page);
int16_t PrevPage(int16_t page);
int16_t PageCount();

}  // namespace zantp::forms
