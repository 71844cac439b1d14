/*
 * Runs the date checks over tables of texts with their expected answers; each table row prints its
 * texts when it fails. The European form gets direct calls, since only the order of day and month
 * sets it apart.
 */
#include "console/date_checks.h"

#include <gtest/gtest.h>

namespace zantp::console {
namespace {

TEST(DateChecks, IsValidDateWantsARealDateWrittenInFull) {
  struct Case {
    const char* text;
    bool valid;
  };
  // 02/29/00 is refused because 00 stands for 1900, which was no leap year; 1996 was, so 02/29/96
  // passes.
  const Case cases[] = {
      {"12/31/99", true},  {"13/01/90", false}, {"00/10/90", false}, {"04/31/90", false},
      {"02/30/96", false}, {"02/29/96", true},  {"02/29/00", false}, {" 1/05/90", false},
      {"1/05/90", false},  {"01/05/90", true},  {"01/05/9 ", false}, {"01-05-90", true},
      {"01/05/900", false}, {kBlankDate, false}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isvaliddate(c.text), c.valid) << '"' << c.text << '"';
}

TEST(DateChecks, DateInRangeAcceptsBlanksAndWrapsRangesRoundTheCentury) {
  struct Case {
    const char *date, *low, *high;
    bool in;
  };
  // The range 12/01/90 to 01/31/90 wraps: 12/15/90 lies after its low end and is in, 06/15/90 lies
  // between the two ends and is out. Equal ends wrap too, so 06/15/90 to 06/15/90 takes in
  // 06/16/90.
  const Case cases[] = {
      {"06/15/90", "01/01/90", "12/31/90", true},   {"06/15/91", "01/01/90", "12/31/90", false},
      {"06/15/90", "12/01/90", "01/31/90", false},  {"12/15/90", "12/01/90", "01/31/90", true},
      {"01/01/90", "01/01/90", "12/31/90", true},   {"12/31/90", "01/01/90", "12/31/90", true},
      {kBlankDate, "01/01/90", "12/31/90", true},   {"06/15/90", kBlankDate, "12/31/90", true},
      {"13/15/90", kBlankDate, kBlankDate, false},  {"06/15/90", "13/01/90", "12/31/90", false},
      {"06/15/90", "06/15/90", "06/15/90", true},   {"06/16/90", "06/15/90", "06/15/90", true},
  };
  for (const Case& c : cases) EXPECT_EQ(dateinrange(c.date, c.low, c.high), c.in) << c.date << " " << c.low << " " << c.high;
}

TEST(DateChecks, EuropeanDatesPutTheDayFirst) {
  EXPECT_TRUE(eurodateinrange("31/12/99", "31/12/99", "31/12/99"));
  // Read day first, this is day 12 of month 31, refused although it equals both ends.
  EXPECT_FALSE(eurodateinrange("12/31/99", "12/31/99", "12/31/99"));
  EXPECT_TRUE(eurodateinrange(kBlankDate, kBlankDate, kBlankDate));
  EXPECT_TRUE(eurodateinrange("15/06/90", "01/01/90", "31/12/90"));
  EXPECT_FALSE(eurodateinrange("15/06/91", "01/01/90", "31/12/90"));
  EXPECT_FALSE(eurodateinrange("3/1", "3/1", "3/1"));
}

}  // namespace
}  // namespace zantp::console
