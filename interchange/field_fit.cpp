#include "interchange/field_fit.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <cstring>

#include "interchange/ascii_text.h"
#include "interchange/book_format.h"
#include "interchange/book_text.h"
#include "interchange/text_folding.h"
#include "platform/utf8.h"

namespace zantp::tool {
namespace {

bool Ascii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// The NFC form of valid UTF-8 text; the text itself when it is ASCII or ICU cannot take it.
std::string Composed(std::string_view utf8) {
  if (Ascii(utf8)) return std::string(utf8);
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return std::string(utf8);
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  if (nfc->isNormalized(u, status) || U_FAILURE(status)) return std::string(utf8);
  status = U_ZERO_ERROR;
  icu::UnicodeString n = nfc->normalize(u, status);
  if (U_FAILURE(status)) return std::string(utf8);
  std::string out;
  n.toUTF8String(out);
  return out;
}

// A character that shows nothing of its own: left out of a fitted text, not made a "?".
bool ShowsNothing(char32_t cp) {
  switch (u_charType(static_cast<UChar32>(cp))) {
    case U_FORMAT_CHAR:
    case U_CONTROL_CHAR:
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
      return true;
    default:
      return false;
  }
}

// A letter or a mark on one: what a word is made of.
bool IsWordChar(char32_t cp) {
  if (u_isalpha(static_cast<UChar32>(cp))) return true;
  switch (u_charType(static_cast<UChar32>(cp))) {
    case U_NON_SPACING_MARK:
    case U_COMBINING_SPACING_MARK:
    case U_ENCLOSING_MARK:
      return true;
    default:
      return false;
  }
}

// True for a letter of a script other than Latin (Greek, Cyrillic ...).
bool IsForeignLetter(char32_t cp) {
  UErrorCode status = U_ZERO_ERROR;
  const UScriptCode script = uscript_getScript(static_cast<UChar32>(cp), &status);
  return U_SUCCESS(status) && script != USCRIPT_LATIN && script != USCRIPT_COMMON && script != USCRIPT_INHERITED;
}

// The CP437 spelling of a run of characters that code page 437 lacks.
std::string NearestCp437(std::string_view run) {
  const std::string latin = TransliterateToLatin(run);
  std::string out;
  for (size_t at = 0; at < latin.size();) {
    platform::Utf8Char c = platform::DecodeUtf8(std::string_view(latin).substr(at));
    if (c.status != platform::Utf8Status::kCharacter) break;  // ICU writes only well-formed UTF-8
    uint8_t byte = 0;
    if (CodePointToCp437(c.code_point, &byte)) {
      out.push_back(static_cast<char>(byte));
    } else if (!ShowsNothing(c.code_point)) {
      out.push_back('?');
    }
    at += c.length;
  }
  return out;
}

}  // namespace

std::string JoinLines(std::string_view text, std::string_view sep) {
  std::string out;
  out.reserve(text.size() + 8);
  size_t at = 0;
  bool pending = false;  // a break seen since the last text
  while (at < text.size()) {
    const char c = text[at];
    if (c != '\r' && c != '\n') {
      if (pending) {
        // The blanks at the start of the next line go with the break.
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
        if (at < text.size() && text[at] != '\r' && text[at] != '\n') {
          pending = false;
          if (!out.empty()) out.append(out.back() == ',' && sep == ", " ? std::string_view(" ") : sep);
        }
        continue;
      }
      out.push_back(c);
      ++at;
      continue;
    }
    // The blanks at the end of the line before go with the break.
    while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
    pending = true;
    ++at;
  }
  return out;
}

std::string_view LineSeparator(int n) { return n == 3 ? ", " : " "; }

std::string FieldName(int n) {
  std::string name = kColumnTitles[static_cast<size_t>(n - 1)];
  name[0] = static_cast<char>(name[0] - 'A' + 'a');
  return name;
}

std::string Quoted(std::string_view utf8) {
  std::string out = "\"";
  size_t characters = 0;
  for (size_t at = 0; at < utf8.size(); ++at) {
    const auto c = static_cast<unsigned char>(utf8[at]);
    if ((c & 0xC0) != 0x80 && ++characters > 60) {
      out += "...";
      break;
    }
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

void ImportReport::Add(Kind kind, std::string line) {
  (kind == Kind::kRefusal ? refused : kind == Kind::kChange ? changed : omitted) += 1;
  if (emit) {
    emit(kind, line);
    return;
  }
  (kind == Kind::kRefusal ? refusals : kind == Kind::kChange ? changes : leftOut).push_back(std::move(line));
}

std::string Where::Text() const {
  return "line " + std::to_string(line) + ": " + FieldName(field) +
         (source.empty() ? std::string() : " (" + std::string(source) + ")");
}

bool FieldFitter::Refuse(const Where& where, const std::string& why) {
  report_->Add(ImportReport::Kind::kRefusal, where.Text() + ": " + why);
  return false;
}

bool FieldFitter::ToCp437(std::string_view utf8, const Where& where, std::string* text,
                          std::vector<std::string>* how) {
  std::string oneLine;
  if (HasLineBreak(utf8)) {
    oneLine = JoinLines(utf8, LineSeparator(where.field));
    utf8 = oneLine;
  }
  // ASCII without a NUL, as most values are, is itself.
  if (PlainAsciiPrefix(utf8) == utf8.size()) {
    text->assign(utf8);
    return true;
  }
  text->clear();
  text->reserve(utf8.size());
  // A well-formed text is composed first; a broken one is refused below at its first bad byte.
  std::string composed;
  bool wellFormed = true;
  for (size_t at = 0; at < utf8.size() && wellFormed;) {
    platform::Utf8Char c = platform::DecodeUtf8(utf8.substr(at));
    wellFormed = c.status == platform::Utf8Status::kCharacter;
    at += c.length;
  }
  if (wellFormed && !Ascii(utf8)) {
    composed = Composed(utf8);
    utf8 = composed;
  }
  // Where the word being read begins, in utf8 and in *text.
  size_t wordAt = 0, wordOut = 0;
  for (size_t at = 0; at < utf8.size();) {
    platform::Utf8Char c = platform::DecodeUtf8(utf8.substr(at));
    if (c.status != platform::Utf8Status::kCharacter) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", static_cast<uint8_t>(utf8[at]));
      return Refuse(where, "byte " + std::string(hex) +
                               " is not UTF-8 (is the file in another character set? convert it to UTF-8 first)");
    }
    if (c.code_point == 0) return Refuse(where, "holds a NUL character, which would cut the text short");
    uint8_t byte = 0;
    if (CodePointToCp437(c.code_point, &byte)) {
      text->push_back(static_cast<char>(byte));
      at += c.length;
      if (!IsWordChar(c.code_point)) {
        wordAt = at;
        wordOut = text->size();
      }
      continue;
    }
    if (!fit_) return Refuse(where, "the character " + CharacterName(c.code_point, utf8.substr(at, c.length)) +
                                        " is not in code page 437");
    // The run of characters that the code page lacks goes to the transliterator whole, so
    // that a word in another script is spelled as a word. A word of another script is
    // spelled whole, the letters that the code page has with the others ("Γιώργος" as
    // "Giorgos", not "Γiorgos"); a Latin word keeps its letters ("Dvořák" as "Dvorák").
    size_t start = at, end = at;
    if (IsWordChar(c.code_point)) {
      size_t wordEnd = at;
      bool foreign = false;
      for (size_t i = wordAt; i < utf8.size();) {
        platform::Utf8Char d = platform::DecodeUtf8(utf8.substr(i));
        if (d.status != platform::Utf8Status::kCharacter || d.code_point == 0 || !IsWordChar(d.code_point)) break;
        foreign = foreign || IsForeignLetter(d.code_point);
        i += d.length;
        wordEnd = i;
      }
      if (foreign) {
        start = wordAt;
        end = wordEnd;
        text->resize(wordOut);
      }
    }
    if (end == start) {
      while (end < utf8.size()) {
        platform::Utf8Char d = platform::DecodeUtf8(utf8.substr(end));
        if (d.status != platform::Utf8Status::kCharacter || d.code_point == 0 || CodePointToCp437(d.code_point, &byte))
          break;
        end += d.length;
      }
    }
    const std::string_view run = utf8.substr(start, end - start);
    const std::string nearest = NearestCp437(run);
    text->append(nearest);
    if (how != nullptr) {
      const std::string name = end - start == c.length ? CharacterName(c.code_point, run) : Quoted(run);
      how->push_back(name + (nearest.empty() ? " left out" : " as " + Quoted(Cp437ToUtf8(nearest))));
    }
    at = end;
    // What was spelled is not spelled again: a word goes on from here.
    wordAt = at;
    wordOut = text->size();
  }
  return true;
}

bool FieldFitter::Fit(int n, std::string* text, std::string_view original, const std::vector<std::string>& how,
                      const Where& where) {
  const size_t width = static_cast<size_t>(store::kFieldSlots[static_cast<size_t>(n - 1)].width);
  if (text->size() <= width) {  // as nearly every value is
    ReportChange(where, original, *text, how);
    return true;
  }
  if (!fit_) return Refuse(where, std::to_string(text->size()) + " characters; at most " + std::to_string(width) + " fit");
  std::vector<std::string> changes = how;
  text->resize(width);
  changes.push_back("cut to " + std::to_string(width) + " characters");
  ReportChange(where, original, *text, changes);
  return true;
}

void FieldFitter::ReportChange(const Where& where, std::string_view original, std::string_view stored,
                               const std::vector<std::string>& how) {
  if (how.empty()) return;
  std::string line = where.Text() + ": " + Quoted(original) + " stored as " + Quoted(Cp437ToUtf8(stored)) + " (";
  for (size_t i = 0; i < how.size(); ++i) line += (i > 0 ? "; " : "") + how[i];
  report_->Add(ImportReport::Kind::kChange, line + ")");
}

bool FieldFitter::SetField(store::DataRecord* record, int n, std::string_view utf8, const Where& where) {
  std::string text;
  std::vector<std::string> how;
  // The lines of a value are joined before anything is measured, and the change lines quote
  // the joined value, so that a value only joined is listed nowhere.
  std::string oneLine;
  if (HasLineBreak(utf8)) {
    oneLine = JoinLines(utf8, LineSeparator(n));
    utf8 = oneLine;
  }
  if (!ToCp437(utf8, where, &text, &how) || !Fit(n, &text, utf8, how, where)) return false;
  record->SetField(n, text.c_str());
  return true;
}

}  // namespace zantp::tool
