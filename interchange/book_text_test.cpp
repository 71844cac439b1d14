#include "interchange/book_text.h"

#include <gtest/gtest.h>

namespace zantp::tool {
namespace {

struct Case {
  const char* utf8;
  const char* cp437;
};

TEST(BookText, ConvertsLettersAndSignsBothWays) {
  const Case cases[] = {
      {"Smith", "Smith"},
      {"Jos\xC3\xA9", "Jos\x82"},                 // é
      {"M\xC3\xBCller", "M\x81ller"},             // ü
      {"\xC3\x87" "a", "\x80" "a"},               // Ç
      {"\xC2\xA3" "5", "\x9C" "5"},               // £
      {"\xE2\x95\x94\xE2\x95\x90", "\xC9\xCD"},   // ╔═
      {"\xC3\x9F", "\xE1"},                       // ß
      {"a\nb", "a\nb"},
      {"\x01\t\x1F\x7F", "\x01\t\x1F\x7F"},         // control bytes as themselves
      {"\xCE\xA9\xC2\xB5", "\xEA\xE6"},             // Ω µ
      {"\xE2\x96\x88\xC2\xA0", "\xDB\xFF"},         // █ and the no-break space
  };
  for (const Case& c : cases) {
    std::string out, bad;
    ASSERT_TRUE(Utf8ToCp437(c.utf8, &out, &bad)) << c.utf8;
    EXPECT_EQ(out, c.cp437) << c.utf8;
    EXPECT_EQ(Cp437ToUtf8(c.cp437), c.utf8);
  }
}

TEST(BookText, RefusesWhatCodePage437Lacks) {
  const Case cases[] = {
      {"5 \xE2\x82\xAC", "\"\xE2\x82\xAC\" (U+20AC)"},   // € is not in the code page
      {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "\"\xC5\x81\" (U+0141)"},  // Ł
      {"ab\xFF", "byte 0xFF (not UTF-8)"},
      {"ab\xC3", "byte 0xC3 (not UTF-8)"},     // cut-off sequence
      {"\xC0\x80", "byte 0xC0 (not UTF-8)"},     // overlong NUL
      {"\xED\xA0\x80", "byte 0xED (not UTF-8)"},  // a surrogate
      // The screen's symbols for control bytes: export writes those bytes as themselves.
      {"\xE2\x98\xBA", "\"\xE2\x98\xBA\" (U+263A)"},        // ☺ (0x01)
      {"\xC2\xA7", "\"\xC2\xA7\" (U+00A7)"},                // § (0x15)
      {"\xE2\x8C\x82", "\"\xE2\x8C\x82\" (U+2302)"},        // ⌂ (0x7F)
      // Look-alikes that would come back out as another character.
      {"\xCE\xB2", "\"\xCE\xB2\" (U+03B2)"},                // Greek beta, not ß
      {"\xCE\xBC", "\"\xCE\xBC\" (U+03BC)"},                // Greek mu, not µ
      // Characters that show nothing are named by their code point alone.
      {"a\xC2\x85", "U+0085"},                     // next line (a C1 control)
      {"a\xE2\x80\x8B" "b", "U+200B"},             // zero-width space
      {"\xEF\xBB\xBF", "U+FEFF"},                  // byte order mark inside a field
      {"e\xCC\x81", "U+0301"},                      // a combining accent on its own
  };
  for (const Case& c : cases) {
    std::string out, bad;
    EXPECT_FALSE(Utf8ToCp437(c.utf8, &out, &bad)) << c.utf8;
    EXPECT_EQ(bad, c.cp437);
  }
}

TEST(BookText, EveryByteSurvivesTheWayOutAndBack) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  std::string back, bad;
  ASSERT_TRUE(Utf8ToCp437(Cp437ToUtf8(all), &back, &bad)) << bad;
  EXPECT_EQ(back, all);
}

}  // namespace
}  // namespace zantp::tool
