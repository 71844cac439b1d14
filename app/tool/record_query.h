// The words of a find and whether a record matches them: a record matches when every word is
// found, case and accents ignored, in some field; a word that is a telephone number (digits,
// with blanks, dashes, dots, brackets and a leading "+" allowed) also matches a record whose
// telephone, or whose notes, hold its digits once everything but the digits is ignored.
// Records are folded byte by byte through a table made once, so a match costs a few table
// look-ups per byte of the record.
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
  bool Matches(const store::DataRecord& record);

  // The digits of a telephone-like word ("+1 (555) 010-0147" gives "15550100147"); empty when
  // the word is not one.
  static std::string PhoneDigits(std::string_view word);

 private:
  struct Word {
    std::string folded;
    std::string digits;  // empty unless the word is a telephone number
  };
  // The fold of one CP437 byte, UTF-8 (at most 8 bytes; the longest, "½" as " 1/2", has 4).
  struct Fold {
    uint8_t length = 0;
    char bytes[8] = {};
  };
  std::vector<Word> words_;
  std::array<Fold, 256> fold_;
  // The folded fields of the record being matched, each ended by a NUL so that no word is
  // found across two fields.
  std::array<char, (store::kRecordSize + store::kFieldCount) * sizeof(Fold::bytes)> folded_;
  std::string telephoneDigits_, notesDigits_;
};

// The digits of a CP437 text, everything else left out.
std::string DigitsOf(std::string_view text);

}  // namespace zantp::tool
