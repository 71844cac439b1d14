/*
 * Supplies two sets of fixed texts: field pictures, cut as tails from one shared run of X's, and
 * messages that a status indexes directly.
 */
#include "store/record.h"

namespace zantp::store {

const char* FieldPicture(int n) {
  static const char kXs[] = "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX";  // 56
  // Field 1, width 13, starts at 56 - 13 = 43.
  return kXs + (56 - kFieldSlots[n - 1].width);
}

const char* const StatusMessages[kStatusMessageCount] = {
    "",
    "",
    "",
    "Abnormal exit on previous run",
    "Data file is empty",
    "Not enough space for file(s) expansion",
    "Skip beyond bottom record",
    "Skip beyond top record",
    "Move beyond bottom record",
    "Move beyond top record",
    "This is already the bottom record",
    "This is already the top record",
    "No such record found",
};

}  // namespace zantp::store
