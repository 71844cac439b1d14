// Small helpers for the ASCII parts of outside text (property names, parameters, header
// titles, blanks around values): locale-free, so that they mean the same in every locale and
// cost no call into the C library per character.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace zantp::tool {

inline bool IsAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
inline bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsAsciiAlnum(char c) { return IsAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// The control characters: 0x01..0x1F and DEL.
inline bool IsControlByte(unsigned char c) { return (c >= 0x01 && c < 0x20) || c == 0x7F; }
inline char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
inline char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// How many bytes text begins with that are ASCII but NUL (0x01..0x7F), as most values are
// whole: looked at eight at a time.
inline size_t PlainAsciiPrefix(std::string_view text) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
  size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    uint64_t w;
    std::memcpy(&w, text.data() + at, 8);
    if (((w | ((w - kOnes) & ~w)) & kHighs) != 0) break;  // a byte of 0x80 or more, or a NUL
  }
  while (at < text.size() && static_cast<unsigned char>(text[at] - 1) < 0x7F) ++at;
  return at;
}

// The text without the ASCII blanks (spaces, tabs, line ends) around it.
inline std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsAsciiSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsAsciiSpace(text.back())) text.remove_suffix(1);
  return text;
}

inline bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

inline std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

inline std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

}  // namespace zantp::tool
