// A strict reader of vCard files of versions 2.1, 3.0 and 4.0. It unfolds content lines (and
// joins the soft line breaks of quoted-printable values), collects each card from BEGIN:VCARD
// to END:VCARD, and hands out its properties with their group taken off, their parameters
// (2.1's bare "HOME" as TYPE=HOME, a bare "QUOTED-PRINTABLE" as its ENCODING) and their values
// decoded to UTF-8: quoted-printable undone, CHARSET converted, UTF-8 checked. The vCard
// escapes stay in the values until the caller splits them by the card's version.
//
// Input is outside input: anything malformed (a card without END:VCARD, a line without a
// colon, a broken quoted-printable sequence, bytes that are not UTF-8, a line longer than
// kMaxVcardLineBytes, a NUL byte) stops the reading with a message naming its line. The
// reader takes time linear in the size of the text and never holds more than one card.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zantp::tool {

// Longer lines are refused: vCard lines are folded at 75 octets, so a line of this length is
// not a vCard (a photo is folded too).
inline constexpr size_t kMaxVcardLineBytes = 65536;

struct VcardParam {
  std::string name;                 // upper case: "TYPE", "PREF", "ENCODING", "CHARSET", "VALUE"
  std::vector<std::string> values;  // as written, quotes taken off
};

struct VcardProperty {
  long line = 0;     // where the property starts
  // Its physical lines in the text read, byte offsets: from its first byte to the one after
  // the line break of its last line (the end of the text when that line has none).
  size_t begin = 0, end = 0;
  std::string head;  // as written: group, name and parameters, which the two below are read from
  std::string name;  // upper case, without its group: "TEL"
  std::vector<VcardParam> params;
  bool binary = false;  // a base64 value: kept out, as nothing here uses one

  // The value: UTF-8, the vCard escapes still in it; empty when binary. Most values stand in
  // the text read as they are, and are a view of it (valid while that text is); the others
  // are a text of their own.
  std::string_view value() const { return inText_ ? inTextValue_ : std::string_view(own_); }
  void SetValueInText(std::string_view value) {
    inTextValue_ = value;
    inText_ = true;
  }
  // The value as a text of its own, to be written.
  std::string& OwnValue() {
    inText_ = false;
    return own_;
  }

  // True when a value of parameter param is value, case ignored (TYPE's values also split
  // at commas, as 4.0 writes TYPE="work,voice").
  bool Has(std::string_view param, std::string_view value) const;
  // The first value of parameter param, or nullptr.
  const std::string* First(std::string_view param) const;

 private:
  std::string_view inTextValue_;
  std::string own_;
  bool inText_ = true;
};

struct Vcard {
  long line = 0;     // of its BEGIN:VCARD
  size_t begin = 0;     // byte offset of its BEGIN:VCARD line in the text read
  size_t endLine = 0;   // byte offset of its END:VCARD line
  size_t end = 0;       // byte offset after the END:VCARD line and its line break
  int version = 30;  // 21, 30 or 40; 30 when the card names none
  std::vector<VcardProperty> properties;  // all but BEGIN, END and VERSION, in order
};

struct VcardError {
  long line = 0;
  std::string message;  // names the line: "line 7: ..."
};

// True when the text, after a byte order mark and blank lines, begins with BEGIN:VCARD.
bool LooksLikeVcard(std::string_view text);

// Reads every card of text, handing each to onCard when its END:VCARD has been read. False at
// the first malformed line, with *error naming it (the cards before it have been handed over).
// A property whose head is the one of the property at its place in the card before keeps
// the name and parameters read then, which is why onCard is given the card to read only.
bool ReadVcards(std::string_view text, const std::function<void(const Vcard&)>& onCard, VcardError* error);
// The same, reading on past a broken card: onBad gets each error and the line where its card
// begins (the error's own line for a line outside any card); the lines after it are passed
// over up to the next END:VCARD or BEGIN:VCARD, and the cards after it handed over.
bool ReadVcards(std::string_view text, const std::function<void(const Vcard&)>& onCard, VcardError* error,
                const std::function<void(const VcardError&, long)>& onBad);

// The components of a structured value (N, ADR, ORG) as the version escapes them: split at
// each unescaped ';', and in 3.0 and 4.0 each component's list split at unescaped ',' and
// joined again with joiner; every piece unescaped.
std::vector<std::string> VcardComponents(std::string_view value, int version, std::string_view joiner);
// The same into *out, whose strings are reused.
void VcardComponents(std::string_view value, int version, std::string_view joiner, std::vector<std::string>* out);

// A text value unescaped: "\n" (or "\N") a line feed; "\\", "\;" and "\," themselves (2.1
// knows only "\;"); a backslash before anything else is kept with it.
std::string VcardText(std::string_view value, int version);
// The same into *out.
void VcardText(std::string_view value, int version, std::string* out);

// The components of a structured value as written, escapes and all: split at each ';' that
// no backslash escapes.
std::vector<std::string_view> VcardRawComponents(std::string_view value);

// VcardComponents as views: of the value itself where it needs no unescaping (no backslash,
// no comma), as most values do, else of the strings of *scratch.
void VcardComponentViews(std::string_view value, int version, std::string_view joiner, std::vector<std::string>* scratch,
                         std::vector<std::string_view>* views);

}  // namespace zantp::tool
