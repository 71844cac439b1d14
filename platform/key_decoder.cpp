#include "platform/key_decoder.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/cp437.h"
#include "platform/key_codes.h"

namespace zantp::platform {

namespace key {

uint8_t ScanCodeOf(char c) {
  // The US keyboard, row by row: each string lists the characters of consecutive scan
  // codes, unshifted then shifted.
  struct Row {
    uint8_t first_scan;
    std::string_view plain, shifted;
  };
  static constexpr Row kRows[] = {
      {0x02, "1234567890-=", "!@#$%^&*()_+"},
      {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
      {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
      {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
      {0x39, " ", " "},
  };
  for (const Row& row : kRows) {
    if (auto p = row.plain.find(c); p != std::string_view::npos) return row.first_scan + p;
    if (auto p = row.shifted.find(c); p != std::string_view::npos) return row.first_scan + p;
  }
  return 0;
}

}  // namespace key

namespace {

constexpr char kEscByte = 0x1B;

// xterm's modifier parameter: 1 + (1 Shift | 2 Alt | 4 Ctrl | 8 Meta).
KeyCode WithModifier(KeyCode plain, int modifier) {
  int bits = modifier > 1 ? modifier - 1 : 0;
  for (const key::ModifiedKey& m : key::kModifiedKeys) {
    if (m.plain != plain) continue;
    if (bits & 4) return m.ctrl;
    if (bits & (2 | 8)) return m.alt;
    if (bits & 1) return m.shift;
    return m.plain;
  }
  return 0;
}

// The key of one byte below 0x80 other than Esc: control characters and printables.
KeyCode ByteKey(uint8_t b) {
  switch (b) {
    case 0x00: return 0x0300;  // Ctrl-@ (Ctrl-2)
    case 0x08: return key::kBackspace;
    case 0x09: return key::kTab;
    case 0x0A: return key::kEnter;
    case 0x0D: return key::kEnter;
    case 0x1B: return key::kEsc;
    case 0x1C: return 0x2B1C;  // Ctrl-Backslash
    case 0x1D: return 0x1B1D;  // Ctrl-]
    case 0x1E: return 0x071E;  // Ctrl-^ (Ctrl-6)
    case 0x1F: return 0x0C1F;  // Ctrl-_ (Ctrl-minus)
    case 0x7F: return key::kBackspace;
    default: break;
  }
  if (b < 0x20) return static_cast<KeyCode>(key::ScanCodeOf(static_cast<char>('a' + b - 1)) << 8 | b);
  return static_cast<KeyCode>(key::ScanCodeOf(static_cast<char>(b)) << 8 | b);
}

// What Alt makes of a key; 0 where the keyboard has no Alt form.
KeyCode AltOf(KeyCode k) {
  uint8_t scan = k >> 8, ch = k & 0xFF;
  if (ch == 0) return WithModifier(k, 3);
  if (scan == 0) return 0;  // a character typed as UTF-8 has no key behind it
  if (scan >= 0x02 && scan <= 0x0D) return static_cast<KeyCode>((scan + 0x76) << 8);  // 1..0 - =
  switch (scan) {
    case 0x01: return 0x0100;  // Esc
    case 0x0E: return 0x0E00;  // Backspace
    case 0x0F: return 0xA500;  // Tab
    case 0x1C: return 0x1C00;  // Enter
    case 0x39: return 0x3920;  // Space
    default: return static_cast<KeyCode>(scan << 8);
  }
}

KeyCode CtrlLetter(char c) {
  char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return static_cast<KeyCode>(key::ScanCodeOf(lower) << 8 | (lower - 'a' + 1));
}

DecodeResult Key(size_t length, KeyCode k) {
  if (k == 0) return {DecodeStatus::kSwallowed, length, 0};
  return {DecodeStatus::kKey, length, k};
}
DecodeResult Swallow(size_t length) { return {DecodeStatus::kSwallowed, length, 0}; }
DecodeResult Incomplete() { return {DecodeStatus::kIncomplete, 0, 0}; }

std::optional<KeyCode> KeyOfCodePoint(char32_t cp) {
  if (cp < 0x80) return ByteKey(static_cast<uint8_t>(cp));
  if (auto b = UnicodeToCp437(cp)) return *b;
  return std::nullopt;
}

// A character with modifiers, as modifyOtherKeys (CSI 27;mod;code~) and CSI code;mod u
// report it.
KeyCode ModifiedCharacter(long code, int modifier) {
  int bits = modifier > 1 ? modifier - 1 : 0;
  bool letter = (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z');
  if ((bits & 4) && letter) return CtrlLetter(static_cast<char>(code));
  auto base = code >= 0 && code <= 0x10FFFF ? KeyOfCodePoint(static_cast<char32_t>(code)) : std::nullopt;
  if (!base) return 0;
  if (bits & (2 | 8)) return AltOf(*base);
  if ((bits & 1) && *base == key::kTab) return key::kShiftTab;
  return *base;
}

KeyCode TildeKey(long n) {
  switch (n) {
    case 1: case 7: return key::kHome;
    case 2: return key::kIns;
    case 3: return key::kDel;
    case 4: case 8: return key::kEnd;
    case 5: return key::kPgUp;
    case 6: return key::kPgDn;
    case 11: case 12: case 13: case 14: case 15: return key::Fn(static_cast<int>(n - 10));
    case 17: case 18: case 19: case 20: case 21: return key::Fn(static_cast<int>(n - 11));
    case 23: return key::kF11;
    case 24: return key::kF12;
    default: return 0;
  }
}

KeyCode LetterKey(char f) {
  switch (f) {
    case 'A': return key::kUp;
    case 'B': return key::kDown;
    case 'C': return key::kRight;
    case 'D': return key::kLeft;
    case 'H': return key::kHome;
    case 'F': return key::kEnd;
    case 'P': return key::Fn(1);
    case 'Q': return key::Fn(2);
    case 'R': return key::Fn(3);
    case 'S': return key::Fn(4);
    default: return 0;
  }
}

// The keypad in application mode (SS3 letters).
KeyCode KeypadKey(char f) {
  static constexpr std::string_view kLetters = "jklmnopqrstuvwxyMX";
  static constexpr KeyCode kCodes[] = {0x372A, 0x332C, 0x4E2B, 0x4A2D, 0x532E, 0xE02F,
                                       0x5230, 0x4F31, 0x5032, 0x5133, 0x4B34, 0x4C35,
                                       0x4D36, 0x4737, 0x4838, 0x4939, 0xE00D, 0x0D3D};
  auto p = kLetters.find(f);
  return p == std::string_view::npos ? 0 : kCodes[p];
}

constexpr size_t kLongestSequence = 64;

// CSI: ESC [ parameters intermediates final; also the Linux console's ESC [ [ letter.
DecodeResult DecodeCsi(std::string_view in, bool settled) {
  if (in.size() == 2) return settled ? Key(2, key::kAltBracket) : Incomplete();
  if (in[2] == '[') {
    if (in.size() == 3) return settled ? Swallow(3) : Incomplete();
    char f = in[3];
    if (f >= 'A' && f <= 'E') return Key(4, key::Fn(f - 'A' + 1));
    return Swallow(4);
  }
  size_t i = 2;
  while (i < in.size() && in[i] >= 0x30 && in[i] <= 0x3F) ++i;
  size_t params_end = i;
  while (i < in.size() && in[i] >= 0x20 && in[i] <= 0x2F) ++i;
  if (i >= in.size()) {
    if (settled || i >= kLongestSequence) return Swallow(i);
    return Incomplete();
  }
  char f = in[i];
  size_t length = i + 1;
  if (f < 0x40 || f > 0x7E) return Swallow(i);  // broken off by a byte of another key
  std::string_view params = in.substr(2, params_end - 2);
  if (params_end != i) return Swallow(length);  // intermediates: nothing we know
  if (!params.empty() && (params[0] < '0' || params[0] > ';')) return Swallow(length);  // private

  std::array<long, 4> p{};
  size_t count = 0;
  {
    long value = -1;
    bool in_sub = false;
    for (char c : params) {
      if (c == ';') {
        if (count < p.size()) p[count] = value;
        ++count;
        value = -1;
        in_sub = false;
      } else if (c == ':') {
        in_sub = true;  // sub-parameters (event types, alternates): the first one counts
      } else if (!in_sub && c >= '0' && c <= '9') {
        value = (value < 0 ? 0 : value) * 10 + (c - '0');
        if (value > 0x10FFFF) value = 0x10FFFF;
      }
    }
    if (!params.empty()) {
      if (count < p.size()) p[count] = value;
      ++count;
    }
  }
  auto param = [&](size_t k, long fallback) {
    return (k < count && k < p.size() && p[k] >= 0) ? p[k] : fallback;
  };
  int modifier = static_cast<int>(param(1, 1));

  switch (f) {
    case '~':
      if (param(0, 0) == 27) return Key(length, ModifiedCharacter(param(2, -1), modifier));
      return Key(length, WithModifier(TildeKey(param(0, 0)), modifier));
    case '^':  // rxvt: Ctrl with the key of the number
      return Key(length, WithModifier(TildeKey(param(0, 0)), 5));
    case 'u':
      return Key(length, ModifiedCharacter(param(0, -1), modifier));
    case 'Z':
      return Key(length, key::kShiftTab);
    case 'a': case 'b': case 'c': case 'd':  // rxvt: Shift with an arrow
      return Key(length, LetterKey(static_cast<char>(f - 'a' + 'A')));
    default:
      return Key(length, WithModifier(LetterKey(f), modifier));
  }
}

// SS3: ESC O letter, with an optional modifier digit before the letter.
DecodeResult DecodeSs3(std::string_view in, bool settled) {
  if (in.size() == 2) return settled ? Key(2, key::kAltO) : Incomplete();
  size_t i = 2;
  int modifier = 1;
  while (i < in.size() && in[i] >= '0' && in[i] <= '9') {
    modifier = in[i] - '0';
    ++i;
  }
  if (i >= in.size()) return settled ? Swallow(i) : Incomplete();
  char f = in[i];
  size_t length = i + 1;
  if (f >= 'a' && f <= 'd') return Key(length, WithModifier(LetterKey(static_cast<char>(f - 'a' + 'A')), 5));
  if (KeyCode k = WithModifier(LetterKey(f), modifier)) return Key(length, k);
  if (f < 0x40 || f > 0x7E) return Swallow(i);
  return Key(length, KeypadKey(f));
}

// A key of bytes >= 0x80 with the meta bit: Alt with the key of the low seven bits.
DecodeResult Meta(uint8_t b) { return Key(1, AltOf(ByteKey(b & 0x7F))); }

DecodeResult DecodeUtf8(std::string_view in, const KeyDecoderOptions& options, bool settled) {
  auto b = static_cast<uint8_t>(in[0]);
  if (!options.utf8) return Meta(b);
  size_t length = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
  auto meta_or_drop = [&] {
    uint8_t low = b & 0x7F;
    bool letter = (low >= 'a' && low <= 'z') || (low >= 'A' && low <= 'Z');
    // Followed by continuation bytes it was meant as UTF-8, only broken.
    bool continued = in.size() > 1 && (static_cast<uint8_t>(in[1]) & 0xC0) == 0x80;
    return letter && !continued ? Meta(b) : Swallow(1);
  };
  if (length == 0) return meta_or_drop();
  char32_t cp = b & (0xFF >> (length + 1));
  for (size_t k = 1; k < length; ++k) {
    if (k >= in.size()) return settled ? meta_or_drop() : Incomplete();
    auto c = static_cast<uint8_t>(in[k]);
    // Continuation bytes, without overlong forms, surrogates or code points past U+10FFFF.
    uint8_t lo = 0x80, hi = 0xBF;
    if (k == 1 && b == 0xE0) lo = 0xA0;
    if (k == 1 && b == 0xED) hi = 0x9F;
    if (k == 1 && b == 0xF0) lo = 0x90;
    if (k == 1 && b == 0xF4) hi = 0x8F;
    if (c < lo || c > hi) return meta_or_drop();
    cp = cp << 6 | (c & 0x3F);
  }
  auto byte = UnicodeToCp437(cp);
  return byte ? Key(length, *byte) : Swallow(length);
}

DecodeResult DecodeEscape(std::string_view in, const KeyDecoderOptions& options, bool settled);

// ESC followed by a key that is not itself a sequence: Alt with that key.
DecodeResult DecodeAlt(std::string_view in, const KeyDecoderOptions& options, bool settled) {
  std::string_view rest = in.substr(1);
  if (rest[0] == kEscByte) {
    // ESC ESC [ ... is Alt with a cursor or function key; two Esc presses otherwise.
    if (rest.size() == 1) return settled ? Key(1, key::kEsc) : Incomplete();
    if (rest[1] != '[' && rest[1] != 'O') return Key(1, key::kEsc);
    DecodeResult r = DecodeEscape(rest, options, settled);
    if (r.status == DecodeStatus::kKey) return Key(r.length + 1, AltOf(r.key));
    if (r.status == DecodeStatus::kSwallowed) return Swallow(r.length + 1);
    return r;
  }
  DecodeResult r = static_cast<uint8_t>(rest[0]) >= 0x80 ? DecodeUtf8(rest, options, settled)
                                                         : Key(1, ByteKey(static_cast<uint8_t>(rest[0])));
  if (r.status == DecodeStatus::kIncomplete) return r;
  if (r.status == DecodeStatus::kSwallowed) return Swallow(r.length + 1);
  // Ctrl with Alt and a letter: the Alt form of the letter.
  KeyCode k = r.key;
  uint8_t ch = k & 0xFF;
  if (ch >= 0x01 && ch <= 0x1A && (k >> 8) == key::ScanCodeOf(static_cast<char>('a' + ch - 1)))
    k = static_cast<KeyCode>((k >> 8) << 8);
  else
    k = AltOf(k);
  return Key(r.length + 1, k);
}

DecodeResult DecodeEscape(std::string_view in, const KeyDecoderOptions& options, bool settled) {
  // The terminal description's own strings first: they name what this terminal sends.
  size_t best = 0;
  KeyCode best_key = 0;
  bool longer_possible = false;
  for (const KeyString& ks : options.terminal_keys) {
    if (ks.bytes.size() <= in.size()) {
      if (ks.bytes.size() > best && in.substr(0, ks.bytes.size()) == ks.bytes) {
        best = ks.bytes.size();
        best_key = ks.key;
      }
    } else if (std::string_view(ks.bytes).substr(0, in.size()) == in) {
      longer_possible = true;
    }
  }
  if (longer_possible && !settled) return Incomplete();
  if (best > 0) return Key(best, best_key);

  if (in.size() == 1) return settled ? Key(1, key::kEsc) : Incomplete();
  if (in[1] == '[') return DecodeCsi(in, settled);
  if (in[1] == 'O') return DecodeSs3(in, settled);
  return DecodeAlt(in, options, settled);
}

}  // namespace

DecodeResult DecodeKey(std::string_view bytes, const KeyDecoderOptions& options, bool settled) {
  auto b = static_cast<uint8_t>(bytes[0]);
  if (b == kEscByte) return DecodeEscape(bytes, options, settled);
  if (b >= 0x80) return DecodeUtf8(bytes, options, settled);
  return Key(1, ByteKey(b));
}

void KeyDecoder::Feed(std::string_view bytes) {
  pending_.append(bytes);
  Decode(false);
}

void KeyDecoder::Settle() { Decode(true); }

KeyCode KeyDecoder::PopKey() {
  KeyCode k = keys_.front();
  keys_.pop_front();
  return k;
}

void KeyDecoder::Decode(bool settled) {
  size_t pos = 0;
  while (pos < pending_.size()) {
    DecodeResult r = DecodeKey(std::string_view(pending_).substr(pos), options_, settled);
    if (r.status == DecodeStatus::kIncomplete) break;
    if (r.status == DecodeStatus::kKey) keys_.push_back(r.key);
    pos += std::max<size_t>(r.length, 1);
  }
  pending_.erase(0, pos);
}

}  // namespace zantp::platform
