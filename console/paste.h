// A paste as the fields take it: the terminal hands a bracketed paste over in one piece
// (key::kPaste, then Console::TakePaste), and a field types in what fits from its cursor
// on. A paste never ends a field, moves to another field or answers a question; what does
// not fit is left out and the user is told how much.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/console.h"

namespace zantp::console {

// The characters of a paste as a one-line field takes them: each run of line ends and
// tabs becomes one blank (none at the start or the end), and a no-break space (0xFF) a
// blank. Every other byte stays, 0x00 (a character the code page cannot store) included.
std::string PasteCharacters(std::string_view pasted);

// "Pasted text did not fit: N characters left out", or, when the paste stopped at a
// character that cannot be stored, "A pasted character cannot be stored: ...".
void PasteLeftOutMessage(size_t leftOut, bool unstorable, char (&message)[kMessageSize]);

// For a paste that arrives where no field is open (a menu, a wait for chosen keys): takes
// its text and says that all of it was left out, unless QuietInput is set.
void RefusePaste(Console& console);

}  // namespace zantp::console
