/*
 * Checks the picture rules with tables of characters: the class tests, the verdict of
 * CheckCharacter for each kind of picture, and Cp437Upper. The upper-casing is compared with a
 * result worked out through the platform's Unicode mapping, so the table in the code is tested
 * against a second source.
 */
#include "console/picture.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"

namespace zantp::console {
namespace {

TEST(Picture, InputCharactersAndTypeClasses) {
  for (char c : std::string("X!#9ANLY")) EXPECT_TRUE(IsInputCharacter(c)) << c;
  // The explicit length 7 keeps the '\0' in the string; without it the constructor would stop
  // there and the null case would go untested. The small x shows that the classes tell case apart.
  for (char c : std::string("/.-( x\0", 7)) EXPECT_FALSE(IsInputCharacter(c)) << int(c);
  for (char c : std::string("SM")) EXPECT_TRUE(IsTextType(c)) << c;
  for (char c : std::string("IRGB")) EXPECT_TRUE(IsNumericType(c)) << c;
  for (char c : std::string("DYX\0", 4)) {
    EXPECT_FALSE(IsTextType(c)) << int(c);
    EXPECT_FALSE(IsNumericType(c)) << int(c);
  }
}

TEST(Picture, EachPictureAdmitsItsCharactersAndNamesItsRefusal) {
  const NumberRules none{};
  // In the order signs, pointAtHash, pointAtNine. With none it gives the two extremes, so the same
  // character can be tried with and without permission, as '-' at # is below.
  const NumberRules signsAndPoints{true, true, true};
  struct Case {
    char picture;
    uint8_t ch;
    const NumberRules& rules;
    bool admitted;
    uint8_t stored;
    const char* message;
  };
  const Case cases[] = {
      {'X', '~', none, true, '~', nullptr},       {'X', 0x82, none, true, 0x82, nullptr},
      {'X', 0x09, none, false, 0, nullptr},       {'X', 0xFF, none, false, 0, nullptr},
      {'!', 'q', none, true, 'Q', nullptr},       {'!', 0xA4, none, true, 0xA5, nullptr},
      {'!', 0x85, none, true, 0x85, nullptr},     {'#', ' ', none, true, ' ', nullptr},
      {'#', '-', none, false, 0, kSpacesMessage}, {'#', '-', signsAndPoints, true, '-', nullptr},
      {'#', '.', none, false, 0, kSpacesMessage}, {'#', 'a', signsAndPoints, false, 0, kSignsSpacesMessage},
      {'#', 0x82, signsAndPoints, false, 0, nullptr},
      {'9', ' ', none, false, 0, kDigitsMessage}, {'9', '+', signsAndPoints, true, '+', nullptr},
      {'9', '.', signsAndPoints, true, '.', nullptr}, {'9', 'x', signsAndPoints, false, 0, kSignsMessage},
      {'A', 'z', none, true, 'z', nullptr},       {'A', '1', none, false, 0, nullptr},
      {'A', 0x82, none, false, 0, nullptr},       {'N', '7', none, true, '7', nullptr},
      {'N', '-', none, false, 0, nullptr},        {'L', 'f', none, true, 'F', nullptr},
      {'L', 'x', none, false, 0, kLogicalMessage}, {'Y', 'n', none, true, 'N', nullptr},
      {'Y', 't', none, false, 0, kYesNoMessage},  {'/', '/', none, false, 0, nullptr},
  };
  for (const Case& c : cases) {
    CharCheck check = CheckCharacter(c.picture, c.ch, c.rules);
    EXPECT_EQ(check.admitted, c.admitted) << c.picture << " " << int(c.ch);
    // A refusal carries no stored byte, so ch is compared only for admitted characters.
    if (c.admitted) {
      EXPECT_EQ(check.ch, c.stored) << c.picture << " " << int(c.ch);
    }
    // This compares addresses, not letters. It works because the message texts are inline
    // constants, which have one address in the whole program.
    EXPECT_EQ(check.message, c.message) << c.picture << " " << int(c.ch);
  }
}

// The capitals beyond ASCII are exactly the small letters of the code page whose capital
// (0x20 below in Unicode, for Latin-1 and for Greek) the code page also holds.
TEST(Picture, UpperCasesEveryLetterOfTheCodePageThatHasItsCapital) {
  int pairs = 0;
  for (int b = 0x80; b <= 0xFE; ++b) {
    const char32_t u = platform::Cp437ToUnicode(static_cast<uint8_t>(b));
    // 0xF7 is the division sign and 0x3C2 the final sigma; neither has a capital 0x20 below, so
    // both are taken out of the ranges.
    const bool small = (u >= 0xE0 && u <= 0xFE && u != 0xF7) || (u >= 0x3B1 && u <= 0x3C9 && u != 0x3C2);
    // For 0x82 this goes from U+00E9 to U+00C9 and back to 0x90. When the code page lacks the
    // capital the result is empty, and the byte is expected back unchanged.
    auto capital = small ? platform::UnicodeToCp437(u - 0x20) : std::nullopt;
    const uint8_t want = capital ? *capital : static_cast<uint8_t>(b);
    EXPECT_EQ(Cp437Upper(static_cast<uint8_t>(b)), want) << std::hex << b;
    pairs += capital ? 1 : 0;
  }
  // The count comes from the Unicode mapping and must equal the number of rows in Cp437Upper's
  // table.
  EXPECT_EQ(pairs, 10);
  EXPECT_EQ(Cp437Upper('a'), 'A');
  EXPECT_EQ(Cp437Upper('1'), '1');
}

}  // namespace
}  // namespace zantp::console
