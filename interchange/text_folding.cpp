// The transliterators are built once, on first use: building them reads ICU's rule data,
// which takes tens of milliseconds, and most runs need neither.
#include "interchange/text_folding.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>

#include "interchange/book_text.h"

namespace zantp::tool {
namespace {

// Gives null when ICU cannot build the transliterator; the callers test for that and go on without
// it.
std::unique_ptr<icu::Transliterator> Make(const char* id) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError where;
  std::unique_ptr<icu::Transliterator> t(
      icu::Transliterator::createInstance(icu::UnicodeString(id), UTRANS_FORWARD, where, status));
  if (U_FAILURE(status)) t.reset();
  return t;
}

// NFD comes first because it splits an accented letter into the letter and its mark, which can
// then be removed.
icu::Transliterator* Folder() {
  static const std::unique_ptr<icu::Transliterator> t = Make("NFD; [:Nonspacing Mark:] Remove; NFC; Latin-ASCII");
  return t.get();
}

icu::Transliterator* Latiniser() {
  static const std::unique_ptr<icu::Transliterator> t = Make("Any-Latin; Latin-ASCII");
  return t.get();
}

std::string ToUtf8(const icu::UnicodeString& u) {
  std::string out;
  u.toUTF8String(out);
  return out;
}

}  // namespace

std::string FoldText(std::string_view utf8) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  if (icu::Transliterator* t = Folder()) t->transliterate(u);
  // Case is folded last, so that capitals which Latin-ASCII produces are folded too. It also
  // happens when there is no transliterator; accents then remain.
  u.foldCase();
  return ToUtf8(u);
}

std::string TransliterateToLatin(std::string_view utf8) {
  icu::Transliterator* t = Latiniser();
  if (t == nullptr) return std::string(utf8);
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  t->transliterate(u);
  return ToUtf8(u);
}

const std::array<std::string, 256>& FoldedCp437() {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> t;
    // Starts at 1, so the entry for byte 0, which ends a field, stays empty. An entry may be
    // longer than one character: the sharp s gives "ss".
    for (int b = 1; b < 256; ++b) t[static_cast<size_t>(b)] = FoldText(Cp437ToUtf8(std::string(1, static_cast<char>(b))));
    return t;
  }();
  return table;
}

}  // namespace zantp::tool
