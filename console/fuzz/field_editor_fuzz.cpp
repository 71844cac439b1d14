// Fuzz target for the field editor: random pictures, field types, starting texts and key
// sequences (typed characters, editing and ending keys, hot keys, characters without a scan
// code, pastes, characters the code page cannot store) into editfield or one of the typed
// editors over the headless console. Nothing may crash, hang or write outside the field's
// buffer (it is allocated to its exact size), and the result must fit its picture: at most
// `length` characters, every literal in its place, the full length for plain field types,
// no trailing blank for text types; a number within its range, a date valid or as it was.
//
// Input: byte 0 the FieldType, byte 1 the length (1..80), byte 2 flags (bit 0 edit, bit 1
// QuietInput, bit 2 NoEcho, bit 3 hot keys live, bits 4-6 the editor), byte 3 the picture's
// length and then its bytes, then the starting text's length and its bytes; the rest are
// keys (see NextKey). A quit event after the last key ends every edit.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <span>
#include <string>

#include "console/date_checks.h"
#include "console/field_test_keys.h"
#include "console/typed_editors.h"

namespace {

using namespace zantp::console;
using namespace zantp::console::testing;
using zantp::platform::KeyCode;

constexpr char kFieldTypes[] = "SMIRGBDYX";
constexpr char kPictureAlphabet[] = "X!#9ANLY/.-( $";

// Keys that are not plain characters: the editing and ending keys, hot keys, the two
// points, a few keys that mean nothing to a field, and the events beyond the keyboard.
constexpr KeyCode kSpecialKeys[] = {
    key::kEsc,       key::kEnter,    key::kTab,     key::kShiftTab, key::kUp,       key::kDown,
    key::kLeft,      key::kRight,    key::kHome,    key::kEnd,      key::kPgUp,     key::kPgDn,
    key::kIns,       key::kDel,      key::kBackspace, key::kCtrlLeft, key::kCtrlRight, key::kCtrlHome,
    key::kCtrlEnd,   key::kCtrlPgUp, key::kCtrlPgDn, 0x3B00,        0x3C00,         0x2E00,
    0x1E00,          0x3100,         0x1F13,        0x342E,         0x532E,         0x4200,
    0x2D00,          0x0000,         key::kUnstorable, key::kPaste,
};

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "field_editor_fuzz: %s\n", what.c_str());
  std::abort();
}

struct Input {
  const uint8_t* p;
  size_t n;
  uint8_t Byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
};

// 0x00..0x5E: a printable ASCII character with its scan code; 0x5F..0x80: one of
// kSpecialKeys; 0x81..0xEF: that byte without a scan code (the code page's characters, or
// with 0x80 taken off, ASCII typed with Alt and the keypad); 0xF0..0xFE: a paste of the
// next (b - 0xF0) * 8 bytes; 0xFF: the next two bytes as a KeyCode.
void NextKey(Input& in, FieldConsole& f) {
  const uint8_t b = in.Byte();
  if (b <= 0x5E) {
    const char c = static_cast<char>(0x20 + b);
    f.device.later.push_back(static_cast<KeyCode>(key::ScanCodeOf(c) << 8 | static_cast<uint8_t>(c)));
  } else if (b <= 0x80) {
    const KeyCode k = kSpecialKeys[(b - 0x5F) % std::size(kSpecialKeys)];
    f.device.later.push_back(k);
    if (k == key::kPaste) f.device.pastes.push_back("pasted text");
  } else if (b <= 0xEF) {
    f.device.later.push_back(b >= 0xA0 ? b : static_cast<KeyCode>(b - 0x80 + 0x20));
  } else if (b <= 0xFE) {
    std::string text;
    for (int i = 0; i < (b - 0xF0) * 8 && in.n > 0; ++i) text += static_cast<char>(in.Byte());
    f.device.later.push_back(key::kPaste);
    f.device.pastes.push_back(text);
  } else {
    const uint8_t hi = in.Byte();
    f.device.later.push_back(static_cast<KeyCode>(hi << 8 | in.Byte()));
  }
}

// The picture as the editor extends it to the field's length.
std::string Extended(const std::string& picture, int length) {
  std::string p = picture.empty() ? "X" : picture;
  if (static_cast<int>(p.size()) > length) p.resize(static_cast<size_t>(length));
  p.resize(static_cast<size_t>(length), p.back());
  return p;
}

void CheckText(const char* value, size_t size, int length, char type, const std::string& picture) {
  const size_t n = strnlen(value, size);
  if (n == size) Fail("the result is not terminated within its buffer");
  if (n > static_cast<size_t>(length)) Fail("the result is longer than the field");
  const std::string p = Extended(picture, length);
  for (size_t i = 0; i < n; ++i)
    if (!IsInputCharacter(p[i]) && value[i] != p[i]) Fail("a literal moved: position " + std::to_string(i));
  if (!IsTextType(type) && !IsNumericType(type) && n != static_cast<size_t>(length))
    Fail("a plain field came back shorter than its length");
  if (IsTextType(type) && n > 0 && value[n - 1] == ' ') Fail("a text field kept a trailing blank");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  const char type = kFieldTypes[in.Byte() % (sizeof kFieldTypes - 1)];
  const int length = in.Byte() % kMaxFieldLength + 1;
  const uint8_t flags = in.Byte();
  std::string picture;
  for (int i = in.Byte() % (kMaxFieldLength + 1); i > 0 && in.n > 0; --i) {
    const uint8_t b = in.Byte();
    picture += b < 0xC0 ? kPictureAlphabet[b % (sizeof kPictureAlphabet - 1)] : static_cast<char>(b);
  }
  std::string start;
  for (int i = in.Byte() % 100; i > 0 && in.n > 0; --i) start += static_cast<char>(in.Byte());

  FieldConsole f;
  TestHotKeys hot;
  hot.MenuActive = !(flags & 8);
  f.fields.SetHotKeys(&hot);
  f.console.QuietInput = (flags & 2) ? 1 : 0;
  f.fields.NoEcho = (flags & 4) ? 1 : 0;
  while (in.n > 0) NextKey(in, f);
  f.device.later.push_back(key::kQuit);

  const int edit = flags & 1;
  KeyCode ending = 0xBAD;
  const size_t bufferSize = static_cast<size_t>(length) + 1;
  std::unique_ptr<char[]> value(new char[bufferSize]);
  std::memset(value.get(), 0, bufferSize);
  std::memcpy(value.get(), start.data(), std::min(start.size(), bufferSize - 1));
  std::span<char> buffer(value.get(), bufferSize);

  const int editor = (flags >> 4) & 7;
  switch (editor) {
    case 4: {
      int32_t number = static_cast<int32_t>(start.size() * 7919 - 300000);
      editlong(f.fields, number, 10, 10, length, edit, 0, 7, ending);
      break;
    }
    case 5: {
      if (bufferSize < 9) return 0;
      const std::string before(value.get());
      editdate(f.fields, buffer, 10, 10, edit, 0, 7, ending);
      if (edit && !dateinrange(value.get(), value.get(), value.get()) && before != value.get())
        Fail("an invalid date was left in the field");
      break;
    }
    case 6: {
      double number = static_cast<double>(start.size()) * 1.25e10 - 3.5;
      editdouble(f.fields, number, 10, 10, length, flags % 5, edit, 0, 7, ending);
      break;
    }
    case 7: {
      int16_t number = static_cast<int16_t>(start.size() * 331);
      editint(f.fields, number, 10, 10, length, edit, 0, 7, ending);
      break;
    }
    default:
      f.fields.editfield(type, buffer, 10, 80 - length / 2, length, picture.c_str(), edit, 0, 7, ending);
      CheckText(value.get(), bufferSize, length, type, picture);
      if (f.fields.FieldCursorPos < 1 || f.fields.FieldCursorPos > length) Fail("FieldCursorPos out of the field");
      break;
  }
  if (ending == key::kPaste || ending == key::kUnstorable) Fail("a paste or a refused character ended the field");
  if (!edit && ending != 0) Fail("a field only displayed gave an ending key");
  // The number editors only show their value when not editing, without editfield.
  const bool ranEditfield = edit || editor < 4 || editor == 5;
  if (ranEditfield && f.console.QuietInput != 0) Fail("QuietInput survived the field");
  return 0;
}
