/*
 * Checks the mapping between code page 437 and Unicode in both directions: chosen glyphs against
 * literal code points, all 256 bytes there and back, then a look-alike and characters outside the
 * table.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace zantp::platform {
namespace {

TEST(Cp437, ShowsTheScreensGlyphs) {
  const std::pair<uint8_t, char32_t> cases[] = {
      {0x01, U'☺'}, {0x03, U'♥'}, {0x10, U'►'}, {0x1A, U'→'}, {0x41, U'A'},
      {0x7F, U'⌂'}, {0x82, U'é'}, {0x9C, U'£'}, {0xB0, U'░'}, {0xB3, U'│'},
      {0xC4, U'─'}, {0xC9, U'╔'}, {0xCD, U'═'}, {0xDA, U'┌'}, {0xDB, U'█'},
      {0xDF, U'▀'}, {0xE1, U'ß'}, {0xE3, U'π'}, {0xF8, U'°'}, {0xFE, U'■'},
  };
  for (auto [byte, cp] : cases) EXPECT_EQ(Cp437ToUnicode(byte), cp) << int(byte);
}

TEST(Cp437, RoundTripsAllBytesThroughDistinctCodePoints) {
  std::set<char32_t> seen;
  for (int b = 0; b < 256; ++b) {
    char32_t cp = Cp437ToUnicode(static_cast<uint8_t>(b));
    // insert gives false for a code point already seen, so two bytes sharing one would fail here.
    EXPECT_TRUE(seen.insert(cp).second) << b;
    EXPECT_EQ(UnicodeToCp437(cp), std::optional<uint8_t>(b)) << b;
  }
}

TEST(Cp437, AcceptsLookAlikesAndRejectsWhatItLacks) {
  EXPECT_EQ(UnicodeToCp437(U'β'), std::optional<uint8_t>(0xE1));
  EXPECT_EQ(UnicodeToCp437(U'€'), std::nullopt);
  // This one lies above U+FFFF, so it also covers code points wider than 16 bits.
  EXPECT_EQ(UnicodeToCp437(U'😀'), std::nullopt);
}

}  // namespace
}  // namespace zantp::platform
