#include "console/field_movement.h"

#include <algorithm>
#include <cassert>

namespace zantp::console {

namespace {

// The walk that all four share: fields 1..N in table order, those of row 255 skipped,
// each offered against the best so far (nullptr at first); the best becomes CurrentField.
// Among fields that tie on every rule the earlier one in the table wins, because a later
// field only replaces the best when the rules prefer it.
template <typename Prefer>
void Choose(FormLayout layout, int16_t& CurrentField, Prefer prefer) {
  if (layout.empty()) return;
  const int count = std::clamp<int>(layout[0].row, 0, static_cast<int>(layout.size()) - 1);
  assert(CurrentField >= 1 && CurrentField <= count);
  if (CurrentField < 1 || CurrentField > count) return;
  const FieldDef& current = layout[CurrentField];
  const FieldDef* best = nullptr;
  int bestNumber = 0;
  for (int n = 1; n <= count; ++n) {
    const FieldDef& f = layout[n];
    if (f.row == kUnreachableRow) continue;
    if (prefer(f, best, current)) {
      best = &f;
      bestNumber = n;
    }
  }
  if (best != nullptr) CurrentField = static_cast<int16_t>(bestNumber);
}

bool BeforeInReadingOrder(const FieldDef& a, const FieldDef& b) {
  return a.row < b.row || (a.row == b.row && a.column < b.column);
}

// The screen column of the cursor in the current field, and whether a field reaches it.
int CursorColumn(const FieldDef& current, int16_t fieldCursorPos) {
  return current.column + fieldCursorPos - 1;
}
bool Reaches(const FieldDef& f, int x) { return f.column + f.length - 1 >= x; }

}  // namespace

void fieldnext(FormLayout layout, int16_t& CurrentField) {
  Choose(layout, CurrentField, [](const FieldDef& f, const FieldDef* b, const FieldDef& cur) {
    if (!BeforeInReadingOrder(cur, f)) return false;
    return b == nullptr || BeforeInReadingOrder(f, *b);
  });
}

void fieldprev(FormLayout layout, int16_t& CurrentField) {
  Choose(layout, CurrentField, [](const FieldDef& f, const FieldDef* b, const FieldDef& cur) {
    if (!BeforeInReadingOrder(f, cur)) return false;
    return b == nullptr || BeforeInReadingOrder(*b, f);
  });
}

void fielddown(FormLayout layout, int16_t FieldCursorPos, int16_t& CurrentField) {
  Choose(layout, CurrentField, [FieldCursorPos](const FieldDef& f, const FieldDef* b, const FieldDef& cur) {
    if (b == nullptr) return f.row > cur.row;
    if (cur.row < f.row && f.row < b->row) return true;
    if (f.row != b->row) return false;
    const int x = CursorColumn(cur, FieldCursorPos);
    if (f.column >= x && b->column >= x) return f.column < b->column;
    if (f.column <= x && b->column <= x) return f.column > b->column;
    // One starts left of the cursor column, the other right of it.
    const bool fIsLeft = f.column < x;
    const FieldDef& left = fIsLeft ? f : *b;
    return Reaches(left, x) == fIsLeft;
  });
}

void fieldup(FormLayout layout, int16_t FieldCursorPos, int16_t& CurrentField) {
  Choose(layout, CurrentField, [FieldCursorPos](const FieldDef& f, const FieldDef* b, const FieldDef& cur) {
    if (b == nullptr) return f.row < cur.row;
    if (b->row < f.row && f.row < cur.row) return true;
    if (f.row != b->row) return false;
    const int x = CursorColumn(cur, FieldCursorPos);
    if (f.column <= x && b->column <= x) return f.column > b->column;
    if (f.column >= x && b->column >= x) return f.column < b->column;
    // One starts left of the cursor column, the other right of it. The right one must
    // start within the current field; the earlier one in the table may start on its last
    // column, the later one only before it.
    const bool fIsLeft = f.column < x;
    const FieldDef& left = fIsLeft ? f : *b;
    const FieldDef& right = fIsLeft ? *b : f;
    if (Reaches(left, x)) return fIsLeft;
    const int lastColumn = cur.column + cur.length - 1;
    const bool rightWithin = fIsLeft ? right.column <= lastColumn : right.column < lastColumn;
    return rightWithin != fIsLeft;
  });
}

int16_t fieldat(FormLayout layout, int column, int row) {
  if (layout.empty()) return 0;
  const int count = std::clamp<int>(layout[0].row, 0, static_cast<int>(layout.size()) - 1);
  for (int n = 1; n <= count; ++n) {
    const FieldDef& f = layout[n];
    if (f.row != kUnreachableRow && f.row == row && column >= f.column && column < f.column + f.length)
      return static_cast<int16_t>(n);
  }
  return 0;
}

}  // namespace zantp::console
