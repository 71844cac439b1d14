#include "platform/key_decoder.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "platform/cp437.h"
#include "platform/key_codes.h"
#include "platform/utf8.h"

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

// The button byte of a mouse report: the low two bits name the button (3: released, in the
// older report), 4, 8 and 16 add Shift, Alt and Ctrl, 32 marks a motion, 64 the wheel,
// 128 the buttons beyond the wheel.
MouseEvent MouseOf(long b, long x, long y, bool pressed) {
  MouseEvent e;
  e.column = static_cast<int>(x);
  e.row = static_cast<int>(y);
  e.pressed = pressed;
  const long button = b & 3;
  if (b & (32 | 128)) {
    e.button = MouseEvent::kOther;
  } else if (b & 64) {
    e.button = button == 0 ? MouseEvent::kWheelUp : button == 1 ? MouseEvent::kWheelDown : MouseEvent::kOther;
  } else {
    static constexpr MouseEvent::Button kButtons[] = {MouseEvent::kLeft, MouseEvent::kMiddle, MouseEvent::kRight,
                                                      MouseEvent::kOther};
    e.button = kButtons[button];
  }
  return e;
}

DecodeResult Mouse(size_t length, const MouseEvent& e) {
  if (e.column < 1 || e.row < 1) return Swallow(length);
  return {DecodeStatus::kKey, length, key::kMouse, e};
}

// ESC [ < b ; x ; y M (pressed) or m (released): the SGR report, decimal numbers.
DecodeResult SgrMouse(std::string_view params, size_t length, char final) {
  long n[3] = {-1, -1, -1};
  size_t count = 0;
  for (char c : params.substr(1)) {
    if (c == ';') {
      if (++count >= 3) return Swallow(length);
    } else if (c >= '0' && c <= '9') {
      n[count] = std::min((n[count] < 0 ? 0 : n[count]) * 10 + (c - '0'), 100000L);
    } else {
      return Swallow(length);
    }
  }
  if (count != 2 || n[0] < 0 || n[1] < 0 || n[2] < 0) return Swallow(length);
  return Mouse(length, MouseOf(n[0], n[1], n[2], final == 'M'));
}

// ESC [ M and three bytes, each 32 more than the button, the column and the row: the
// report of a terminal that knows no SGR reports. Always a press (3 is a release).
DecodeResult X10Mouse(std::string_view in, bool settled) {
  if (in.size() < 6) return settled ? Swallow(in.size()) : Incomplete();
  long b = static_cast<uint8_t>(in[3]) - 32, x = static_cast<uint8_t>(in[4]) - 32, y = static_cast<uint8_t>(in[5]) - 32;
  if (b < 0) return Swallow(6);
  MouseEvent e = MouseOf(b, x, y, true);
  if ((b & (3 | 64)) == 3) e.pressed = false;
  return Mouse(6, e);
}

// CSI: ESC [ parameters intermediates final; also the Linux console's ESC [ [ letter.
DecodeResult DecodeCsi(std::string_view in, bool settled) {
  if (in.size() == 2) return settled ? Key(2, key::kAltBracket) : Incomplete();
  if (in[2] == '[') {
    if (in.size() == 3) return settled ? Swallow(3) : Incomplete();
    char f = in[3];
    if (f >= 'A' && f <= 'E') return Key(4, key::Fn(f - 'A' + 1));
    return Swallow(4);
  }
  if (in[2] == 'M') return X10Mouse(in, settled);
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
  if (!params.empty() && params[0] == '<' && (f == 'M' || f == 'm')) return SgrMouse(params, length, f);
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
      if (param(0, 0) == 200 && count == 1) return {DecodeStatus::kPasteBegins, length, 0};
      return Key(length, WithModifier(TildeKey(param(0, 0)), modifier));
    // st with its keypad in normal mode sends the editing commands of its terminal for Del
    // (delete character), Ins (insert mode) and Ctrl-End (erase below).
    case 'P':
      if (count == 0) return Key(length, key::kDel);
      break;
    case 'h':
      return Key(length, count == 1 && param(0, 0) == 4 ? key::kIns : 0);
    case 'J':
      return Key(length, count == 0 ? key::kCtrlEnd : 0);
    case '^':  // rxvt: Ctrl with the key of the number
      return Key(length, WithModifier(TildeKey(param(0, 0)), 5));
    case 'u':
      return Key(length, ModifiedCharacter(param(0, -1), modifier));
    case 'Z':
      return Key(length, key::kShiftTab);
    case 'a': case 'b': case 'c': case 'd':  // rxvt: Shift with an arrow
      return Key(length, LetterKey(static_cast<char>(f - 'a' + 'A')));
    default:
      break;
  }
  return Key(length, WithModifier(LetterKey(f), modifier));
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

// A byte from 0x80 up. A well-formed UTF-8 sequence is its character whatever the locale
// (two bytes that form one are almost never two eighth-bit Alt keys typed within a
// millisecond); a character that code page 437 lacks is kUnstorable. A byte that begins no
// sequence is the eighth-bit Alt that some terminals send; one that continuation bytes
// follow was meant as UTF-8, only broken, and goes with them.
DecodeResult DecodeHighByte(std::string_view in, bool settled) {
  Utf8Char c = DecodeUtf8(in);
  if (c.status == Utf8Status::kCutShort && !settled) return Incomplete();
  if (c.status == Utf8Status::kCharacter) {
    auto byte = UnicodeToCp437(c.code_point);
    return Key(c.length, byte ? KeyCode{*byte} : key::kUnstorable);
  }
  size_t broken = 1;
  while (broken < in.size() && broken < 4 && (static_cast<uint8_t>(in[broken]) & 0xC0) == 0x80) ++broken;
  if (broken > 1) return Swallow(broken);
  return Key(1, AltOf(ByteKey(static_cast<uint8_t>(in[0]) & 0x7F)));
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
    // Esc and a paste or a mouse report that came right after it: the Esc alone.
    if (r.status == DecodeStatus::kPasteBegins || (r.status == DecodeStatus::kKey && r.key == key::kMouse))
      return Key(1, key::kEsc);
    if (r.status == DecodeStatus::kKey) return Key(r.length + 1, AltOf(r.key));
    if (r.status == DecodeStatus::kSwallowed) return Swallow(r.length + 1);
    return r;
  }
  DecodeResult r = static_cast<uint8_t>(rest[0]) >= 0x80 ? DecodeHighByte(rest, settled)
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
  if (b >= 0x80) return DecodeHighByte(bytes, settled);
  return Key(1, ByteKey(b));
}

namespace {

constexpr std::string_view kPasteEnd = "\x1b[201~";

// A paste's bytes (UTF-8) as code page 437 text: what the code page cannot store is 0x00,
// line ends and tabs stay their control bytes, other control characters are no text and go.
std::string PasteText(std::string_view raw) {
  std::string text;
  text.reserve(raw.size());
  for (size_t at = 0; at < raw.size();) {
    Utf8Char c = DecodeUtf8(raw.substr(at));
    at += c.length;
    if (c.status != Utf8Status::kCharacter) {
      text += '\0';
      continue;
    }
    char32_t cp = c.code_point;
    if (cp == '\r' || cp == '\n' || cp == '\t') {
      text += static_cast<char>(cp);
    } else if (cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0)) {
      text += static_cast<char>(UnicodeToCp437(cp).value_or(0));
    }
  }
  return text;
}

// How many bytes at the end of s could be the start of the paste's end marker.
size_t EndMarkerStart(std::string_view s) {
  for (size_t n = std::min(s.size(), kPasteEnd.size() - 1); n > 0; --n)
    if (s.substr(s.size() - n) == kPasteEnd.substr(0, n)) return n;
  return 0;
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes) {
  pending_.append(bytes);
  Decode(false);
}

void KeyDecoder::Settle() { Decode(true); }

KeyCode KeyDecoder::PopKey() {
  KeyCode k = keys_.front();
  keys_.pop_front();
  if (marked_keys_ > 0) --marked_keys_;
  taken_paste_.clear();
  taken_mouse_ = {};
  if (k == key::kPaste) {
    taken_paste_ = std::move(pastes_.front());
    pastes_.pop_front();
  }
  if (k == key::kMouse) {
    taken_mouse_ = mice_.front();
    mice_.pop_front();
  }
  return k;
}

std::string KeyDecoder::TakePaste() { return std::exchange(taken_paste_, {}); }

void KeyDecoder::Mark() {
  marked_keys_ = keys_.size();
  marked_bytes_ = pending_.size();
  marked_paste_ = in_paste_;
}

void KeyDecoder::DropMarked() {
  for (; marked_keys_ > 0; --marked_keys_) {
    if (keys_.front() == key::kPaste) pastes_.pop_front();
    if (keys_.front() == key::kMouse) mice_.pop_front();
    keys_.pop_front();
  }
  drop_bytes_ = std::max(drop_bytes_, marked_bytes_);
  drop_paste_ = drop_paste_ || marked_paste_;
  marked_bytes_ = 0;
  marked_paste_ = false;
}

void KeyDecoder::Queue(const DecodeResult& r, bool marked, bool dropped) {
  if (dropped) return;
  keys_.push_back(r.key);
  if (r.key == key::kMouse) mice_.push_back(r.mouse);
  if (marked) ++marked_keys_;
}

MouseEvent KeyDecoder::TakeMouse() { return std::exchange(taken_mouse_, {}); }

void KeyDecoder::Decode(bool settled) {
  size_t pos = 0;
  while (pos < pending_.size()) {
    if (in_paste_) {
      pos = TakePasteBytes(pos);
      if (in_paste_) break;
      continue;
    }
    DecodeResult r = DecodeKey(std::string_view(pending_).substr(pos), options_, settled);
    if (r.status == DecodeStatus::kIncomplete) break;
    if (r.status == DecodeStatus::kKey) Queue(r, pos < marked_bytes_, pos < drop_bytes_);
    if (r.status == DecodeStatus::kPasteBegins) {
      in_paste_ = true;
      marked_paste_ = pos < marked_bytes_;
      drop_paste_ = pos < drop_bytes_;
    }
    pos += std::max<size_t>(r.length, 1);
  }
  pending_.erase(0, pos);
  marked_bytes_ -= std::min(marked_bytes_, pos);
  drop_bytes_ -= std::min(drop_bytes_, pos);
  if (in_paste_ && settled) {
    // The bytes stopped without the end marker: what came is the paste.
    paste_ += pending_;
    pending_.clear();
    DeliverPaste(paste_.size());
    EndPaste();
  }
}

void KeyDecoder::EndPaste() {
  in_paste_ = false;
  marked_paste_ = false;
  drop_paste_ = false;
}

size_t KeyDecoder::TakePasteBytes(size_t pos) {
  std::string_view rest = std::string_view(pending_).substr(pos);
  size_t end = rest.find(kPasteEnd);
  if (end != std::string_view::npos) {
    paste_.append(rest.substr(0, end));
    DeliverPaste(paste_.size());
    EndPaste();
    return pos + end + kPasteEnd.size();
  }
  size_t keep = EndMarkerStart(rest);
  paste_.append(rest.substr(0, rest.size() - keep));
  if (paste_.size() >= kPasteLimit) {
    // A paste this long (or one whose end marker was lost) comes in parts, cut where no
    // UTF-8 character is split.
    size_t cut = paste_.size();
    for (size_t back = 0; back < 3 && cut > 0 && (static_cast<uint8_t>(paste_[cut - 1]) & 0xC0) == 0x80; ++back) --cut;
    if (cut > 0 && static_cast<uint8_t>(paste_[cut - 1]) >= 0xC0) --cut;
    if (cut == 0) cut = paste_.size();
    DeliverPaste(cut);
  }
  return pos + rest.size() - keep;
}

void KeyDecoder::DeliverPaste(size_t length) {
  std::string text = PasteText(std::string_view(paste_).substr(0, length));
  paste_.erase(0, length);
  if (text.empty() || drop_paste_) return;
  Queue(DecodeResult{DecodeStatus::kKey, 0, key::kPaste}, marked_paste_, false);
  pastes_.push_back(std::move(text));
}

}  // namespace zantp::platform
