#include "interchange/cp437_fold.h"

#include <gtest/gtest.h>

#include "interchange/book_text.h"
#include "interchange/text_folding.h"

namespace zantp::tool {
namespace {

TEST(Cp437FoldOf, IsFoldTextOfEachByte) {
  const std::array<std::string, 256>& folded = FoldedCp437();
  for (int b = 0; b < 256; ++b) EXPECT_EQ(Cp437FoldOf(static_cast<uint8_t>(b)), folded[static_cast<size_t>(b)]) << b;
}

// A text folds byte by byte as FoldText folds it whole: every pair of bytes, so that no fold
// of a byte depends on the byte beside it.
TEST(FoldTyped, GivesFoldTextOfEveryPairOfCodePage437Characters) {
  for (int a = 1; a < 256; ++a) {
    for (int b = 1; b < 256; ++b) {
      const std::string text = Cp437ToUtf8(std::string{static_cast<char>(a), static_cast<char>(b)});
      ASSERT_EQ(FoldTyped(text), FoldText(text)) << a << " " << b;
    }
  }
}

TEST(FoldTyped, GivesFoldTextOfTextsThatCodePage437DoesNotHold) {
  for (const char* text : {"\xC5\x81ukasz", "Jose\xCC\x81", "\xE2\x98\xBA smile", "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD",
                           "\xE2\x82\xAC 5", "bad \xFF byte", "M\xC3\xBCLLER Stra\xC3\x9F" "e", ""})
    EXPECT_EQ(FoldTyped(text), FoldText(text)) << text;
  EXPECT_EQ(FoldTyped("M\xC3\xBCLLER Stra\xC3\x9F" "e"), "muller strasse");
}

}  // namespace
}  // namespace zantp::tool
