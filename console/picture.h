// Pictures and field types of the field editor: which character a field position admits,
// what it becomes, and what the user is told when it is refused. Pure functions over one
// character, so the editor, the paste and the tests share one set of rules.
//
// A Picture holds one character per field position. "X!#9ANLY" are the input characters;
// any other character is a literal that the field shows and the cursor skips. Characters
// are code page 437 bytes: X and ! also admit 0x80..0xFE, so that names can be typed as
// they are stored; every other picture admits ASCII only.
#pragma once

#include <cstdint>

namespace zantp::console {

// A field is at most 80 characters; its text and its picture fit 81-byte buffers.
inline constexpr int kMaxFieldLength = 80;
inline constexpr int kFieldBufferSize = kMaxFieldLength + 1;

inline constexpr char kInputCharacters[] = "X!#9ANLY";
inline constexpr char kTextTypes[] = "SM";
inline constexpr char kNumericTypes[] = "IRGB";

inline constexpr char kSignsSpacesMessage[] = "Only 0 thru 9, spaces and signs allowed";
inline constexpr char kSpacesMessage[] = "Only 0 thru 9 and spaces allowed";
inline constexpr char kSignsMessage[] = "Only 0 thru 9 and signs allowed";
inline constexpr char kDigitsMessage[] = "Only 0 thru 9 allowed";
inline constexpr char kLogicalMessage[] = "Only Y,N,T,F allowed";
inline constexpr char kYesNoMessage[] = "Only Y,N allowed";
// A character typed that the code page cannot store (it came to us as UTF-8).
inline constexpr char kUnstorableMessage[] = "This character cannot be stored";

// True for the eight input characters; '\0' is none of them.
bool IsInputCharacter(char pictureChar);
// The FieldType classes: text (S, M) and numeric (I, R, G, B); every other letter is plain.
bool IsTextType(char fieldType);
bool IsNumericType(char fieldType);

// Where a field admits the sign characters and the point (the editor works them out from
// the FieldType and the picture's point).
struct NumberRules {
  bool signs = false;        // + and - at # and 9
  bool pointAtHash = false;  // . at #
  bool pointAtNine = false;  // . at 9
};

struct CharCheck {
  bool admitted = false;
  uint8_t ch = 0;                 // the character as stored (upper-cased where the picture says)
  const char* message = nullptr;  // what a refusal tells the user; nullptr: refused silently
};

// The picture's verdict on a character typed at a position. ch is a code page 437 byte;
// control bytes, 0x7F and 0xFF are admitted nowhere.
CharCheck CheckCharacter(char pictureChar, uint8_t ch, const NumberRules& rules);

// The capital of a code page 437 letter (a..z and the accented and Greek letters that have
// their capital in the code page, such as 0x82 e-acute to 0x90); other bytes unchanged.
uint8_t Cp437Upper(uint8_t ch);

}  // namespace zantp::console
