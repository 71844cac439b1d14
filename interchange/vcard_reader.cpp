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
#include "interchange/vcard_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "interchange/ascii_text.h"
#include "interchange/charsets.h"
#include "platform/utf8.h"

namespace zantp::tool {
namespace {

using namespace std::string_view_literals;

// Whether line begins with start, case ignored.
bool StartsNoCase(std::string_view line, std::string_view start) {
  return line.size() >= start.size() && EqualNoCase(line.substr(0, start.size()), start);
}

bool IsBlank(std::string_view line) { return line.empty() || (IsAsciiSpace(line[0]) && Trimmed(line).empty()); }

std::string Where(long line) { return "line " + std::to_string(line) + ": "; }

// The start of a line as messages show it.
std::string Shown(std::string_view line) {
  std::string out;
  for (char c : line.substr(0, 40)) out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  return "\"" + out + (line.size() > 40 ? "...\"" : "\"");
}

std::string_view WithoutByteOrderMark(std::string_view text) {
  return text.substr(0, 3) == "\xEF\xBB\xBF" ? text.substr(3) : text;
}

// Where the lines of a text end: at LF, or at CR in a text without any LF.
char LineBreak(std::string_view text) { return text.find('\n') == std::string_view::npos ? '\r' : '\n'; }

// The physical lines of the text, with one line of look-ahead.
class Lines {
 public:
  explicit Lines(std::string_view text)
      : text_(WithoutByteOrderMark(text)), base_(text.size() - text_.size()), breakAt_(LineBreak(text_)) {}
  // The next line without taking it; nullopt at the end.
  std::optional<std::string_view> Peek() {
    if (!peeked_) {
      if (pos_ >= text_.size()) return std::nullopt;
      size_t end = text_.find(breakAt_, pos_);
      size_t next = end == std::string_view::npos ? text_.size() : end + 1;
      if (end == std::string_view::npos) end = text_.size();
      std::string_view line = text_.substr(pos_, end - pos_);
      // A line may end in CR LF, or in CR CR LF as a phone's export writes it.
      if (breakAt_ == '\n')
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      next_ = line;
      nextPos_ = next;
      peeked_ = true;
    }
    return next_;
  }
  // Takes the line that Peek showed; its number is then number().
  void Take() {
    peeked_ = false;
    start_ = pos_;
    pos_ = nextPos_;
    ++number_;
  }
  long number() const { return number_; }
  // Byte offsets in the text given of the line taken last: its start, and the end of its line
  // break.
  size_t start() const { return base_ + start_; }
  size_t end() const { return base_ + pos_; }

 private:
  std::string_view text_;
  size_t base_;  // the byte order mark's length
  char breakAt_;
  size_t pos_ = 0, start_ = 0;
  bool peeked_ = false;
  std::string_view next_;
  size_t nextPos_ = 0;
  long number_ = 0;
};

// The head of a content line (group, name and parameters) ends at the first colon outside
// double quotes; npos when there is none.
size_t HeadEnd(std::string_view line) {
  // Most heads hold no quote: the first colon ends them.
  size_t i = 0;
  for (; i < line.size(); ++i) {
    if (line[i] == ':') return i;
    if (line[i] == '"') break;
  }
  bool quoted = false;
  for (; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    else if (line[i] == ':' && !quoted) return i;
  }
  return std::string_view::npos;
}

// Calls each(piece) for the pieces of text between the seps outside double quotes, until it
// returns true; true when it did.
template <typename Each>
bool AnyOutsideQuotes(std::string_view text, char sep, Each each) {
  bool quoted = false;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    else if (text[i] == sep && !quoted) {
      if (each(text.substr(start, i - start))) return true;
      start = i + 1;
    }
  }
  return each(text.substr(start));
}

// Splits at sep outside double quotes, into *out.
void SplitOutsideQuotes(std::string_view text, char sep, std::vector<std::string_view>* out) {
  out->clear();
  AnyOutsideQuotes(text, sep, [out](std::string_view piece) {
    out->push_back(piece);
    return false;
  });
}

void AssignUpper(std::string_view text, std::string* out) {
  out->resize(text.size());
  char* to = out->data();
  for (size_t i = 0; i < text.size(); ++i) to[i] = AsciiUpper(text[i]);
}

// Calls each(piece) for the pieces of text between the seps that no backslash escapes.
template <typename Each>
void ForEachUnescaped(std::string_view text, char sep, Each each) {
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == sep) {
      each(text.substr(start, i - start));
      start = i + 1;
    }
  }
  each(text.substr(start));
}

// Appends the unescaped text to *out.
void AppendText(std::string_view value, int version, std::string* out) {
  for (size_t i = 0; i < value.size(); ++i) {
    // Up to the next backslash the text is itself.
    const size_t escape = value.find('\\', i);
    if (escape == std::string_view::npos) {
      out->append(value.substr(i));
      return;
    }
    out->append(value.substr(i, escape - i));
    i = escape;
    const char c = value[i];
    if (i + 1 == value.size()) {
      *out += c;
      continue;
    }
    const char e = value[i + 1];
    if (e == ';' || (version != 21 && (e == ',' || e == '\\'))) {
      *out += e;
    } else if (version != 21 && (e == 'n' || e == 'N')) {
      *out += '\n';
    } else {
      *out += c;
      *out += e;
    }
    ++i;
  }
}

bool IsNameChar(char c) { return IsAsciiAlnum(c) || c == '-' || c == '_'; }

bool IsName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!IsNameChar(c)) return false;
  return true;
}

// IsName(name), and when it holds, name in upper case in *out.
bool AssignUpperName(std::string_view name, std::string* out) {
  if (name.empty()) return false;
  out->resize(name.size());
  char* to = out->data();
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (!IsNameChar(c)) return false;
    to[i] = AsciiUpper(c);
  }
  return true;
}

bool IsEncodingWord(std::string_view word) {
  for (const char* e : {"QUOTED-PRINTABLE", "BASE64", "8BIT", "7BIT"})
    if (EqualNoCase(word, e)) return true;
  return false;
}

bool IsBase64Line(std::string_view line) {
  if (line.empty()) return false;
  for (char c : line)
    if (!IsAsciiAlnum(c) && c != '+' && c != '/' && c != '=') return false;
  return true;
}

// Group, name and parameters of a content line's head, checked.
// The pieces of a head, kept from property to property.
struct HeadScratch {
  std::vector<std::string_view> parts, values;
};

bool ParseHead(std::string_view head, long line, VcardProperty* p, VcardError* error, HeadScratch* scratch) {
  std::vector<std::string_view>& parts = scratch->parts;
  std::vector<std::string_view>& values = scratch->values;
  if (head.find(';') == std::string_view::npos) {  // no parameters, as most heads have
    parts.assign(1, head);
  } else {
    SplitOutsideQuotes(head, ';', &parts);
  }
  std::string_view name = parts[0];
  if (size_t dot = name.rfind('.'); dot != std::string_view::npos) {
    if (!IsName(name.substr(0, dot))) {
      *error = {line, Where(line) + "\"" + std::string(name.substr(0, dot)) + "\" is not a valid group name"};
      return false;
    }
    name.remove_prefix(dot + 1);
  }
  if (!AssignUpperName(name, &p->name)) {
    *error = {line, Where(line) + Shown(head) + " does not begin with a property name (letters, digits and dashes)"};
    return false;
  }
  size_t used = 0;
  for (size_t i = 1; i < parts.size(); ++i) {
    std::string_view param = Trimmed(parts[i]);
    if (param.empty()) continue;
    if (used == p->params.size()) p->params.emplace_back();
    VcardParam& out = p->params[used++];
    // The strings of the values before are reused.
    size_t n = 0;
    const auto add = [&](std::string_view v) {
      if (n == out.values.size()) out.values.emplace_back(v);
      else out.values[n].assign(v);
      ++n;
    };
    const size_t eq = param.find('=');
    if (eq == std::string_view::npos) {
      // 2.1 writes a parameter as its value alone: TEL;HOME;VOICE, NOTE;QUOTED-PRINTABLE.
      out.name = IsEncodingWord(param) ? "ENCODING" : "TYPE";
      add(param);
    } else {
      std::string_view pname = Trimmed(param.substr(0, eq));
      if (!IsName(pname)) {
        *error = {line, Where(line) + "\"" + std::string(pname) + "\" is not a valid parameter name"};
        return false;
      }
      AssignUpper(pname, &out.name);
      SplitOutsideQuotes(param.substr(eq + 1), ',', &values);
      for (std::string_view v : values) {
        v = Trimmed(v);
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        add(v);
      }
    }
    out.values.resize(n);
  }
  p->params.resize(used);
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
    if (raw[i] != '=') {
      out->push_back(raw[i]);
      continue;
    }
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

// Undoes the property's ENCODING and CHARSET and checks that the value is UTF-8. inText: raw
// stands in the text read (it is not made of joined lines), and can be the value as it is.
bool DecodeValue(std::string_view raw, bool inText, long line, VcardProperty* p, VcardError* error) {
  bool quotedPrintable = false;
  const std::string* charset = nullptr;  // the first CHARSET's first value
  for (const VcardParam& param : p->params) {
    if (charset == nullptr && param.name == std::string_view("CHARSET") && !param.values.empty()) {
      charset = &param.values[0];
      continue;
    }
    if (param.name != std::string_view("ENCODING")) continue;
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
  if (p->binary) return true;
  if (quotedPrintable) {
    if (!DecodeQuotedPrintable(raw, line, &p->OwnValue(), error)) return false;
  } else if (inText) {
    p->SetValueInText(raw);
  } else {
    p->OwnValue().assign(raw);
  }
  if (charset != nullptr && !IsUtf8Charset(*charset)) {
    std::string why, converted;
    if (!CharsetToUtf8(p->value(), *charset, &converted, &why)) {
      *error = {line, Where(line) + p->name + ": " + why};
      return false;
    }
    p->OwnValue() = std::move(converted);
  }
  const std::string_view value = p->value();
  for (size_t at = PlainAsciiPrefix(value); at < value.size();) {
    if (static_cast<unsigned char>(value[at] - 1) < 0x7F) {  // ASCII but NUL
      ++at;
      continue;
    }
    platform::Utf8Char c = platform::DecodeUtf8(value.substr(at));
    if (c.status != platform::Utf8Status::kCharacter) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(value[at]));
      *error = {line, Where(line) + p->name + ": byte " + hex +
                          " is not UTF-8 (a property in another character set must name it with CHARSET)"};
      return false;
    }
    if (c.code_point == 0) {
      *error = {line, Where(line) + p->name + ": the value holds a NUL character"};
      return false;
    }
    at += c.length;
  }
  return true;
}

// Whether the head names quoted-printable, and base64, as its encoding.
void HeadEncodings(const VcardProperty& p, bool* quotedPrintable, bool* base64) {
  *quotedPrintable = *base64 = false;
  for (const VcardParam& param : p.params) {
    if (param.name != std::string_view("ENCODING")) continue;
    for (const std::string& e : param.values) {
      *quotedPrintable = *quotedPrintable || EqualNoCase(e, "QUOTED-PRINTABLE") || EqualNoCase(e, "Q");
      *base64 = *base64 || EqualNoCase(e, "BASE64") || EqualNoCase(e, "B");
    }
  }
}

// Reads one property, starting with the physical line just taken, through its continuation
// lines; *line is where it starts.
class PropertyReader {
 public:
  PropertyReader(Lines& lines, VcardError* error) : lines_(lines), error_(error) {}

  // A physical line is checked before anything else looks at it. mayHoldNul: whether the
  // text holds a NUL at all (most do not, and their lines need no look for one).
  void SetMayHoldNul(bool mayHoldNul) { mayHoldNul_ = mayHoldNul; }
  bool CheckLine(std::string_view line, long number) {
    if (line.size() > kMaxVcardLineBytes) {
      *error_ = {number, Where(number) + std::to_string(line.size()) + " bytes long; vCard lines are folded at 75 "
                         "characters, and a line longer than " + std::to_string(kMaxVcardLineBytes) +
                         " bytes is not taken"};
      return false;
    }
    if (mayHoldNul_ && std::memchr(line.data(), '\0', line.size()) != nullptr) {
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
    p->begin = lines_.start();
    p->binary = false;
    p->SetValueInText({});
    // The property's text: the line itself, until a continuation line joins it in logical_.
    std::string_view logical = first;
    bool joined = false;
    const auto join = [&](std::string_view more, bool dropLast) {
      if (!joined) logical_.assign(logical);
      joined = true;
      if (dropLast) logical_.pop_back();
      logical_.append(more);
      logical = logical_;
    };
    size_t headEnd = HeadEnd(logical);
    bool headParsed = false;
    bool qp = false, base64 = false;  // the head's encoding, once it is parsed
    const auto parseHead = [&]() {
      headParsed = true;
      // A head like the one read into p before gives what it gave then (an empty one is
      // never read, and so always refused).
      const std::string_view head = logical.substr(0, headEnd);
      if (p->head.empty() || head != std::string_view(p->head)) {
        p->head.clear();  // until it is parsed
        if (!ParseHead(head, start, p, error_, &scratch_)) return false;
        p->head.assign(head);
      }
      HeadEncodings(*p, &qp, &base64);
      return true;
    };
    while (true) {
      if (headEnd != std::string::npos && !headParsed && !parseHead()) return false;
      std::optional<std::string_view> next = lines_.Peek();
      if (!next) break;
      if (qp && !logical.empty() && logical.back() == '=') {
        if (EqualNoCase(Trimmed(*next), "END:VCARD")) {
          *error_ = {lines_.number(), Where(lines_.number()) + "the quoted-printable value of " + p->name +
                                          " ends in a soft line break (\"=\"), but the card ends on the next line"};
          return false;
        }
        if (!Continue(*next)) return false;
        join(*next, true);
      } else if (!next->empty() && (next->front() == ' ' || next->front() == '\t')) {
        if (!Continue(*next)) return false;
        join(next->substr(1), false);
      } else if (base64 && IsBase64Line(*next)) {
        if (!Continue(*next)) return false;
        join(*next, false);
      } else {
        break;
      }
      if (headEnd == std::string::npos) headEnd = HeadEnd(logical);
    }
    if (headEnd == std::string::npos) {
      *error_ = {start, Where(start) + Shown(logical) + " is not a vCard property: it has no colon between its "
                        "name and its value"};
      return false;
    }
    if (!headParsed && !parseHead()) return false;
    p->end = lines_.end();
    return DecodeValue(logical.substr(headEnd + 1), !joined, start, p, error_);
  }

 private:
  bool Continue(std::string_view next) {
    lines_.Take();
    return CheckLine(next, lines_.number());
  }

  Lines& lines_;
  VcardError* error_;
  bool mayHoldNul_ = true;
  std::string logical_;
  HeadScratch scratch_;
};

}  // namespace

bool VcardProperty::Has(std::string_view param, std::string_view value) const {
  for (const VcardParam& p : params) {
    if (std::string_view(p.name) != param) continue;
    for (const std::string& v : p.values) {
      if (param != "TYPE") {
        if (EqualNoCase(v, value)) return true;
        continue;
      }
      if (AnyOutsideQuotes(v, ',', [&](std::string_view piece) { return EqualNoCase(Trimmed(piece), value); }))
        return true;
    }
  }
  return false;
}

const std::string* VcardProperty::First(std::string_view param) const {
  for (const VcardParam& p : params)
    if (std::string_view(p.name) == param && !p.values.empty()) return &p.values[0];
  return nullptr;
}

bool LooksLikeVcard(std::string_view text) {
  Lines lines(text);
  for (std::optional<std::string_view> line; (line = lines.Peek());) {
    lines.Take();
    if (IsBlank(*line)) continue;
    return EqualNoCase(Trimmed(*line), "BEGIN:VCARD");
  }
  return false;
}

bool ReadVcards(std::string_view text, const std::function<void(const Vcard&)>& onCard, VcardError* error) {
  return ReadVcards(text, onCard, error, {});
}

bool ReadVcards(std::string_view text, const std::function<void(const Vcard&)>& onCard, VcardError* error,
                const std::function<void(const VcardError&, long)>& onBad) {
  Lines lines(text);
  PropertyReader reader(lines, error);
  reader.SetMayHoldNul(std::memchr(text.data(), '\0', text.size()) != nullptr);
  Vcard card;
  bool inCard = false;
  bool versionSeen = false;
  // Each property is read into the one at its place in the card before, which in a file of
  // cards alike has the same name and parameters, so that their strings and vectors are
  // reused rather than made anew for each property of the file. A card shorter than the one
  // before leaves the rest in spare, for a longer one; BEGIN, END and VERSION are read into
  // the place after the card's last property, or into extra; a line that begins "VERSION:"
  // or "END:" is read into a property of its own, so that each place keeps its head.
  std::vector<VcardProperty> spare;
  VcardProperty extra, version, end;
  size_t used = 0;  // properties of the card so far
  const auto slot = [&]() -> VcardProperty& { return used < card.properties.size() ? card.properties[used] : extra; };
  // After a broken card (with onBad) the lines up to the next END:VCARD or BEGIN:VCARD go by.
  bool skipping = false;
  const auto bad = [&](long cardLine) {
    if (!onBad) return false;
    onBad(*error, cardLine);
    inCard = false;
    skipping = true;
    return true;
  };
  const auto begin = [&](long number) {
    inCard = true;
    versionSeen = false;
    card.line = number;
    card.begin = lines.start();
    card.version = 30;
    used = 0;
  };
  for (std::optional<std::string_view> line; (line = lines.Peek());) {
    lines.Take();
    const long number = lines.number();
    if (skipping) {
      const std::string_view t = Trimmed(*line);
      if (EqualNoCase(t, "END:VCARD")) skipping = false;
      if (!EqualNoCase(t, "BEGIN:VCARD")) continue;
      skipping = false;
    }
    if (!reader.CheckLine(*line, number)) {
      if (bad(inCard ? card.line : number)) continue;
      return false;
    }
    if (IsBlank(*line)) continue;
    if (!inCard) {
      if (!EqualNoCase(Trimmed(*line), "BEGIN:VCARD")) {
        *error = {number, Where(number) + Shown(*line) + " stands outside a card (a vCard file holds cards from "
                          "BEGIN:VCARD to END:VCARD)"};
        if (bad(number)) continue;
        return false;
      }
      begin(number);
      continue;
    }
    const char initial = AsciiUpper((*line)[0]);  // a line that is not blank
    VcardProperty& p = initial == 'V' && StartsNoCase(*line, "VERSION:") ? version
                       : initial == 'E' && StartsNoCase(*line, "END:")   ? end
                                                                         : slot();
    if (!reader.Read(*line, &p)) {
      if (bad(card.line)) continue;
      return false;
    }
    if (p.name == "BEGIN"sv) {
      *error = {number, Where(number) + "BEGIN:" + std::string(p.value()) + " inside the card that begins on line " +
                        std::to_string(card.line) + " (its END:VCARD is missing)"};
      if (!bad(card.line)) return false;
      // The card without its end is passed over; a new one begins here.
      if (EqualNoCase(Trimmed(p.value()), "VCARD")) {
        skipping = false;
        begin(number);
      }
      continue;
    }
    if (p.name == "END"sv) {
      if (!EqualNoCase(Trimmed(p.value()), "VCARD")) {
        *error = {number, Where(number) + "END:" + std::string(p.value()) + " inside the card that begins on line " +
                          std::to_string(card.line)};
        if (bad(card.line)) continue;
        return false;
      }
      while (card.properties.size() > used) {
        spare.push_back(std::move(card.properties.back()));
        card.properties.pop_back();
      }
      card.endLine = p.begin;
      card.end = p.end;
      onCard(card);
      inCard = false;
      continue;
    }
    if (p.name == "VERSION"sv && !versionSeen) {
      versionSeen = true;
      const std::string_view v = Trimmed(p.value());
      if (v == "2.1") card.version = 21;
      else if (v == "3.0") card.version = 30;
      else if (v == "4.0") card.version = 40;
      else {
        *error = {number, Where(number) + "vCard version \"" + std::string(v) + "\" is not known (2.1, 3.0 and 4.0 are)"};
        if (bad(card.line)) continue;
        return false;
      }
      continue;
    }
    if (&p == &version) {  // a VERSION after the first: kept with the others
      if (used < card.properties.size()) card.properties[used] = std::move(version);
      else card.properties.push_back(std::move(version));
    } else if (&p == &extra) {
      card.properties.push_back(std::move(extra));
      if (!spare.empty()) {
        extra = std::move(spare.back());
        spare.pop_back();
      }
    }
    ++used;
  }
  if (inCard) {
    *error = {card.line, Where(card.line) + "the card that begins here has no END:VCARD"};
    return bad(card.line);
  }
  return true;
}

void VcardComponents(std::string_view value, int version, std::string_view joiner, std::vector<std::string>* out) {
  size_t n = 0;
  ForEachUnescaped(value, ';', [&](std::string_view component) {
    if (n == out->size()) out->emplace_back();
    std::string& joined = (*out)[n++];
    joined.clear();
    if (version == 21) {
      AppendText(component, version, &joined);
      return;
    }
    ForEachUnescaped(component, ',', [&](std::string_view item) {
      const size_t before = joined.size();
      if (before > 0) joined.append(joiner);
      const size_t start = joined.size();
      AppendText(item, version, &joined);
      if (joined.size() == start) joined.resize(before);  // an empty item adds nothing
    });
  });
  out->resize(n);
}

std::vector<std::string_view> VcardRawComponents(std::string_view value) {
  std::vector<std::string_view> out;
  ForEachUnescaped(value, ';', [&](std::string_view component) { out.push_back(component); });
  return out;
}

std::vector<std::string> VcardComponents(std::string_view value, int version, std::string_view joiner) {
  std::vector<std::string> out;
  VcardComponents(value, version, joiner, &out);
  return out;
}

std::string VcardText(std::string_view value, int version) {
  std::string out;
  VcardText(value, version, &out);
  return out;
}

void VcardText(std::string_view value, int version, std::string* out) {
  out->clear();
  out->reserve(value.size());
  AppendText(value, version, out);
}

void VcardComponentViews(std::string_view value, int version, std::string_view joiner, std::vector<std::string>* scratch,
                         std::vector<std::string_view>* views) {
  views->clear();
  // Split at each ';' until a backslash or a comma shows that the value needs unescaping.
  static constexpr auto kStops = [] {
    std::array<uint8_t, 256> stops{};
    stops[';'] = 1;
    stops['\\'] = stops[','] = 2;
    return stops;
  }();
  size_t start = 0, i = 0;
  for (; i < value.size(); ++i) {
    const uint8_t stop = kStops[static_cast<unsigned char>(value[i])];
    if (stop == 0) continue;
    if (stop == 2) break;
    views->push_back(value.substr(start, i - start));
    start = i + 1;
  }
  if (i == value.size()) {
    views->push_back(value.substr(start));
    return;
  }
  views->clear();
  VcardComponents(value, version, joiner, scratch);
  for (const std::string& component : *scratch) views->push_back(component);
}

}  // namespace zantp::tool
