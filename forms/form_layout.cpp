/*
 * Derives field pictures and page moves from the constant tables, keeping no state; the page moves
 * wrap at both ends of a list closed by -1.
 */
#include "forms/form_layout.h"

namespace zantp::forms {

namespace {

constexpr char kXs[] = "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX";  // 56, the longest field
static_assert(sizeof kXs - 1 == 56);

// Where in the page list the page stands, or -1.
int PageIndex(int16_t page) {
  for (int i = 0; kPageList[i] != -1; ++i)
    if (kPageList[i] == page) return i;
  return -1;
}

}  // namespace

// Points into the tail of kXs: field 1, 13 long, starts at 56 - 13 = 43 and shares the final NUL.
const char* FieldPictureOf(int k) { return kXs + (sizeof kXs - 1) - kRecordFormLayout[k].length; }

int16_t PageCount() {
  int16_t n = 0;
  while (kPageList[n] != -1) ++n;
  return n;
}

int16_t NextPage(int16_t page) {
  int i = PageIndex(page);
  if (i < 0) return page;
  return kPageList[i + 1] == -1 ? kPageList[0] : kPageList[i + 1];
}

int16_t PrevPage(int16_t page) {
  int i = PageIndex(page);
  if (i < 0) return page;
  return i == 0 ? kPageList[PageCount() - 1] : kPageList[i - 1];
}

}  // namespace zantp::forms
