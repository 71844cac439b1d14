// The reader goes through the text once, one physical line at a time, with one line of look-
// ahead to see whether the next line continues the current property:
//   - a line that starts with a blank or a tab is a fold: the line break and that one
//     character go (RFC 6350 3.2, and the same for 2.1 and 3.0);
//   - after a quoted-printable value whose line ends in "=", the next line follows as it is
//     (a soft line break: "=" and the line break go);
//   - after a 2.1 base64 value, lines of base64 characters follow even when not indented,
//     as some 2.1 writers put them.
// Lines end at LF (a CR before it goes with it); a text without any LF has its lines end at
// CR. A CR anywhere else is part of its line.
#include "app/tool/vcard_reader.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>

#include "app/tool/charsets.h"
#include "platform/utf8.h"

namespace zantp::tool {
namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // toupper is undefined for negative values, hence the casts for bytes from 0x80 up.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool IsBlank(std::string_view line) { return TrimBlanks(line).empty(); }

std::string Where(long line) { return "line " + std::to_string(line) + ": "; }

// The start of a line as messages show it.
std::string Shown(std::string_view line) {
  // Control bytes become blanks so that a message stays on one line.
  std::string out;
  for (char c : line.substr(0, 40)) out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  return "\"" + out + (line.size() > 40 ? "...\"" : "\"");
}

// The physical lines of the text, with one line of look-ahead.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {
    // A UTF-8 byte order mark would otherwise stand before BEGIN:VCARD and keep the first line
    // from being recognised.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
    breakAt_ = text_.find('\n') == std::string_view::npos ? '\r' : '\n';
  }
  // The next line without taking it; nullopt at the end.
  std::optional<std::string_view> Peek() {
    // The line found is kept until Take, so peeking again gives the same one. Take relies on
    // nextPos_ set here and must come after a Peek that returned a line.
    if (!peeked_) {
      // A break at the very end opens no further line: "A\n" holds one line, not two.
      if (pos_ >= text_.size()) return std::nullopt;
      size_t end = text_.find(breakAt_, pos_);
      size_t next = end == std::string_view::npos ? text_.size() : end + 1;
      if (end == std::string_view::npos) end = text_.size();
      std::string_view line = text_.substr(pos_, end - pos_);
      if (breakAt_ == '\n' && !line.empty() && line.back() == '\r') line.remove_suffix(1);
      next_ = line;
      nextPos_ = next;
      peeked_ = true;
    }
    return next_;
  }
  // Takes the line that Peek showed; its number is then number().
  void Take() {
    peeked_ = false;
    pos_ = nextPos_;
    ++number_;
  }
  long number() const { return number_; }

 private:
  std::string_view text_;
  char breakAt_;
  size_t pos_ = 0;
  bool peeked_ = false;
  std::string_view next_;
  size_t nextPos_ = 0;
  long number_ = 0;
};

// The head of a content line (group, name and parameters) ends at the first colon outside
// double quotes; npos when there is none.
size_t HeadEnd(std::string_view line) {
  // In ADR;LABEL="a: b":;;1 Road the colon after a is inside quotes and passed over; the one after
  // the closing quote ends the head.
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    else if (line[i] == ':' && !quoted) return i;
  }
  return std::string_view::npos;
}

// Splits at sep outside double quotes.
std::vector<std::string_view> SplitOutsideQuotes(std::string_view text, char sep) {
  std::vector<std::string_view> out;
  bool quoted = false;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    else if (text[i] == sep && !quoted) {
      out.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  // The rest is added even when empty, so there is at least one piece and ParseHead may use
  // parts[0]. Quotes stay in the pieces.
  out.push_back(text.substr(start));
  return out;
}

// Splits at each sep that no backslash escapes.
std::vector<std::string_view> SplitUnescaped(std::string_view text, char sep) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\') {
      // The escaped character is skipped, whatever it is, and the backslash stays for VcardText to
      // undo: a\;b;c gives a\;b and c.
      ++i;
    } else if (text[i] == sep) {
      out.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(text.substr(start));
  return out;
}

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; }

bool IsName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!IsNameChar(c)) return false;
  return true;
}

bool IsEncodingWord(std::string_view word) {
  for (const char* e : {"QUOTED-PRINTABLE", "BASE64", "8BIT", "7BIT"})
    if (EqualNoCase(word, e)) return true;
  return false;
}

bool IsBase64Line(std::string_view line) {
  // An empty line ends a base64 value, and so does a property line, since a colon is not among the
  // characters allowed.
  if (line.empty()) return false;
  for (char c : line)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '/' && c != '=') return false;
  return true;
}

// Group, name and parameters of a content line's head, checked.
bool ParseHead(std::string_view head, long line, VcardProperty* p, VcardError* error) {
  std::vector<std::string_view> parts = SplitOutsideQuotes(head, ';');
  std::string_view name = parts[0];
  // item1.TEL gives the name TEL; the group is checked and then dropped. With two dots the group
  // itself holds one, which IsName refuses.
  if (size_t dot = name.rfind('.'); dot != std::string_view::npos) {
    if (!IsName(name.substr(0, dot))) {
      *error = {line, Where(line) + "\"" + std::string(name.substr(0, dot)) + "\" is not a valid group name"};
      return false;
    }
    name.remove_prefix(dot + 1);
  }
  if (!IsName(name)) {
    *error = {line, Where(line) + Shown(head) + " does not begin with a property name (letters, digits and dashes)"};
    return false;
  }
  // Names are stored in upper case, so the exact compares elsewhere, such as p.name == "END", work
  // for any spelling.
  p->name = Upper(name);
  p->params.clear();
  for (size_t i = 1; i < parts.size(); ++i) {
    std::string_view param = TrimBlanks(parts[i]);
    if (param.empty()) continue;
    VcardParam out;
    const size_t eq = param.find('=');
    if (eq == std::string_view::npos) {
      // 2.1 writes a parameter as its value alone: TEL;HOME;VOICE, NOTE;QUOTED-PRINTABLE.
      out.name = IsEncodingWord(param) ? "ENCODING" : "TYPE";
      out.values.emplace_back(param);
    } else {
      std::string_view pname = TrimBlanks(param.substr(0, eq));
      if (!IsName(pname)) {
        *error = {line, Where(line) + "\"" + std::string(pname) + "\" is not a valid parameter name"};
        return false;
      }
      out.name = Upper(pname);
      // Commas inside quotes do not split: TYPE="home,work" stays one value, which Has takes apart
      // when asked about TYPE.
      for (std::string_view v : SplitOutsideQuotes(param.substr(eq + 1), ',')) {
        v = TrimBlanks(v);
        // A lone quote is both front and back, so the size is tested before two characters are
        // cut.
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        out.values.emplace_back(v);
      }
    }
    p->params.push_back(std::move(out));
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool DecodeQuotedPrintable(std::string_view raw, long line, std::string* out, VcardError* error) {
  out->clear();
  out->reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    // Soft line breaks were removed while the lines were joined, so each = left here has to begin
    // an escape: =C3=BC gives the two bytes of ü.
    if (raw[i] != '=') {
      out->push_back(raw[i]);
      continue;
    }
    // Near the end of the text a missing digit counts as -1, so "=4" is refused instead of read
    // past the end.
    const int high = i + 1 < raw.size() ? HexDigit(raw[i + 1]) : -1;
    const int low = i + 2 < raw.size() ? HexDigit(raw[i + 2]) : -1;
    if (high < 0 || low < 0) {
      *error = {line, Where(line) + "a broken quoted-printable sequence " + Shown(raw.substr(i, 3)) +
                          ": \"=\" must be followed by two hexadecimal digits"};
      return false;
    }
    out->push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return true;
}

// Undoes the property's ENCODING and CHARSET and checks that the value is UTF-8.
bool DecodeValue(std::string_view raw, long line, VcardProperty* p, VcardError* error) {
  // The order matters: quoted-printable gives back the bytes, CHARSET says what those bytes mean,
  // and the check for UTF-8 comes last, on the result.
  std::string decoded;
  bool quotedPrintable = false;
  for (const VcardParam& param : p->params) {
    if (param.name != "ENCODING") continue;
    for (const std::string& e : param.values) {
      if (EqualNoCase(e, "QUOTED-PRINTABLE") || EqualNoCase(e, "Q")) {
        quotedPrintable = true;
      } else if (EqualNoCase(e, "BASE64") || EqualNoCase(e, "B")) {
        p->binary = true;
      } else if (!EqualNoCase(e, "8BIT") && !EqualNoCase(e, "7BIT")) {
        *error = {line, Where(line) + "the encoding \"" + e + "\" is not known (quoted-printable, base64, 8bit and 7bit are)"};
        return false;
      }
    }
  }
  // A binary value is neither decoded nor kept: value stays as Read cleared it, and callers go by
  // the binary flag.
  if (p->binary) return true;
  if (quotedPrintable) {
    if (!DecodeQuotedPrintable(raw, line, &decoded, error)) return false;
  } else {
    decoded.assign(raw);
  }
  // Without a CHARSET the bytes are taken for UTF-8, and the loop below finds out if they are not.
  if (const std::string* charset = p->First("CHARSET"); charset != nullptr && !IsUtf8Charset(*charset)) {
    std::string why;
    if (!CharsetToUtf8(decoded, *charset, &p->value, &why)) {
      *error = {line, Where(line) + p->name + ": " + why};
      return false;
    }
  } else {
    p->value = std::move(decoded);
  }
  for (size_t at = 0; at < p->value.size();) {
    platform::Utf8Char c = platform::DecodeUtf8(std::string_view(p->value).substr(at));
    if (c.status != platform::Utf8Status::kCharacter) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(p->value[at]));
      *error = {line, Where(line) + p->name + ": byte " + hex +
                          " is not UTF-8 (a property in another character set must name it with CHARSET)"};
      return false;
    }
    // CheckLine has refused NUL bytes in the raw lines, but =00 in a quoted-printable value can
    // still produce one.
    if (c.code_point == 0) {
      *error = {line, Where(line) + p->name + ": the value holds a NUL character"};
      return false;
    }
    at += c.length;
  }
  return true;
}

bool IsQuotedPrintableHead(const VcardProperty& p) { return p.Has("ENCODING", "QUOTED-PRINTABLE") || p.Has("ENCODING", "Q"); }
bool IsBase64Head(const VcardProperty& p) { return p.Has("ENCODING", "BASE64") || p.Has("ENCODING", "B"); }

// Reads one property, starting with the physical line just taken, through its continuation
// lines; *line is where it starts.
class PropertyReader {
 public:
  // Shares lines with ReadVcards: both move the same position, so whatever Read takes the caller
  // does not see again.
  PropertyReader(Lines& lines, VcardError* error) : lines_(lines), error_(error) {}

  // A physical line is checked before anything else looks at it.
  bool CheckLine(std::string_view line, long number) {
    // The limit is on one physical line; a value folded over many lines may grow longer.
    if (line.size() > kMaxVcardLineBytes) {
      *error_ = {number, Where(number) + std::to_string(line.size()) + " bytes long; vCard lines are folded at 75 "
                         "characters, and a line longer than " + std::to_string(kMaxVcardLineBytes) +
                         " bytes is not taken"};
      return false;
    }
    if (std::memchr(line.data(), '\0', line.size()) != nullptr) {
      *error_ = {number, Where(number) + "holds a NUL byte: this is not a text file in UTF-8 (a UTF-16 file must be "
                         "saved as UTF-8 first)"};
      return false;
    }
    return true;
  }

  // False on a malformed property (*error says why).
  bool Read(std::string_view first, VcardProperty* p) {
    const long start = lines_.number();
    p->line = start;
    p->binary = false;
    p->value.clear();
    logical_.assign(first);
    // Kept as an offset since appending to logical_ can move its bytes; text is added behind it
    // only, so it stays right.
    size_t headEnd = HeadEnd(logical_);
    bool headParsed = false;
    const auto parseHead = [&]() {
      headParsed = true;
      return ParseHead(std::string_view(logical_).substr(0, headEnd), start, p, error_);
    };
    while (true) {
      // The head is parsed as soon as its colon is there, because ENCODING decides whether the
      // next line belongs to the value. A head can itself be folded, so the colon may turn up only
      // after some lines.
      if (headEnd != std::string::npos && !headParsed && !parseHead()) return false;
      std::optional<std::string_view> next = lines_.Peek();
      if (!next) break;
      const bool qp = headParsed && IsQuotedPrintableHead(*p);
      // Tested before the fold: after a soft break a leading blank belongs to the value and is
      // kept.
      if (qp && !logical_.empty() && logical_.back() == '=') {
        // Joining this line would swallow the end of the card and carry on into whatever follows.
        if (EqualNoCase(TrimBlanks(*next), "END:VCARD")) {
          *error_ = {lines_.number(), Where(lines_.number()) + "the quoted-printable value of " + p->name +
                                          " ends in a soft line break (\"=\"), but the card ends on the next line"};
          return false;
        }
        if (!Continue(*next)) return false;
        // "abc=" followed by "def" becomes "abcdef".
        logical_.pop_back();
        logical_.append(*next);
      } else if (!next->empty() && (next->front() == ' ' || next->front() == '\t')) {
        if (!Continue(*next)) return false;
        logical_.append(next->substr(1));
      } else if (headParsed && IsBase64Head(*p) && IsBase64Line(*next)) {
        if (!Continue(*next)) return false;
        logical_.append(*next);
      } else {
        // The line was only peeked at, so it is left for the caller to take.
        break;
      }
      if (headEnd == std::string::npos) headEnd = HeadEnd(logical_);
    }
    if (headEnd == std::string::npos) {
      *error_ = {start, Where(start) + Shown(logical_) + " is not a vCard property: it has no colon between its "
                        "name and its value"};
      return false;
    }
    if (!headParsed && !parseHead()) return false;
    return DecodeValue(std::string_view(logical_).substr(headEnd + 1), start, p, error_);
  }

 private:
  bool Continue(std::string_view next) {
    // Taken before it is checked, so that an error carries this line's own number; next stays
    // valid, as it points into the text.
    lines_.Take();
    return CheckLine(next, lines_.number());
  }

  Lines& lines_;
  VcardError* error_;
  std::string logical_;
};

}  // namespace

bool VcardProperty::Has(std::string_view param, std::string_view value) const {
  for (const VcardParam& p : params) {
    if (p.name != param) continue;
    for (const std::string& v : p.values) {
      // TYPE values can still hold a list that stood in quotes, so TYPE="home,work" has both HOME
      // and WORK. Values compare without regard to case, but param must be given in upper case.
      if (param != "TYPE") {
        if (EqualNoCase(v, value)) return true;
        continue;
      }
      for (std::string_view piece : SplitOutsideQuotes(v, ','))
        if (EqualNoCase(TrimBlanks(piece), value)) return true;
    }
  }
  return false;
}

const std::string* VcardProperty::First(std::string_view param) const {
  // The pointer leads into params and lasts only as long as they are left alone.
  for (const VcardParam& p : params)
    if (p.name == param && !p.values.empty()) return &p.values[0];
  return nullptr;
}

bool LooksLikeVcard(std::string_view text) {
  Lines lines(text);
  for (std::optional<std::string_view> line; (line = lines.Peek());) {
    lines.Take();
    // The first line that is not blank decides.
    if (IsBlank(*line)) continue;
    return EqualNoCase(TrimBlanks(*line), "BEGIN:VCARD");
  }
  return false;
}

bool ReadVcards(std::string_view text, const std::function<void(Vcard&)>& onCard, VcardError* error) {
  // Cards go to onCard as they are completed, so an error further on returns false after earlier
  // cards were delivered. A blank text returns true without a call.
  Lines lines(text);
  PropertyReader reader(lines, error);
  Vcard card;
  bool inCard = false;
  bool versionSeen = false;
  VcardProperty p;
  for (std::optional<std::string_view> line; (line = lines.Peek());) {
    lines.Take();
    const long number = lines.number();
    if (!reader.CheckLine(*line, number)) return false;
    // Empty lines are skipped inside a card too, but a line of blanks after a property is taken by
    // Read as a fold.
    if (IsBlank(*line)) continue;
    if (!inCard) {
      if (!EqualNoCase(TrimBlanks(*line), "BEGIN:VCARD")) {
        *error = {number, Where(number) + Shown(*line) + " stands outside a card (a vCard file holds cards from "
                          "BEGIN:VCARD to END:VCARD)"};
        return false;
      }
      inCard = true;
      versionSeen = false;
      card.line = number;
      // 30 stands for 3.0 and applies to a card without a VERSION.
      card.version = 30;
      card.properties.clear();
      continue;
    }
    if (!reader.Read(*line, &p)) return false;
    if (p.name == "BEGIN") {
      *error = {number, Where(number) + "BEGIN:" + p.value + " inside the card that begins on line " +
                        std::to_string(card.line) + " (its END:VCARD is missing)"};
      return false;
    }
    if (p.name == "END") {
      if (!EqualNoCase(TrimBlanks(p.value), "VCARD")) {
        *error = {number, Where(number) + "END:" + p.value + " inside the card that begins on line " +
                          std::to_string(card.line)};
        return false;
      }
      // By now the version is settled. Until here the values keep their backslashes, because what
      // they mean depends on a VERSION that may come late in the card.
      onCard(card);
      inCard = false;
      continue;
    }
    if (p.name == "VERSION" && !versionSeen) {
      // A second VERSION is not looked at and goes into properties like any other.
      versionSeen = true;
      const std::string_view v = TrimBlanks(p.value);
      if (v == "2.1") card.version = 21;
      else if (v == "3.0") card.version = 30;
      else if (v == "4.0") card.version = 40;
      else {
        *error = {number, Where(number) + "vCard version \"" + std::string(v) + "\" is not known (2.1, 3.0 and 4.0 are)"};
        return false;
      }
      continue;
    }
    card.properties.push_back(std::move(p));
    p = VcardProperty();
  }
  if (inCard) {
    *error = {card.line, Where(card.line) + "the card that begins here has no END:VCARD"};
    return false;
  }
  return true;
}

std::vector<std::string> VcardComponents(std::string_view value, int version, std::string_view joiner) {
  std::vector<std::string> out;
  // Split first, unescape after: the other way round an escaped semicolon would look like a
  // separator. With joiner " ", "Ann;B,C" gives "Ann" and "B C"; in 2.1 the comma is plain text
  // and the second part stays "B,C".
  for (std::string_view component : SplitUnescaped(value, ';')) {
    if (version == 21) {
      out.push_back(VcardText(component, version));
      continue;
    }
    std::string joined;
    for (std::string_view item : SplitUnescaped(component, ',')) {
      std::string text = VcardText(item, version);
      if (text.empty()) continue;
      if (!joined.empty()) joined.append(joiner);
      joined += text;
    }
    out.push_back(std::move(joined));
  }
  return out;
}

std::string VcardText(std::string_view value, int version) {
  std::string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    // A backslash at the very end has nothing to escape and is kept.
    if (c != '\\' || i + 1 == value.size()) {
      out += c;
      continue;
    }
    const char e = value[i + 1];
    // In 2.1 only the semicolon is unescaped, so a path such as C:\new keeps its backslash there;
    // in later versions \n becomes a line break.
    if (e == ';' || (version != 21 && (e == ',' || e == '\\'))) {
      out += e;
    } else if (version != 21 && (e == 'n' || e == 'N')) {
      out += '\n';
    } else {
      out += c;
      out += e;
    }
    // Both characters are used up at once, so in 3.0 an escaped backslash followed by n gives a
    // backslash and an n, not a line break.
    ++i;
  }
  return out;
}

}  // namespace zantp::tool
