/*
 * Checks the picture parser and the file writer from both sides: a small picture must give known
 * cell bytes, an image must get its 7-byte header in front, and pictures with one fault each must
 * be refused with a fitting message. Row and Picture build the text, so that a case spells out
 * only the part it changes.
 */
#include "build_helpers/screen_picture.h"

#include <gtest/gtest.h>

namespace zantp::tools {
namespace {

// inner may be at most 80 bytes, since the subtraction below is unsigned and would wrap.
std::string Row(const std::string& inner) {
  std::string row = "|" + inner;
  // Pad with blanks to 80 display characters (inner is ASCII in these tests).
  row += std::string(80 - inner.size(), ' ');
  return row + "|\n";
}

// A picture of blanks in attribute 07 with the given first screen row and legend lines.
std::string Picture(const std::string& firstRow = "", const std::string& legend = ". 07 normal\n",
                    int screenRows = 25) {
  // firstRow goes in as a whole line, bars and newline included, so a case can pass one that is
  // too short; the attribute rows use '.' throughout, whatever the legend defines.
  std::string text = "# a test picture\nlegend\n" + legend + "\nscreen\n";
  for (int r = 0; r < screenRows; ++r) text += r == 0 && !firstRow.empty() ? firstRow : Row("");
  text += "attributes\n";
  for (int r = 0; r < 25; ++r) text += "|" + std::string(80, '.') + "|\n";
  return text;
}

TEST(ScreenPicture, BuildsCellsOfCodePage437WithTheLegendsAttributes) {
  // Six characters and 74 blanks fill the 80 columns. A cell takes two bytes, so 'A' in column 4,
  // counted from 0, is image[8].
  std::string first = "|╔═╗ Ab" + std::string(74, ' ') + "|\n";
  std::string text = "legend\n. 07 normal\nF 1F frame\nscreen\n" + first;
  for (int r = 1; r < 25; ++r) text += Row("");
  text += "attributes\n|FFF" + std::string(77, '.') + "|\n";
  for (int r = 1; r < 25; ++r) text += "|" + std::string(80, '.') + "|\n";
  std::vector<uint8_t> image;
  std::string error;
  ASSERT_TRUE(ParseScreenPicture(text, image, error)) << error;
  ASSERT_EQ(image.size(), kScreenImageSize);
  EXPECT_EQ(image[0], 0xC9);
  EXPECT_EQ(image[1], 0x1F);
  EXPECT_EQ(image[2], 0xCD);
  EXPECT_EQ(image[4], 0xBB);
  EXPECT_EQ(image[6], ' ');
  EXPECT_EQ(image[7], 0x07);
  EXPECT_EQ(image[8], 'A');
  EXPECT_EQ(image[3999], 0x07);
}

TEST(ScreenPicture, WritesTheBsaveHeaderBeforeTheImage) {
  std::vector<uint8_t> image(kScreenImageSize, 0x41);
  std::vector<uint8_t> bytes = ScreenFileBytes(image);
  ASSERT_EQ(bytes.size(), kScreenFileSize);
  EXPECT_EQ((std::vector<uint8_t>(bytes.begin(), bytes.begin() + 7)),
            (std::vector<uint8_t>{0xFD, 0x00, 0xB8, 0x00, 0x00, 0xA0, 0x0F}));
  EXPECT_EQ(bytes[7], 0x41);
}

TEST(ScreenPicture, RejectsMalformedPicturesNamingTheFault) {
  struct Case {
    const char* what;
    std::string text;
    const char* error;
  };
  // The rows with the euro sign and the tab are a full 80 characters, so they pass the width check
  // and fail only at the character itself.
  const Case cases[] = {
      {"short row", Picture("|abc|\n"), "80 characters between two bars"},
      {"24 rows", Picture("", ". 07 normal\n", 24), "the screen needs 25 rows"},
      {"unknown letter", Picture("", "x 07 other\n"), "missing from the legend"},
      {"letter twice", Picture("", ". 07 a\n. 17 b\n"), "each letter once"},
      {"no cp437 byte", Picture("|€" + std::string(79, ' ') + "|\n"), "code page 437"},
      {"a tab", Picture("|\t" + std::string(79, ' ') + "|\n"), "code page 437"},
      {"text before a section", "hello\n" + Picture(), "before the first section"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> image;
    std::string error;
    EXPECT_FALSE(ParseScreenPicture(c.text, image, error)) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
  }
}

}  // namespace
}  // namespace zantp::tools
