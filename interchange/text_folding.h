// Folding and transliteration of text, through ICU. Folding makes texts comparable whatever
// their case and accents ("Müller", "MULLER" and "muller" fold alike, "ß" folds as "ss"):
// find and duplicates compare folded texts. Transliteration gives the nearest Latin spelling
// of characters that code page 437 cannot store ("Ł" as "L", "Иван" as "Ivan"), for an
// import that fits its values to the fields. Both work on UTF-8 and never fail: a text that
// ICU cannot take (it never happens with well-formed UTF-8) comes back unchanged. The
// transliterators are made once and shared: one thread at a time may use these.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace zantp::tool {

// The text without its case and accents: decomposed, combining marks removed, Latin letters
// made ASCII where they have an ASCII spelling, case folded.
std::string FoldText(std::string_view utf8);

// The nearest Latin spelling (ASCII where there is one); a character with none stays as it is.
std::string TransliterateToLatin(std::string_view utf8);

// FoldText of each of the 256 bytes of code page 437 as a text file holds them (the control
// bytes as themselves), UTF-8: the fold of a field is the fold of its bytes one by one.
const std::array<std::string, 256>& FoldedCp437();

}  // namespace zantp::tool
