// Both directions go through glibc's iconv ("IBM437"), one conversion descriptor per call:
// the tool converts a few thousand short fields at most.
#include "app/tool/cp437.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace zantp::tool {
namespace {

// Length of the UTF-8 sequence that starts with byte c (1 for a stray byte).
size_t Utf8Length(unsigned char c) {
  if (c >= 0xF0) return 4;
  if (c >= 0xE0) return 3;
  if (c >= 0xC0) return 2;
  return 1;
}

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // Converts all of in; on failure returns false with *failedAt the offset of the first
  // byte that could not be converted.
  bool Run(std::string_view in, std::string* out, size_t* failedAt) {
    out->clear();
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    char buffer[1024];
    while (left > 0) {
      char* dst = buffer;
      size_t room = sizeof buffer;
      size_t r = iconv(cd_, &src, &left, &dst, &room);
      out->append(buffer, static_cast<size_t>(dst - buffer));
      if (r == static_cast<size_t>(-1) && errno != E2BIG) {
        *failedAt = static_cast<size_t>(src - in.data());
        return false;
      }
    }
    return true;
  }

 private:
  iconv_t cd_;
};

}  // namespace

bool Utf8ToCp437(std::string_view utf8, std::string* out, std::string* bad) {
  Converter c("IBM437", "UTF-8");
  size_t at = 0;
  if (c.ok() && c.Run(utf8, out, &at)) return true;
  if (!c.ok()) {
    *bad = "(no UTF-8 to IBM437 conversion on this system)";
    return false;
  }
  size_t n = std::min(Utf8Length(static_cast<unsigned char>(utf8[at])), utf8.size() - at);
  std::string_view ch = utf8.substr(at, n);
  // Show a valid character as itself; bytes that are not UTF-8 by their values.
  Converter check("UTF-32LE", "UTF-8");
  std::string ignored;
  size_t ignoredAt = 0;
  if (check.ok() && check.Run(ch, &ignored, &ignoredAt)) {
    *bad = "\"" + std::string(ch) + "\"";
  } else {
    *bad = "byte";
    char hex[8];
    std::snprintf(hex, sizeof hex, " 0x%02X", static_cast<unsigned char>(utf8[at]));
    *bad += hex;
    *bad += " (not UTF-8)";
  }
  return false;
}

std::string Cp437ToUtf8(std::string_view cp437) {
  Converter c("UTF-8", "IBM437");
  std::string out;
  size_t at = 0;
  if (c.ok() && c.Run(cp437, &out, &at)) return out;
  // Not reached with glibc, whose table covers all 256 bytes; keep the bytes as they are.
  return std::string(cp437);
}

}  // namespace zantp::tool
