// The words of a find and whether a record matches them: a record matches when every word is
// found, case and accents ignored, in some field; a word that is a telephone number (digits,
// with blanks, dashes, dots, brackets and a leading "+" allowed) also matches a record whose
// telephone, or whose notes, hold its digits once everything but the digits is ignored.
// A field's folded text is the fold of each of its bytes in turn, through the written-out
// table of Cp437FoldOf; a word folds through it too when code page 437 holds it, so that a
// find loads no transliterator.
// A word is looked for in the record's own bytes: only a byte whose fold holds the word's
// first character is a place to compare at, so most bytes cost one table look-up, and
// nothing is folded into a copy.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/record.h"

namespace zantp::tool {

class RecordQuery {
 public:
  explicit RecordQuery(const std::vector<std::string>& words);  // UTF-8, as typed
  bool Matches(const store::DataRecord& record) const { return Matches(record.bytes.data()); }
  // The same for the 272 bytes of a record where they lie.
  bool Matches(const uint8_t* record) const;

  // The digits of a telephone-like word ("+1 (555) 010-0147" gives "15550100147"); empty when
  // the word is not one.
  static std::string PhoneDigits(std::string_view word);

 private:
  // What a byte of a field is to a word: nothing, a place where the word may start (its fold
  // holds the word's first character), or the field's end.
  enum Lead : uint8_t { kPass, kStart, kEnd };
  // The bytes whose fold is one ASCII character: in a record's bytes, a word that starts at
  // such a byte goes on with the fold of the next byte. The others ("wild": code page 437's
  // upper half, its graphic characters below the blank and at 0x7F) are told by their value.
  struct Screen {
    bool used = false;   // false: every record may hold the word
    bool single = false;  // the word is one character long
    // The plain bytes that fold to its first and to its second character (a letter has two),
    // each repeated across 16 bytes; 0x80, which is wild anyway, where there are fewer.
    std::array<std::array<uint8_t, 16>, 2> first{}, second{};
  };
  struct Word {
    std::string folded;
    std::string digits;  // empty unless the word is a telephone number
    std::array<Lead, 256> lead{};
    Screen screen;
  };
  // Fills w.screen, when the fold table allows it.
  void MakeScreen(Word* w) const;
  // False only when the word cannot be in the folded text of any field of the record: no byte
  // of its 272 is wild or a plain byte of the word's first character followed by a wild byte or
  // one of its second character. A quick look at all the bytes at once, before the search: it
  // takes lookup_bench's "find, none" from 0.008 to 0.006 s at 100,000 records.
  static bool MayHold(const Screen& s, const uint8_t* record);
  // The fold of one CP437 byte, UTF-8 (at most 8 bytes; the longest, "½" as " 1/2", has 4).
  struct Fold {
    uint8_t length = 0;
    char bytes[8] = {};
  };
  // Whether the word is in the folded text of a field of at most size bytes.
  bool FoundIn(const Word& w, const uint8_t* field, size_t size) const;
  // Whether the folded text goes on as the word from character k of the fold of byte at.
  bool WordAt(const Word& w, const uint8_t* field, size_t size, size_t at, size_t k) const;

  std::vector<Word> words_;
  std::array<Fold, 256> fold_;
};

// The digits of a CP437 text, everything else left out.
std::string DigitsOf(std::string_view text);

}  // namespace zantp::tool
