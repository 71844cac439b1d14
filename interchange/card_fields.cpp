// A card is changed by edits: each replaces the bytes of one property's physical lines (as the
// vCard reader found them) with the property written anew, or nothing, or inserts new lines
// at the start of END:VCARD. The bytes between the edits are copied as they are.
#include "interchange/card_fields.h"

#include <algorithm>
#include <optional>

#include "interchange/ascii_text.h"
#include "interchange/book_format.h"
#include "interchange/book_text.h"
#include "interchange/contact.h"
#include "interchange/field_fit.h"
#include "interchange/vcard_import.h"
#include "interchange/vcard_reader.h"

namespace zantp::tool {
namespace {

using namespace std::string_view_literals;

constexpr size_t kNoProperty = static_cast<size_t>(-1);
constexpr size_t kFoldOctets = 75;  // the longest line, its line break not counted

// One card file read, with the properties behind its fields.
struct ReadCard {
  Vcard card;
  Contact contact;
  ContactFields chosen;
  // Indexes into card.properties, or kNoProperty.
  size_t name = kNoProperty, full = kNoProperty, address = kNoProperty, phone = kNoProperty, note = kNoProperty,
         uid = kNoProperty;
  std::string lineEnd;  // as the file's lines end
};

// The line break the file's lines end with: CR LF, LF, or CR in a text without any LF (where
// the reader too takes CR as the end of a line).
std::string LineEndOf(std::string_view bytes) {
  const size_t lf = bytes.find('\n');
  if (lf == std::string_view::npos) return bytes.find('\r') == std::string_view::npos ? "\r\n" : "\r";
  return lf > 0 && bytes[lf - 1] == '\r' ? "\r\n" : "\n";
}

bool Read(std::string_view bytes, ReadCard* read, std::string* error) {
  size_t cards = 0;
  VcardError e;
  const bool ok = ReadVcards(bytes, [&](const Vcard& card) {
    if (cards++ == 0) read->card = card;
  }, &e);
  if (!ok) {
    *error = e.message;
    return false;
  }
  if (cards != 1) {
    *error = cards == 0 ? "holds no card" : "holds " + std::to_string(cards) + " cards";
    return false;
  }
  std::vector<std::string> unused;
  CardToContact(read->card, &read->contact, &unused);
  ChooseFields(read->contact, &read->chosen);
  const ContactAddress* address = read->chosen.address;
  const ContactPhone* phone = read->chosen.phone;
  // The contact's values name the line of the property they came from, and each property
  // has a line of its own. The first of a name is the one the contact took.
  for (size_t i = 0; i < read->card.properties.size(); ++i) {
    const VcardProperty& p = read->card.properties[i];
    if (p.binary) continue;
    const auto first = [&](std::string_view name, size_t* at) {
      if (*at == kNoProperty && p.name == name) *at = i;
    };
    first("N"sv, &read->name);
    first("FN"sv, &read->full);
    first("NOTE"sv, &read->note);
    first("UID"sv, &read->uid);
    if (address != nullptr && p.name == "ADR"sv && p.line == address->street.line) read->address = i;
    if (phone != nullptr && p.name == "TEL"sv && p.line == phone->number.line) read->phone = i;
  }
  read->lineEnd = LineEndOf(bytes);
  return true;
}

bool Fields(const ReadCard& read, CardFields* fields, std::string* error) {
  ImportReport report;
  FieldFitter fitter(true, &report);
  store::DataRecord record;
  bool ok = SetChosenFields(read.chosen, fitter, &record);
  if (read.note != kNoProperty) {
    const VcardProperty& p = read.card.properties[read.note];
    const std::string note = VcardText(p.value(), read.card.version);
    if (!note.empty()) ok = fitter.SetField(&record, 8, note, Where{p.line, 8, p.name}) && ok;
  }
  if (!ok) {
    *error = report.refusals.empty() ? "a value cannot be stored" : report.refusals.front();
    return false;
  }
  for (int n = 1; n <= store::kFieldCount; ++n) fields->texts[static_cast<size_t>(n - 1)] = FieldView(record, n);
  fields->uid = read.uid == kNoProperty ? std::string()
                                        : VcardText(read.card.properties[read.uid].value(), read.card.version);
  fields->changes = std::move(report.changes);
  return true;
}

// ---- Writing a property

bool IsAscii(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

bool HasLineBreakByte(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// Text as the card's version escapes it. 2.1 knows only "\;"; a line break stays itself there,
// for quoted-printable to write.
std::string Escaped(std::string_view text, int version) {
  bool altered = false;
  if (version != 21) return VcardEscaped(text, &altered);
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ';') {
      out += "\\;";
    } else if (c == '\r' || c == '\n') {
      out += "\r\n";
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\t') {
      out += ' ';
    } else if (!IsControlByte(static_cast<unsigned char>(c))) {
      out += c;
    }
  }
  return out;
}

// The pieces of a head between the semicolons outside double quotes.
std::vector<std::string_view> HeadPieces(std::string_view head) {
  std::vector<std::string_view> pieces;
  bool quoted = false;
  size_t start = 0;
  for (size_t i = 0; i < head.size(); ++i) {
    if (head[i] == '"') {
      quoted = !quoted;
    } else if (head[i] == ';' && !quoted) {
      pieces.push_back(head.substr(start, i - start));
      start = i + 1;
    }
  }
  pieces.push_back(head.substr(start));
  return pieces;
}

// A head as written without its CHARSET and its quoted-printable ENCODING (2.1's bare
// "QUOTED-PRINTABLE" too): the value written under it is UTF-8, not encoded.
std::string HeadWithoutEncoding(std::string_view head) {
  const std::vector<std::string_view> pieces = HeadPieces(head);
  std::string out(pieces[0]);
  for (size_t i = 1; i < pieces.size(); ++i) {
    const std::string_view param = Trimmed(pieces[i]);
    const size_t eq = param.find('=');
    const std::string_view name = Trimmed(param.substr(0, eq));
    const std::string_view value = eq == std::string_view::npos ? param : Trimmed(param.substr(eq + 1));
    const bool quotedPrintable = EqualNoCase(value, "QUOTED-PRINTABLE") || EqualNoCase(value, "\"QUOTED-PRINTABLE\"") ||
                                 (eq != std::string_view::npos && (EqualNoCase(value, "Q") || EqualNoCase(value, "\"Q\"")));
    if (eq == std::string_view::npos ? quotedPrintable
                                     : EqualNoCase(name, "CHARSET") || (EqualNoCase(name, "ENCODING") && quotedPrintable))
      continue;
    out += ';';
    out += pieces[i];
  }
  return out;
}

// The logical line folded at kFoldOctets octets, never inside a UTF-8 sequence, each physical
// line ended with lineEnd.
std::string Folded(std::string_view line, std::string_view lineEnd) {
  std::string out;
  size_t limit = kFoldOctets;
  while (line.size() > limit) {
    size_t cut = limit;
    while (cut > 1 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    out.append(line.substr(0, cut));
    out.append(lineEnd);
    out += ' ';
    line.remove_prefix(cut);
    limit = kFoldOctets - 1;  // the blank that begins a continuation line counts
  }
  out.append(line);
  out.append(lineEnd);
  return out;
}

// head and ":" and the value in quoted-printable, in lines of at most kFoldOctets octets that
// end in a soft line break ("=") but the last.
std::string QuotedPrintableLines(std::string_view headAndColon, std::string_view value, std::string_view lineEnd) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out(headAndColon);
  size_t lineStart = 0;
  for (char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    char piece[3];
    size_t length = 1;
    if (c > 0x20 && c < 0x7F && c != '=') {
      piece[0] = ch;
    } else if (c == ' ') {
      piece[0] = ch;
    } else {
      piece[0] = '=';
      piece[1] = kHex[c >> 4];
      piece[2] = kHex[c & 15];
      length = 3;
    }
    if (out.size() - lineStart + length + 1 > kFoldOctets) {  // room for the "=" of a soft break
      out += '=';
      out.append(lineEnd);
      lineStart = out.size();
    }
    out.append(piece, length);
  }
  out.append(lineEnd);
  return out;
}

// The lines of a property: head (as written, without CHARSET and a quoted-printable ENCODING)
// and value (escaped as the card's version escapes).
std::string PropertyLines(std::string head, std::string value, int version, std::string_view lineEnd) {
  if (version == 21) {
    if (!IsAscii(value)) head += ";CHARSET=UTF-8";
    // A line break in a value (a part kept from a quoted-printable value) has no escape in 2.1.
    if (HasLineBreakByte(value))
      return QuotedPrintableLines(head + ";ENCODING=QUOTED-PRINTABLE:", value, lineEnd);
  } else if (HasLineBreakByte(value)) {
    // A part kept from a value that was quoted-printable, or that held a CR in its line, may
    // hold a line break as itself: written as "\n", and a backslash before it (which the
    // reader kept with it) as "\\".
    std::string escaped;
    for (size_t i = 0; i < value.size(); ++i) {
      const bool escape = value[i] == '\\' && i + 1 < value.size();
      const size_t at = escape ? i + 1 : i;
      if (value[at] != '\r' && value[at] != '\n') {
        escaped.append(value, i, at - i + 1);
        i = at;
        continue;
      }
      escaped += escape ? "\\\\\\n" : "\\n";
      i = at;
      if (value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n') ++i;
    }
    value = std::move(escaped);
  }
  return Folded(head + ":" + value, lineEnd);
}

// Whether text ends in a backslash that escapes nothing (kept by the reader as itself).
bool EndsInLoneBackslash(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) i += text[i] == '\\' ? 2 : 1;
  return i > text.size();
}

std::vector<std::string> RawComponents(std::string_view value, size_t atLeast) {
  std::vector<std::string> out;
  for (std::string_view c : VcardRawComponents(value)) out.emplace_back(c);
  if (out.size() < atLeast) out.resize(atLeast);
  return out;
}

std::string JoinedNames(std::string_view first, std::string_view last) {
  if (first.empty()) return std::string(last);
  if (last.empty()) return std::string(first);
  return std::string(first) + " " + std::string(last);
}

// The edits that write fields into one card.
class CardEditor {
 public:
  CardEditor(std::string_view bytes, const ReadCard& read) : bytes_(bytes), read_(read), version_(read.card.version) {}

  // Writes the fields marked in changed from texts (UTF-8).
  void WriteFields(const std::array<bool, store::kFieldCount>& changed,
                   const std::array<std::string, store::kFieldCount>& texts) {
    if (changed[0] || changed[1]) WriteName(changed, texts);
    if (changed[2] || changed[3] || changed[4] || changed[5]) WriteAddress(changed, texts);
    if (changed[6]) WritePhone(texts[6]);
    if (changed[7]) WriteText(read_.note, "NOTE", texts[7], 8);
  }

  void WriteUid(std::string_view uid) { WriteText(read_.uid, "UID", uid, 0); }

  // The card with the edits made; false (with *error) when a text cannot be written.
  bool Result(std::string* out, std::string* error) {
    if (!problem_.empty()) {
      *error = problem_;
      return false;
    }
    std::stable_sort(edits_.begin(), edits_.end(), [](const Edit& a, const Edit& b) { return a.begin < b.begin; });
    out->clear();
    size_t at = 0;
    for (const Edit& e : edits_) {
      out->append(bytes_.substr(at, e.begin - at));
      out->append(e.text);
      at = e.end;
    }
    out->append(bytes_.substr(at));
    return true;
  }

 private:
  struct Edit {
    size_t begin, end;  // the bytes replaced
    std::string text;
  };

  const VcardProperty& Property(size_t i) const { return read_.card.properties[i]; }

  // Components joined with ';'. A part that ends in a backslash escaping nothing (the last of
  // the value read) would escape the ';' after it: 3.0 and 4.0 write that backslash as "\\",
  // 2.1 cannot write it.
  std::string Structured(std::vector<std::string> components, std::string_view name) {
    for (size_t i = 0; i + 1 < components.size(); ++i) {
      if (!EndsInLoneBackslash(components[i])) continue;
      if (version_ != 21) components[i] += '\\';
      else Refuse("a part of " + std::string(name), components[i]);
    }
    std::string out;
    for (size_t i = 0; i < components.size(); ++i) out += (i > 0 ? ";" : "") + components[i];
    return out;
  }
  void Refuse(const std::string& what, std::string_view text) {
    if (problem_.empty())
      problem_ = what + " " + Quoted(text) +
                 " cannot be written into this vCard 2.1 card, which has no way to write a backslash before a semicolon";
  }

  // The text of field n (0: the UID) escaped as a text value, and as a part of a structured
  // value (N, ADR). 2.1 has no escape for a backslash: one before a semicolon (or at the end
  // of a part, before the ';' that ends it) would be read as an escape, and is refused.
  std::string Text(std::string_view text, int n) { return Checked21(text, n, false); }
  std::string Component(std::string_view text, int n) { return Checked21(text, n, true); }
  std::string Checked21(std::string_view text, int n, bool component) {
    if (version_ == 21 &&
        (text.find("\\;") != std::string_view::npos || (component && !text.empty() && text.back() == '\\')))
      Refuse(n == 0 ? std::string("the UID") : "the " + FieldName(n), text);
    return Escaped(text, version_);
  }

  // Property i written anew with value (escaped), or taken out when value is nullopt.
  void Replace(size_t i, std::optional<std::string> value) {
    const VcardProperty& p = Property(i);
    edits_.push_back({p.begin, p.end,
                      value ? PropertyLines(HeadWithoutEncoding(p.head), std::move(*value), version_, read_.lineEnd)
                            : std::string()});
  }
  void Add(std::string_view name, std::string value) {
    const size_t end = read_.card.endLine;
    edits_.push_back({end, end, PropertyLines(std::string(name), std::move(value), version_, read_.lineEnd)});
  }

  // A text property: value (UTF-8) into property i, or into a new one; an empty value takes
  // property i out.
  void WriteText(size_t i, std::string_view name, std::string_view text, int field) {
    if (i != kNoProperty) Replace(i, text.empty() ? std::nullopt : std::optional(Text(text, field)));
    else if (!text.empty()) Add(name, Text(text, field));
  }

  void WriteName(const std::array<bool, store::kFieldCount>& changed,
                 const std::array<std::string, store::kFieldCount>& texts) {
    const ContactFields& chosen = read_.chosen;
    // What the fields now say, in full: a field not changed keeps the value it was read
    // from (which the field may hold cut).
    const std::string first = changed[0] ? texts[0] : chosen.first->text;
    const std::string last = changed[1] ? texts[1] : chosen.last->text;
    // When the names came from N, a name not changed keeps N's part as written; else both
    // parts are written, as N then did not hold them.
    const bool fromName = chosen.first == &read_.contact.given && chosen.last == &read_.contact.family;
    if (read_.name != kNoProperty) {
      std::vector<std::string> parts = RawComponents(Property(read_.name).value(), 5);
      if (changed[1] || !fromName) parts[0] = Component(last, 2);
      if (changed[0] || !fromName) parts[1] = Component(first, 1);
      Replace(read_.name, Structured(std::move(parts), "N"));
    } else {
      Add("N", Component(last, 2) + ";" + Component(first, 1) + ";;;");
    }
    const std::string full = Text(JoinedNames(first, last), changed[0] ? 1 : 2);
    if (read_.full != kNoProperty) Replace(read_.full, full);
    else Add("FN", full);
  }

  void WriteAddress(const std::array<bool, store::kFieldCount>& changed,
                    const std::array<std::string, store::kFieldCount>& texts) {
    if (read_.address == kNoProperty) {
      if (texts[2].empty() && texts[3].empty() && texts[4].empty() && texts[5].empty()) return;
      Add("ADR", ";;" + Component(texts[2], 3) + ";" + Component(texts[3], 4) + ";" + Component(texts[4], 5) + ";" +
                     Component(texts[5], 6) + ";");
      return;
    }
    const VcardProperty& p = Property(read_.address);
    // Post box, extended address, street, locality, region, postal code, country.
    std::vector<std::string> parts = RawComponents(p.value(), 7);
    if (changed[2]) WriteStreet(p, texts[2], &parts);
    for (int n = 4; n <= 6; ++n)
      if (changed[static_cast<size_t>(n - 1)]) parts[static_cast<size_t>(n - 1)] = Component(texts[static_cast<size_t>(n - 1)], n);
    const bool empty = std::all_of(parts.begin(), parts.end(), [](const std::string& s) { return s.empty(); });
    Replace(read_.address, empty ? std::nullopt : std::optional(Structured(std::move(parts), "ADR")));
  }

  // The address field is read as the street followed by the extended address and the post
  // box (", " apart): while the text still ends in those two, they stay and the rest is the
  // street; a text that no longer does is the whole address, and they go.
  void WriteStreet(const VcardProperty& p, const std::string& text, std::vector<std::string>* parts) {
    std::vector<std::string> read = VcardComponents(p.value(), version_, ",");
    read.resize(std::max<size_t>(read.size(), 2));
    std::string tail;
    for (const std::string& piece : {read[1], read[0]})
      if (!piece.empty()) tail += (tail.empty() ? "" : ", ") + piece;
    if (tail.empty()) {
      (*parts)[2] = Component(text, 3);
    } else if (text == tail) {
      (*parts)[2].clear();
    } else if (text.size() > tail.size() + 2 && text.compare(text.size() - tail.size() - 2, std::string::npos, ", " + tail) == 0) {
      (*parts)[2] = Component(std::string_view(text).substr(0, text.size() - tail.size() - 2), 3);
    } else {
      (*parts)[2] = Component(text, 3);
      (*parts)[1].clear();
      (*parts)[0].clear();
    }
  }

  void WritePhone(const std::string& text) {
    if (read_.phone == kNoProperty) {
      if (!text.empty()) Add("TEL", Text(text, 7));
      return;
    }
    if (text.empty()) {
      Replace(read_.phone, std::nullopt);
      return;
    }
    // A number read from a tel: URI is written back as one.
    const VcardProperty& p = Property(read_.phone);
    const bool uri = VcardText(p.value(), version_).size() == read_.chosen.phone->number.text.size() + 4;
    Replace(read_.phone, (uri ? std::string(p.value().substr(0, 4)) : std::string()) + Text(text, 7));
  }

  std::string_view bytes_;
  const ReadCard& read_;
  int version_;
  std::vector<Edit> edits_;
  std::string problem_;  // the first text that cannot be written
};

// Checks that a card written reads back as one card, so that no card that would stop the
// next sync is ever handed out.
bool Checked(CardEditor& editor, std::string* out, std::string* error, CardFields* written) {
  std::string bytes;
  if (!editor.Result(&bytes, error)) return false;
  CardFields fields;
  std::string why;
  if (!ReadCardFields(bytes, written != nullptr ? written : &fields, &why)) {
    *error = "the card written back would not read again (" + why + ")";
    return false;
  }
  *out = std::move(bytes);
  return true;
}

}  // namespace

bool ReadCardFields(std::string_view bytes, CardFields* fields, std::string* error) {
  ReadCard read;
  return Read(bytes, &read, error) && Fields(read, fields, error);
}

bool UpdateCardFields(std::string_view bytes, const std::array<std::string, store::kFieldCount>& before,
                      const store::DataRecord& after, std::string* out, std::string* error) {
  return UpdateCardFields(bytes, before, after, out, error, nullptr);
}

bool UpdateCardFields(std::string_view bytes, const std::array<std::string, store::kFieldCount>& before,
                      const store::DataRecord& after, std::string* out, std::string* error, CardFields* written) {
  ReadCard read;
  if (!Read(bytes, &read, error)) return false;
  std::array<bool, store::kFieldCount> changed{};
  bool any = false;
  for (int n = 1; n <= store::kFieldCount; ++n) {
    const size_t i = static_cast<size_t>(n - 1);
    changed[i] = std::string_view(before[i]) != FieldView(after, n);
    any = any || changed[i];
  }
  if (!any) {
    if (written != nullptr && !Fields(read, written, error)) return false;
    out->assign(bytes);
    return true;
  }
  CardEditor editor(bytes, read);
  editor.WriteFields(changed, RecordTexts(after));
  return Checked(editor, out, error, written);
}

bool CopyCardAs(std::string_view bytes, std::string_view uid, const store::DataRecord& record, std::string* out,
                std::string* error) {
  return CopyCardAs(bytes, uid, record, out, error, nullptr);
}

bool CopyCardAs(std::string_view bytes, std::string_view uid, const store::DataRecord& record, std::string* out,
                std::string* error, CardFields* written) {
  ReadCard read;
  if (!Read(bytes, &read, error)) return false;
  CardEditor editor(bytes, read);
  editor.WriteUid(uid);
  std::array<bool, store::kFieldCount> all;
  all.fill(true);
  editor.WriteFields(all, RecordTexts(record));
  return Checked(editor, out, error, written);
}

}  // namespace zantp::tool
