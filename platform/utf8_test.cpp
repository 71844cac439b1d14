/*
 * Checks the decoder against byte strings at the edges of the valid ranges, and the encoder by
 * turning the expected code points back into bytes. Broken and unfinished sequences are told apart
 * by both status and length.
 */
#include "platform/utf8.h"

#include <gtest/gtest.h>

namespace zantp::platform {
namespace {

TEST(Utf8, DecodesWellFormedCharactersOfEveryLength) {
  // The values sit on both sides of the length changes, such as 0x7F and 0x80 or 0x7FF and 0x800,
  // and just below the surrogates.
  const std::pair<std::string_view, char32_t> cases[] = {
      {"a", U'a'},           {"\x7F", 0x7F},          {"\xC2\x80", 0x80},
      {"\xC3\xA9z", U'é'},   {"\xDF\xBF", 0x7FF},     {"\xE0\xA0\x80", 0x800},
      {"\xE2\x82\xAC", U'€'}, {"\xED\x9F\xBF", 0xD7FF}, {"\xEF\xBF\xBF", 0xFFFF},
      {"\xF0\x9F\x98\x80", U'😀'}, {"\xF4\x8F\xBF\xBF", 0x10FFFF},
  };
  for (auto [bytes, cp] : cases) {
    Utf8Char c = DecodeUtf8(bytes);
    EXPECT_EQ(c.status, Utf8Status::kCharacter) << bytes;
    EXPECT_EQ(c.code_point, cp) << bytes;
    std::string back;
    AppendUtf8(cp, back);
    EXPECT_EQ(c.length, back.size()) << bytes;
    // The cut matters for C3 A9 z: two bytes decode, and the z after them must not count.
    EXPECT_EQ(back, bytes.substr(0, c.length));
  }
}

TEST(Utf8, TellsASequenceCutShortFromABrokenOne) {
  const std::pair<std::string_view, Utf8Status> cases[] = {
      {"\xC3", Utf8Status::kCutShort},
      {"\xE2\x82", Utf8Status::kCutShort},
      {"\xF0\x9F\x98", Utf8Status::kCutShort},
      {"\x80", Utf8Status::kInvalid},              // a continuation byte first
      {"\xC0\x80", Utf8Status::kInvalid},          // overlong NUL
      {"\xC1\xBF", Utf8Status::kInvalid},          // overlong
      {"\xE0\x9F\xBF", Utf8Status::kInvalid},      // overlong three bytes
      {"\xED\xA0\x80", Utf8Status::kInvalid},      // a surrogate
      {"\xF0\x8F\xBF\xBF", Utf8Status::kInvalid},  // overlong four bytes
      {"\xF4\x90\x80\x80", Utf8Status::kInvalid},  // beyond U+10FFFF
      {"\xF5\x80\x80\x80", Utf8Status::kInvalid},
      {"\xFF", Utf8Status::kInvalid},
      {"\xC3z", Utf8Status::kInvalid},             // broken off by a byte of its own
      {"\xE2\x82z", Utf8Status::kInvalid},
  };
  for (auto [bytes, status] : cases) {
    Utf8Char c = DecodeUtf8(bytes);
    EXPECT_EQ(c.status, status) << testing::PrintToString(bytes);
    // A broken sequence consumes one byte even when more of it fitted, as in E2 82 z; a cut one
    // reports the whole input.
    EXPECT_EQ(c.length, status == Utf8Status::kInvalid ? 1 : bytes.size()) << testing::PrintToString(bytes);
  }
}

}  // namespace
}  // namespace zantp::platform
