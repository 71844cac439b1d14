#include "console/field_movement.h"

#include <gtest/gtest.h>

#include <array>

namespace zantp::console {
namespace {

// The record form's eight fields.
constexpr std::array<FieldDef, 9> kRecordForm = {{
    {8, 0, 0},
    {12, 22, 13},
    {12, 46, 26},
    {14, 23, 49},
    {15, 16, 38},
    {16, 17, 18},
    {16, 45, 14},
    {18, 24, 48},
    {22, 15, 56},
}};

enum class Move { kUp, kDown, kPrev, kNext };

int16_t Moved(FormLayout layout, Move move, int16_t from, int screenColumn = 0) {
  int16_t field = from;
  const int16_t pos = static_cast<int16_t>(screenColumn == 0 ? 1 : screenColumn - layout[from].column + 1);
  switch (move) {
    case Move::kUp: fieldup(layout, pos, field); break;
    case Move::kDown: fielddown(layout, pos, field); break;
    case Move::kPrev: fieldprev(layout, field); break;
    case Move::kNext: fieldnext(layout, field); break;
  }
  return field;
}

TEST(FieldMovement, ChoosesByReadingOrderAndByTheCursorColumnOverTheRecordForm) {
  struct Case {
    Move move;
    int16_t from;
    int column;  // the cursor's screen column in the field left (0: its first position)
    int16_t to;
  };
  const Case cases[] = {
      {Move::kNext, 1, 0, 2},  {Move::kNext, 2, 0, 3},  {Move::kNext, 3, 0, 4},  {Move::kNext, 4, 0, 5},
      {Move::kNext, 5, 0, 6},  {Move::kNext, 6, 0, 7},  {Move::kNext, 7, 0, 8},  {Move::kNext, 8, 0, 8},
      {Move::kPrev, 1, 0, 1},  {Move::kPrev, 2, 0, 1},  {Move::kPrev, 6, 0, 5},  {Move::kPrev, 8, 0, 7},
      {Move::kUp, 1, 0, 1},    {Move::kUp, 2, 0, 2},    {Move::kDown, 8, 0, 8},
      {Move::kDown, 4, 16, 5}, {Move::kDown, 4, 30, 5}, {Move::kDown, 4, 40, 6}, {Move::kDown, 4, 50, 6},
      {Move::kUp, 7, 24, 5},   {Move::kUp, 7, 43, 6},   {Move::kUp, 7, 53, 6},
      {Move::kUp, 3, 42, 2},   {Move::kUp, 3, 23, 1},
      {Move::kDown, 1, 0, 3},  {Move::kDown, 5, 0, 7},  {Move::kDown, 6, 0, 7},  {Move::kDown, 7, 0, 8},
      {Move::kUp, 8, 70, 7},   {Move::kUp, 5, 0, 4},    {Move::kUp, 4, 0, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Moved(kRecordForm, c.move, c.from, c.column), c.to)
        << "move " << static_cast<int>(c.move) << " from " << c.from << " at column " << c.column;
  }
}

TEST(FieldMovement, AFieldOnRow255IsNeverChosen) {
  std::array<FieldDef, 9> layout = kRecordForm;
  layout[3].row = kUnreachableRow;
  EXPECT_EQ(Moved(layout, Move::kDown, 1), 4);
  EXPECT_EQ(Moved(layout, Move::kNext, 2), 4);
  EXPECT_EQ(Moved(layout, Move::kPrev, 4), 2);
  EXPECT_EQ(Moved(layout, Move::kUp, 4), 1);
  layout[8].row = kUnreachableRow;
  EXPECT_EQ(Moved(layout, Move::kNext, 7), 7);
}

// Within a row, the right-hand field counts as within the current field's span when it
// starts on its last column only if it comes first in the table.
TEST(FieldMovement, UpChoosesTheRightFieldWithinTheSpanByTableOrder) {
  // Current field 3 spans columns 10..20; the cursor is at column 15. Above: a left field
  // 1..5 that does not reach it, and a right field starting on column 20.
  constexpr std::array<FieldDef, 4> rightFirst = {{{3, 0, 0}, {5, 20, 5}, {5, 1, 5}, {8, 10, 11}}};
  constexpr std::array<FieldDef, 4> leftFirst = {{{3, 0, 0}, {5, 1, 5}, {5, 20, 5}, {8, 10, 11}}};
  EXPECT_EQ(Moved(rightFirst, Move::kUp, 3, 15), 1) << "the right field, first in the table";
  EXPECT_EQ(Moved(leftFirst, Move::kUp, 3, 15), 1) << "the left field: the right one comes after it";
}

}  // namespace
}  // namespace zantp::console
