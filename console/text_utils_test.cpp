#include "console/text_utils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace zantp::console {
namespace {

TEST(Keyinlist, FindsAKeyBeforeTheEndingZeroOnly) {
  const platform::KeyCode list[] = {0x011B, 0x1C0D, 0x4800, 0, 0x5000};
  EXPECT_EQ(keyinlist(0x1C0D, list), 1);
  EXPECT_EQ(keyinlist(0x4800, list), 1);
  EXPECT_EQ(keyinlist(0x5000, list), 0);
  EXPECT_EQ(keyinlist(0x1C0A, list), 0);
  const platform::KeyCode empty[] = {0};
  EXPECT_EQ(keyinlist(0x011B, empty), 0);
}

TEST(Copypart, CopiesUpToCountFromStartAndAlwaysTerminates) {
  struct Case {
    const char* source;
    int start, count;
    const char* expected;
  };
  const Case cases[] = {
      {"SMITHSON", 0, 5, "SMITH"}, {"SMITHSON", 5, 10, "SON"}, {"SMITHSON", 2, 0, ""},
      {"SMITHSON", 8, 3, ""},      {"SMITHSON", 20, 3, ""},    {"", 0, 4, ""},
  };
  for (const Case& c : cases) {
    char dest[16];
    std::memset(dest, '#', sizeof dest);
    copypart(c.source, c.start, c.count, dest);
    EXPECT_STREQ(dest, c.expected) << c.source << " " << c.start << " " << c.count;
  }
}

TEST(Copypart, WorksInPlaceFromTheStartAndStaysInsideTheDestination) {
  char text[16] = "ABCDEFGH";
  copypart(text, 0, 3, text);
  EXPECT_STREQ(text, "ABC");
  char small[4];
  copypart("ABCDEFGH", 1, 8, small);
  EXPECT_STREQ(small, "BCD");
}

TEST(Jointext, JoinsIntoADestinationThatIsTheSecondText) {
  char buf[81] = "world";
  jointext("hello ", buf, buf);
  EXPECT_STREQ(buf, "hello world");
  char small[8];
  jointext("abcde", "fghij", small);
  EXPECT_STREQ(small, "abcdefg");
  char both[20];
  jointext("", "", both);
  EXPECT_STREQ(both, "");
}

TEST(Repeattext, RepeatsCountTimesAndGivesEmptyForZero) {
  char buf[81];
  repeattext(buf, 3, "ab");
  EXPECT_STREQ(buf, "ababab");
  repeattext(buf, 0, "ab");
  EXPECT_STREQ(buf, "");
  repeattext(buf, 80, " ");
  EXPECT_EQ(std::string(buf), std::string(80, ' '));
  char small[6];
  repeattext(small, 4, "ab");  // stops at the last whole copy that fits
  EXPECT_STREQ(small, "abab");
}

TEST(Firstword, CutsAfterTheFirstWordAndKeepsLeadingBlanks) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"Run DIR /W", "Run"}, {"  two words", "  two"}, {"single", "single"},
      {"   ", "   "},       {"", ""},                  {"trailing ", "trailing"},
  };
  for (const Case& c : cases) {
    char buf[32];
    std::strcpy(buf, c.text);
    firstword(buf);
    EXPECT_STREQ(buf, c.expected) << "'" << c.text << "'";
  }
}

TEST(Charindex, GivesTheFirstPositionFromZeroOrMinusOne) {
  EXPECT_EQ(charindex('.', "12.34.5"), 2);
  EXPECT_EQ(charindex('1', "12.34.5"), 0);
  EXPECT_EQ(charindex(',', "12.34.5"), -1);
  EXPECT_EQ(charindex('a', ""), -1);
}

}  // namespace
}  // namespace zantp::console
