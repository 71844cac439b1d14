/*
 * Decides for one character whether a picture position admits it, which byte is stored and which
 * message goes with a refusal. CheckCharacter first drops the bytes that no position takes, then
 * settles X and !, which also take bytes above ASCII, and only then the ASCII pictures. Nothing is
 * kept between calls, so the result depends on the arguments and the constant tables alone.
 */
#include "console/picture.h"

#include <cstring>

namespace zantp::console {

namespace {

// The small letters of code page 437 above ASCII whose capital the code page also holds.
struct CasePair {
  uint8_t small, capital;
};
// Letters whose capital the code page lacks, such as 0x85, have no row here and pass through
// Cp437Upper unchanged.
constexpr CasePair kCp437Capitals[] = {
    {0x81, 0x9A},  // u-umlaut
    {0x82, 0x90},  // e-acute
    {0x84, 0x8E},  // a-umlaut
    {0x86, 0x8F},  // a-ring
    {0x87, 0x80},  // c-cedilla
    {0x91, 0x92},  // ae
    {0x94, 0x99},  // o-umlaut
    {0xA4, 0xA5},  // n-tilde
    {0xE5, 0xE4},  // sigma
    {0xED, 0xE8},  // phi
};

// strchr also finds the terminating '\0', so without the first test a null character would count
// as a member of every class.
bool InClass(char ch, const char* members) { return ch != '\0' && std::strchr(members, ch) != nullptr; }

bool IsDigit(uint8_t ch) { return ch >= '0' && ch <= '9'; }
bool IsLetter(uint8_t ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }
bool IsSign(uint8_t ch) { return ch == '+' || ch == '-'; }

CharCheck Admit(uint8_t ch) { return CharCheck{true, ch, nullptr}; }
// Only the pointer is kept, so message must be a text that outlives the call, or nullptr for a
// silent refusal.
CharCheck Refuse(const char* message) { return CharCheck{false, 0, message}; }

}  // namespace

bool IsInputCharacter(char pictureChar) { return InClass(pictureChar, kInputCharacters); }
bool IsTextType(char fieldType) { return InClass(fieldType, kTextTypes); }
bool IsNumericType(char fieldType) { return InClass(fieldType, kNumericTypes); }

uint8_t Cp437Upper(uint8_t ch) {
  if (ch >= 'a' && ch <= 'z') return static_cast<uint8_t>(ch - 'a' + 'A');
  for (CasePair pair : kCp437Capitals)
    if (pair.small == ch) return pair.capital;
  return ch;
}

CharCheck CheckCharacter(char pictureChar, uint8_t ch, const NumberRules& rules) {
  // Must stay ahead of the switch, because X admits whatever gets that far.
  if (ch < 0x20 || ch == 0x7F || ch == 0xFF) return Refuse(nullptr);
  const bool ascii = ch < 0x7F;
  switch (pictureChar) {
    case 'X':
      return Admit(ch);
    case '!':
      return Admit(Cp437Upper(ch));
    default:
      break;
  }
  // The other pictures take ASCII only; a letter beyond it is ignored without a word.
  if (!ascii) return Refuse(nullptr);
  // Used by L and Y, which store the capital: 'f' at L is stored as 'F'. A and N keep the case as
  // typed.
  const uint8_t upper = Cp437Upper(ch);
  switch (pictureChar) {
    case '#':
      // The rules widen what # takes, and the refusal text follows signs: a '-' without them gets
      // kSpacesMessage, an 'a' with them kSignsSpacesMessage.
      if (IsDigit(ch) || ch == ' ' || (rules.signs && IsSign(ch)) || (rules.pointAtHash && ch == '.'))
        return Admit(ch);
      return Refuse(rules.signs ? kSignsSpacesMessage : kSpacesMessage);
    case '9':
      if (IsDigit(ch) || (rules.signs && IsSign(ch)) || (rules.pointAtNine && ch == '.')) return Admit(ch);
      return Refuse(rules.signs ? kSignsMessage : kDigitsMessage);
    case 'A':
      return IsLetter(ch) || ch == ' ' ? Admit(ch) : Refuse(nullptr);
    case 'N':
      return IsLetter(ch) || IsDigit(ch) || ch == ' ' ? Admit(ch) : Refuse(nullptr);
    case 'L':
      return InClass(static_cast<char>(upper), "YNTF") ? Admit(upper) : Refuse(kLogicalMessage);
    case 'Y':
      return InClass(static_cast<char>(upper), "YN") ? Admit(upper) : Refuse(kYesNoMessage);
    default:
      return Refuse(nullptr);  // a literal admits nothing
  }
}

}  // namespace zantp::console
