#include "interchange/charsets.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <memory>

#include "interchange/ascii_text.h"

namespace zantp::tool {
namespace {

struct CloseConverter {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

}  // namespace

bool IsUtf8Charset(std::string_view charset) {
  const std::string name = AsciiUpper(charset);
  return name == "UTF-8" || name == "UTF8" || name == "US-ASCII" || name == "ASCII" || name == "ANSI_X3.4-1968";
}

bool CharsetToUtf8(std::string_view bytes, std::string_view charset, std::string* utf8, std::string* why) {
  utf8->clear();
  if (IsUtf8Charset(charset)) {
    utf8->assign(bytes);
    return true;
  }
  const std::string name(charset);
  UErrorCode status = U_ZERO_ERROR;
  // A name with a NUL in it would be read only up to there; such a name is no name.
  std::unique_ptr<UConverter, CloseConverter> converter(
      name.find('\0') == std::string::npos ? ucnv_open(name.c_str(), &status) : nullptr);
  // An ambiguous alias (windows-1252, Shift_JIS) is a warning, not a failure: ICU opens the
  // set that the name most often means.
  if (!converter || U_FAILURE(status)) {
    *why = "the character set \"" + name + "\" is not known";
    return false;
  }
  // Stop at the first byte that is not text in the set, instead of substituting.
  status = U_ZERO_ERROR;
  ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  icu::UnicodeString text;
  const char* source = bytes.data();
  const char* const end = bytes.data() + bytes.size();
  UChar buffer[1024];
  while (true) {
    UChar* target = buffer;
    status = U_ZERO_ERROR;
    ucnv_toUnicode(converter.get(), &target, buffer + 1024, &source, end, nullptr, true, &status);
    text.append(buffer, static_cast<int32_t>(target - buffer));
    if (status == U_BUFFER_OVERFLOW_ERROR) continue;
    if (U_FAILURE(status)) {
      char bad[8] = "?";
      char raw[32];
      int8_t length = sizeof raw;
      UErrorCode ignored = U_ZERO_ERROR;
      ucnv_getInvalidChars(converter.get(), raw, &length, &ignored);
      if (U_SUCCESS(ignored) && length > 0) std::snprintf(bad, sizeof bad, "0x%02X", static_cast<unsigned char>(raw[0]));
      *why = "byte " + std::string(bad) + " is not text in the character set " + name;
      return false;
    }
    break;
  }
  text.toUTF8String(*utf8);
  return true;
}

}  // namespace zantp::tool

