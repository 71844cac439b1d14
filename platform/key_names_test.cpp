/*
 * Checks KeyName against a table of codes that reaches its exact names, modified keys, Alt and
 * Ctrl letters, plain characters and program events.
 */
#include "platform/key_names.h"

#include <gtest/gtest.h>


namespace zantp::platform {
namespace {

TEST(KeyNames, NameKeysAsTheUserKnowsThem) {
  // The accented letter goes in as code page byte 0x82 and must come out as two UTF-8 bytes.
  const std::pair<KeyCode, const char*> cases[] = {
      {0x011B, "Esc"},          {0x1C0D, "Enter"},       {0x0F00, "Shift-Tab"},
      {0x7600, "Ctrl-PgDn"},    {0x8400, "Ctrl-PgUp"},   {0x7700, "Ctrl-Home"},
      {0x4400, "F10"},          {0x5400, "Shift-F1"},    {0x8B00, "Alt-F11"},
      {0x2D00, "Alt-X"},        {0x7800, "Alt-1"},       {0x1F13, "Ctrl-S"},
      {0x1E61, "'a'"},          {0x1E41, "'A'"},         {0x342E, "'.' (decimal point)"},
      {0x532E, "keypad '.'"},   {0x3920, "Space"},       {0x0082, "character '\xc3\xa9'"},
      {0xFF00, "quit event"},   {0xFE00, "paste"},       {0xFD00, "unstorable character"}, {0xFC00, "mouse"},
  };
  // A failure prints the code in hex, as the table writes it.
  for (auto [k, name] : cases) EXPECT_EQ(KeyName(k), name) << std::hex << k;
}

}  // namespace
}  // namespace zantp::platform
