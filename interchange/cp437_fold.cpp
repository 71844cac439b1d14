/*
 * Folds text for comparison with a constant table that has one entry for each code page 437 byte.
 * FoldTyped turns the UTF-8 text into such bytes and joins their entries; when the conversion
 * fails, the whole text goes to FoldText instead. Both ways must give the same bytes, so a change
 * to the rules of FoldText needs the same change in the table. The functions keep no state between
 * calls.
 */
#include "interchange/cp437_fold.h"

#include <array>

#include "interchange/book_text.h"
#include "interchange/text_folding.h"

namespace zantp::tool {
namespace {

// Indexed by the byte itself, so the order of the entries is the rule. Entries differ in length:
// byte 0 folds to nothing, "A" to "a", and some bytes to several characters, such as "ss" or "
// 1/2".
constexpr std::array<std::string_view, 256> kCp437Folds = {
    "", "\x01", "\x02", "\x03", "\x04", "\x05", "\x06", "\x07",
    "\x08", "\x09", "\x0A", "\x0B", "\x0C", "\x0D", "\x0E", "\x0F",
    "\x10", "\x11", "\x12", "\x13", "\x14", "\x15", "\x16", "\x17",
    "\x18", "\x19", "\x1A", "\x1B", "\x1C", "\x1D", "\x1E", "\x1F",
    " ", "!", "\"", "#", "$", "%", "&", "'",
    "(", ")", "*", "+", ",", "-", ".", "/",
    "0", "1", "2", "3", "4", "5", "6", "7",
    "8", "9", ":", ";", "<", "=", ">", "?",
    "@", "a", "b", "c", "d", "e", "f", "g",
    "h", "i", "j", "k", "l", "m", "n", "o",
    "p", "q", "r", "s", "t", "u", "v", "w",
    "x", "y", "z", "[", "\\", "]", "^", "_",
    "`", "a", "b", "c", "d", "e", "f", "g",
    "h", "i", "j", "k", "l", "m", "n", "o",
    "p", "q", "r", "s", "t", "u", "v", "w",
    "x", "y", "z", "{", "|", "}", "~", "\x7F",
    "c", "u", "e", "a", "a", "a", "a", "c",
    "e", "e", "e", "i", "i", "i", "a", "a",
    "e", "ae", "ae", "o", "o", "o", "u", "u",
    "y", "o", "u", "\xC2\xA2", "\xC2\xA3", "\xC2\xA5", "pts", "f",
    "a", "i", "o", "u", "n", "n", "\xC2\xAA", "\xC2\xBA",
    "?", "\xE2\x8C\x90", "\xC2\xAC", " 1/2", " 1/4", "!", "<<", ">>",
    "\xE2\x96\x91", "\xE2\x96\x92", "\xE2\x96\x93", "\xE2\x94\x82", "\xE2\x94\xA4", "\xE2\x95\xA1", "\xE2\x95\xA2", "\xE2\x95\x96",
    "\xE2\x95\x95", "\xE2\x95\xA3", "\xE2\x95\x91", "\xE2\x95\x97", "\xE2\x95\x9D", "\xE2\x95\x9C", "\xE2\x95\x9B", "\xE2\x94\x90",
    "\xE2\x94\x94", "\xE2\x94\xB4", "\xE2\x94\xAC", "\xE2\x94\x9C", "\xE2\x94\x80", "\xE2\x94\xBC", "\xE2\x95\x9E", "\xE2\x95\x9F",
    "\xE2\x95\x9A", "\xE2\x95\x94", "\xE2\x95\xA9", "\xE2\x95\xA6", "\xE2\x95\xA0", "\xE2\x95\x90", "\xE2\x95\xAC", "\xE2\x95\xA7",
    "\xE2\x95\xA8", "\xE2\x95\xA4", "\xE2\x95\xA5", "\xE2\x95\x99", "\xE2\x95\x98", "\xE2\x95\x92", "\xE2\x95\x93", "\xE2\x95\xAB",
    "\xE2\x95\xAA", "\xE2\x94\x98", "\xE2\x94\x8C", "\xE2\x96\x88", "\xE2\x96\x84", "\xE2\x96\x8C", "\xE2\x96\x90", "\xE2\x96\x80",
    "\xCE\xB1", "ss", "\xCE\xB3", "\xCF\x80", "\xCF\x83", "\xCF\x83", "\xCE\xBC", "\xCF\x84",
    "\xCF\x86", "\xCE\xB8", "\xCF\x89", "\xCE\xB4", "\xE2\x88\x9E", "\xCF\x86", "\xCE\xB5", "\xE2\x88\xA9",
    "\xE2\x89\xA1", "+/-", "\xE2\x89\xA5", "\xE2\x89\xA4", "\xE2\x8C\xA0", "\xE2\x8C\xA1", "/", "\xE2\x89\x88",
    "\xC2\xB0", "\xE2\x88\x99", "\xC2\xB7", "\xE2\x88\x9A", "\xE2\x81\xBF", "\xC2\xB2", "\xE2\x96\xA0", " "
};

}  // namespace

// The view points at a string literal, so it stays valid for the whole run, and a uint8_t cannot
// index past the 256 entries.
std::string_view Cp437FoldOf(uint8_t byte) { return kCp437Folds[byte]; }

// The result can be longer than the typed text: "Straße" has six characters and folds to the seven
// of "strasse".
std::string FoldTyped(std::string_view utf8) {
  std::string cp437, bad;
  if (!Utf8ToCp437(utf8, &cp437, &bad)) return FoldText(utf8);
  std::string folded;
  // The cast is needed where char is signed: byte 0x81 would otherwise be negative and index far
  // outside the table.
  for (char c : cp437) folded += kCp437Folds[static_cast<uint8_t>(c)];
  return folded;
}

}  // namespace zantp::tool
