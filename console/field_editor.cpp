// editfield: set-up, the key loop, the editing keys, decimal alignment and the finish.
#include "console/field_editor.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string>
#include <utility>

#include "console/paste.h"
#include "console/text_utils.h"
#include "platform/key_codes.h"

namespace zantp::console {

namespace key = platform::key;

// Alt-C ends a field for the search-criteria form, which empties its criteria on it.
constexpr KeyCode kAltC = 0x2E00;
constexpr KeyCode kMainKeyboardPoint = 0x342E;

const KeyCode kFieldExitKeys[] = {
    key::kEsc,      key::kEnter,     key::kTab,      key::kShiftTab, key::kUp,       key::kDown,
    key::kLeft,     key::kRight,     key::kHome,     key::kEnd,      key::kPgUp,     key::kPgDn,
    key::kIns,      key::kDel,       key::kBackspace, key::kCtrlLeft, key::kCtrlRight, key::kCtrlHome,
    key::kCtrlEnd,  key::kCtrlPgUp,  key::kCtrlPgDn, key::Fn(1),     key::Fn(2),     kAltC,
    0};

// ---- Set-up and finish -----------------------------------------------------------------------

void FieldEditor::SetUp(char fieldType, std::span<const char> value, int row, int column,
                        int length, const char* picture, int foreground, int background) {
  w_ = WorkingSet{};
  w_.type = fieldType;
  w_.row = row;
  w_.column = column;
  w_.length = length;
  w_.foreground = foreground;
  w_.background = background;

  // The caller's text, cut to the field and padded with blanks.
  size_t textLength = std::min(strnlen(value.data(), value.size()), static_cast<size_t>(length));
  std::memcpy(w_.text, value.data(), textLength);
  std::memset(w_.text + textLength, ' ', static_cast<size_t>(length) - textLength);
  w_.text[length] = '\0';

  // The picture, extended with its last character ("X" when there is none).
  if (picture == nullptr || picture[0] == '\0') picture = "X";
  size_t pictureLength = strnlen(picture, static_cast<size_t>(length));
  std::memcpy(w_.picture, picture, pictureLength);
  std::memset(w_.picture + pictureLength, picture[pictureLength - 1], static_cast<size_t>(length) - pictureLength);
  w_.picture[length] = '\0';

  if (IsNumericType(fieldType)) {
    const char* point = std::strchr(w_.picture, '.');
    if (point != nullptr) {
      w_.pointField = true;
      w_.decimals = length - static_cast<int>(point - w_.picture) - 1;
    }
  }
  for (int i = 0; i < length; ++i)
    if (!IsInputCharacter(w_.picture[i])) w_.text[i] = w_.picture[i];
}

// First, last and the effective length, and with them where signs and the point go.
// False when the picture has no input position.
bool FieldEditor::FindInputPositions() {
  w_.first = -1;
  for (int i = 0; i < w_.length; ++i) {
    if (!IsInputCharacter(w_.picture[i])) continue;
    if (w_.first < 0) w_.first = i;
    w_.last = i;
  }
  if (w_.first < 0) return false;
  w_.effectiveLength = w_.last + 1;

  const bool text = IsTextType(w_.type);
  const bool numeric = IsNumericType(w_.type);
  const int decimals = w_.pointField ? w_.decimals : 0;
  w_.rules.signs = (w_.effectiveLength - decimals >= 3) || (decimals == 0 && w_.effectiveLength >= 2) || text;
  w_.rules.pointAtHash = w_.pointField || text;
  w_.rules.pointAtNine = numeric;  // a point field is numeric too
  return true;
}

void FieldEditor::Finish(std::span<char> value, KeyCode& ending) {
  if (IsTextType(w_.type)) {
    int n = static_cast<int>(std::strlen(w_.text));
    while (n > 0 && w_.text[n - 1] == ' ') --n;
    w_.text[n] = '\0';
  } else if (IsNumericType(w_.type) && w_.modified) {
    // A number keeps what was typed up to the cursor; the cursor's own position counts
    // when the field was left by filling it.
    char typed[kFieldBufferSize];
    copypart(w_.text, 0, w_.cursor + (w_.atEnd || w_.filledByPaste ? 1 : 0), typed);
    firstword(typed);
    if (typed[0] != '\0') std::memcpy(w_.text, typed, std::strlen(typed) + 1);
  }
  console_.normalcursor();
  FieldCursorPos = static_cast<int16_t>(w_.cursor + 1);
  std::memcpy(value.data(), w_.text, std::strlen(w_.text) + 1);
  ending = w_.endingKey;
  console_.QuietInput = 0;
}

void FieldEditor::editfield(char FieldType, std::span<char> value, int row, int column,
                            int length, const char* Picture, int edit, int foreground,
                            int background, KeyCode& ending) {
  assert(!value.empty() && length >= 1);
  if (value.empty()) return;
  length = std::clamp(length, 1, kMaxFieldLength);
  length = std::min(length, static_cast<int>(value.size()) - 1);
  if (length < 1) {
    value[0] = '\0';
    ending = 0;
    console_.QuietInput = 0;
    return;
  }

  InsertMode = 0;
  SetUp(FieldType, value, row, column, length, Picture, foreground, background);
  console_.normalcursor();
  console_.setcolors(foreground, background);
  DrawText();
  console_.gotoxy(column, row);
  console_.showcursor();

  const int startColumn = std::exchange(StartColumn, 0);
  if (edit != 0 && FindInputPositions()) {
    w_.cursor = w_.first;
    w_.clicks = fieldat(ClickFields, column, row) != 0;
    if (startColumn != 0) CursorToColumn(startColumn);
    PlaceCursor();
    KeyLoop();
  }
  Finish(value, ending);
}

// ---- The key loop --------------------------------------------------------------------------

void FieldEditor::KeyLoop() {
  for (;;) {
    w_.atStart = w_.atEnd = w_.otherKey = false;
    KeyCode key = 0;
    KeyKind kind = getfieldkey(key);
    w_.endingKey = key;
    if (kind == KeyKind::kEndsAtOnce) return;
    if (kind == KeyKind::kControl) {
      HandleControl(key);
    } else {
      HandleData(key);
    }
    if (w_.atStart || w_.atEnd || w_.otherKey) return;
  }
}

void FieldEditor::HandleControl(KeyCode key) {
  switch (key) {
    case key::kBackspace:
      // Past the end of a field that a paste filled, Backspace takes the last character.
      if (!w_.filledByPaste) cursorleft();
      w_.atStart = false;
      DeleteAtCursor();
      break;
    case key::kDel:
      DeleteAtCursor();
      break;
    case key::kHome:
      w_.cursor = w_.first;
      PlaceCursor();
      break;
    case key::kEnd:
      CursorToEnd();
      PlaceCursor();
      break;
    case key::kLeft:
      cursorleft();
      PlaceCursor();
      break;
    case key::kRight:
      cursorright();
      PlaceCursor();
      break;
    case key::kIns:
      InsertMode = !InsertMode;
      InsertMode ? console_.insertcursor() : console_.normalcursor();
      return;  // the cursor stays where it was, past the end of a full field too
    case key::kPaste:
      Paste();
      return;
    default:
      w_.otherKey = true;
      return;
  }
  w_.filledByPaste = false;
}

void FieldEditor::HandleData(KeyCode key) {
  w_.filledByPaste = false;
  if (key == kMainKeyboardPoint && w_.pointField) {
    AlignOnPoint();
  } else {
    TypeCharacter(static_cast<uint8_t>(key & 0xFF));
  }
}

// ---- Reading a key ---------------------------------------------------------------------------

bool FieldEditor::OfferHotKey(KeyCode key) {
  if (hot_keys_ == nullptr || !hot_keys_->HotKeysLive() || !hot_keys_->FindHotKey(key)) return false;
  hot_keys_->HotKeyEndsForm();
  return true;
}

void FieldEditor::Reject(const char* message) {
  if (console_.QuietInput) return;
  console_.MessageShown = 1;
  console_.clearmessage();
  console_.showmessage(message);
}

FieldEditor::KeyKind FieldEditor::getfieldkey(KeyCode& key) {
  for (;;) {
    key = w_.clicks ? console_.ReadKeyOrClick() : console_.readkey();
    if (key == key::kQuit) {
      OfferHotKey(key);
      return KeyKind::kEndsAtOnce;
    }
    if (key == key::kMouse) {
      if (TakeClick()) return KeyKind::kEndsAtOnce;
      continue;
    }
    console_.dismissmessage();
    PlaceCursor();
    console_.setcolors(w_.foreground, w_.background);

    if (key == key::kPaste) return KeyKind::kControl;
    if (key == key::kUnstorable) {
      Reject(kUnstorableMessage);
    } else if (OfferHotKey(key)) {
      return KeyKind::kEndsAtOnce;
    } else if (keyinlist(key, kFieldExitKeys)) {
      return KeyKind::kControl;
    } else {
      // ASCII needs a scan code (Alt with the keypad gives none); the code page's own
      // characters arrive without one.
      const uint8_t ch = key & 0xFF;
      const bool typed = (ch >= 0x20 && ch <= 0x7E && (key >> 8) != 0) || (ch >= 0x80 && ch <= 0xFE);
      if (typed) {
        CharCheck check = CheckCharacter(w_.picture[w_.cursor], ch, w_.rules);
        if (check.admitted) {
          key = static_cast<KeyCode>((key & 0xFF00) | check.ch);
          return KeyKind::kData;
        }
        if (check.message != nullptr) Reject(check.message);
      }
    }
    PlaceCursor();
  }
}

// A mouse report while the field is one of ClickFields: true when it ends the field.
bool FieldEditor::TakeClick() {
  const platform::MouseEvent e = console_.TakeMouse();
  if (e.button != platform::MouseEvent::kLeft || !e.pressed) return false;
  const int16_t target = fieldat(ClickFields, e.column, e.row);
  if (target == 0) return false;
  console_.dismissmessage();
  if (target == fieldat(ClickFields, w_.column, w_.row)) {
    CursorToColumn(e.column);
    PlaceCursor();
    console_.setcolors(w_.foreground, w_.background);
    return false;
  }
  LastClick = e;
  return true;
}

// ---- Cursor movement -------------------------------------------------------------------------

// Onto the cell of the screen column, or just after the text when the column lies beyond
// it, on a position where the cursor may rest.
void FieldEditor::CursorToColumn(int column) {
  CursorToEnd();
  int position = std::clamp(column - w_.column, w_.first, w_.cursor);
  while (position > w_.first && !CursorMayRest(position)) --position;
  w_.cursor = position;
  w_.filledByPaste = false;
}

// An input position, or in a point field any position but the point.
bool FieldEditor::CursorMayRest(int position) const {
  return IsInputCharacter(w_.picture[position]) || (w_.pointField && w_.picture[position] != '.');
}

void FieldEditor::cursorleft() {
  if (w_.cursor == w_.first) {
    w_.atStart = true;
    return;
  }
  for (int i = w_.cursor - 1; i >= 0; --i) {
    if (CursorMayRest(i)) {
      w_.cursor = i;
      return;
    }
  }
}

void FieldEditor::cursorright() {
  if (w_.cursor == w_.last) {
    w_.atEnd = true;
    return;
  }
  for (int i = w_.cursor + 1; i < w_.length; ++i) {
    if (CursorMayRest(i)) {
      w_.cursor = i;
      return;
    }
  }
}

// Just after the last non-blank character, onto the last position when that holds one,
// or to the start of a blank field.
void FieldEditor::CursorToEnd() {
  int i = w_.last;
  while (i >= 0 && w_.text[i] == ' ') --i;
  if (i < w_.last) ++i;
  w_.cursor = std::max(i, w_.first);
}

// ---- Changing the text -----------------------------------------------------------------------

// The last position of the run of input positions that begins at position (position - 1
// when position is not an input position: the run is empty).
int FieldEditor::RunEnd(int position) const {
  if (!IsInputCharacter(w_.picture[position])) return position - 1;
  int end = position;
  while (end + 1 < w_.length && IsInputCharacter(w_.picture[end + 1])) ++end;
  return end;
}

void FieldEditor::DeleteAtCursor() {
  int end = RunEnd(w_.cursor);
  if (end >= w_.cursor) {
    std::memmove(w_.text + w_.cursor, w_.text + w_.cursor + 1, static_cast<size_t>(end - w_.cursor));
    w_.text[end] = ' ';
  }
  DrawText();
  PlaceCursor();
  console_.showcursor();
}

void FieldEditor::Store(uint8_t ch) {
  if (InsertMode) {
    int end = RunEnd(w_.cursor);
    if (end > w_.cursor)
      std::memmove(w_.text + w_.cursor + 1, w_.text + w_.cursor, static_cast<size_t>(end - w_.cursor));
  }
  w_.text[w_.cursor] = static_cast<char>(ch);
}

void FieldEditor::TypeCharacter(uint8_t ch) {
  if (!InsertMode) {
    const char one[2] = {static_cast<char>(ch), '\0'};
    if (!NoEcho) console_.writetext(one);
    Store(ch);
  } else {
    Store(ch);
    DrawText();
  }
  cursorright();
  PlaceCursor();
  console_.showcursor();
  w_.modified = true;
}

// The main keyboard's point in a point field: what was typed left of the cursor becomes
// the whole part, right-aligned before the point, and the cursor moves to the first
// decimal. Only the input positions before the point change, so literals stay.
void FieldEditor::AlignOnPoint() {
  const int point = w_.effectiveLength - w_.decimals - 1;
  if (point < 0 || w_.picture[point] != '.' || w_.cursor > point) return;

  char whole[kFieldBufferSize];
  int n = 0;
  for (int i = 0; i < w_.cursor; ++i)
    if (IsInputCharacter(w_.picture[i])) whole[n++] = w_.text[i];
  whole[n] = '\0';
  firstword(whole);
  if (whole[0] == '\0') std::memcpy(whole, "0", 2);
  int k = static_cast<int>(std::strlen(whole));
  for (int i = point - 1; i >= 0; --i)
    if (IsInputCharacter(w_.picture[i])) w_.text[i] = k > 0 ? whole[--k] : ' ';

  console_.hidecursor();
  console_.gotoxy(w_.column, w_.row);
  if (!NoEcho) {
    char shown[kFieldBufferSize];
    copypart(w_.text, 0, point, shown);
    console_.writetext(shown);
  }
  w_.cursor = point + 1;
  PlaceCursor();
  console_.showcursor();
}

// Types the paste in from the cursor on, as far as the field and its picture take it,
// without ever ending the field; says how much was left out.
void FieldEditor::Paste() {
  const std::string text = PasteCharacters(console_.TakePaste());
  size_t taken = 0;
  bool unstorable = false;
  // A yes/no answer is a key typed for it: a pasted Y would stand in the field, and the Esc
  // or Enter that follows would take it as the answer to a question (a delete, a pack)
  // that nobody answered.
  const bool typedOnly = w_.type == 'Y';
  for (; !typedOnly && taken < text.size() && !w_.filledByPaste; ++taken) {
    const uint8_t ch = static_cast<uint8_t>(text[taken]);
    if (ch == 0x00) {
      unstorable = true;
      break;
    }
    CharCheck check = CheckCharacter(w_.picture[w_.cursor], ch, w_.rules);
    if (!check.admitted) break;
    if (ch == '.' && w_.pointField) {
      AlignOnPoint();
      continue;
    }
    Store(check.ch);
    w_.modified = true;
    if (w_.cursor == w_.last) {
      w_.filledByPaste = true;
    } else {
      cursorright();
    }
  }
  DrawText();
  PlaceCursor();
  console_.showcursor();
  if (taken < text.size()) {
    char message[kMessageSize];
    PasteLeftOutMessage(text.size() - taken, unstorable, message);
    Reject(message);
    PlaceCursor();
  }
}

// ---- Drawing ---------------------------------------------------------------------------------

void FieldEditor::DrawText() {
  console_.hidecursor();
  console_.gotoxy(w_.column, w_.row);
  if (!NoEcho) console_.writetext(w_.text);
}

void FieldEditor::PlaceCursor() { console_.gotoxy(w_.column + w_.cursor, w_.row); }

}  // namespace zantp::console
