// The fold of code page 437 text without ICU: FoldText of each of the 256 bytes, written out,
// so that find, which compares folded texts, never builds a transliterator (building one
// takes some 14 ms, most of a find in a small book). A test makes the table again with
// FoldText and checks that folding a text byte by byte gives what FoldText gives for it whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zantp::tool {

// FoldText of CP437 byte `byte` as a text file holds it (a control byte as itself), UTF-8;
// empty for 0.
std::string_view Cp437FoldOf(uint8_t byte);

// FoldText(utf8), the same bytes: through the table when every character of the text is in
// code page 437 (what a record can hold), through FoldText otherwise.
std::string FoldTyped(std::string_view utf8);

}  // namespace zantp::tool
