/*
 * Gathers written characters in line_ and hands them to the target buffer at each newline or
 * flush, with the prefix only where a line begins.
 */
#include "tool/line_prefix.h"

namespace zantp::tool {

std::streambuf::int_type LinePrefixBuf::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

std::streamsize LinePrefixBuf::xsputn(const char* s, std::streamsize n) {
  for (std::streamsize i = 0; i < n; ++i) {
    line_ += s[i];
    if (s[i] == '\n' && !PassOn()) return i;
  }
  return n;
}

int LinePrefixBuf::sync() {
  // PassOn looks at the last character of line_, so it must not be called with an empty line.
  if (!line_.empty() && !PassOn()) return -1;
  return target_->pubsync();
}

bool LinePrefixBuf::PassOn() {
  const std::string out = (midLine_ ? std::string() : prefix_) + line_;
  midLine_ = line_.back() != '\n';
  line_.clear();
  return target_->sputn(out.data(), static_cast<std::streamsize>(out.size())) == static_cast<std::streamsize>(out.size());
}

}  // namespace zantp::tool
