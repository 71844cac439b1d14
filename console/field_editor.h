// The field editor behind every input of the program: it shows a field's text at a screen
// position and lets the user edit it under a Picture (see picture.h), then hands back the
// text and the key that ended the editing. Which field comes next is the form's business.
//
// One FieldEditor exists for the run; it owns NoEcho, FieldCursorPos, InsertMode and the
// working set of the field being edited (not re-entrant). Invariants: the working text is
// always `length` characters while a field is edited, literals stay at their positions,
// and the result written to the caller's buffer is at most `length` characters and fits
// the buffer whatever was typed or pasted.
//
// The key that ends editfield:
//   0             the field was only displayed (edit 0, or a Picture without input positions)
//   Esc, Enter, Tab, Shift-Tab, Up, Down, PgUp, PgDn, Ctrl-Left, Ctrl-Right, Ctrl-Home,
//   Ctrl-End, Ctrl-PgUp, Ctrl-PgDn, F1, F2, Alt-C (the field-ending FieldExitKeys)
//   Left          on the first input position;  Right  on the last
//   a character   typed into the last position, as stored (0x1559 for y in a Y field)
//   a hot key     HotKeys::FindHotKey took it (PendingAction set; FormDone set and
//                 EditPass cleared through HotKeys::HotKeyEndsForm)
//   key::kQuit    the terminal went away: at once, whatever the field holds
//   key::kMouse   a click on another field of ClickFields (below), as Tab ends it
// A paste (key::kPaste) and a character the code page cannot store (key::kUnstorable)
// never end a field: the paste is typed in as far as it fits (in a Y field not at all, so
// that a yes/no answer is always typed), the character refused.
#pragma once

#include <cstdint>
#include <span>

#include "console/console.h"
#include "console/field_movement.h"
#include "console/hot_keys.h"
#include "console/picture.h"

namespace zantp::console {

// The keys that are never data in a field; seven of them edit (Backspace, Del, Home, End,
// Left, Right, Ins), the others end the field. Ended by 0.
extern const KeyCode kFieldExitKeys[];

class FieldEditor {
 public:
  // The console must outlive the editor; hotKeys may be nullptr (no key is a hot key).
  explicit FieldEditor(Console& console, HotKeys* hotKeys = nullptr)
      : console_(console), hot_keys_(hotKeys) {}
  FieldEditor(const FieldEditor&) = delete;
  FieldEditor& operator=(const FieldEditor&) = delete;

  Console& console() { return console_; }
  void SetHotKeys(HotKeys* hotKeys) { hot_keys_ = hotKeys; }

  // Set: editfield does not draw the field's text (the typed editors clear it on return).
  uint16_t NoEcho = 0;
  // The cursor position + 1 when editfield last returned; read by the field movement.
  int16_t FieldCursorPos = 1;
  // Typed characters are inserted; off at the start of every editfield.
  uint16_t InsertMode = 0;
  // The fields of the form around the field edited. While set, and while the field edited
  // is one of them, a left click in that field moves its cursor to the cell clicked (never
  // past the end of its text, as End would put it), and a click on another of them ends
  // the field with key::kMouse, LastClick saying where. Empty: the mouse does nothing.
  FormLayout ClickFields{};
  platform::MouseEvent LastClick{};
  // Set before editfield: its cursor starts at this screen column as a click there would
  // put it, instead of on the first position. Every editfield clears it.
  int StartColumn = 0;

  // Shows the field and, unless edit is 0, edits it. value holds the field's text (cut to
  // length) and receives the result; the field's length is cut to value.size() - 1 and to
  // 80. An empty Picture (or nullptr) counts as "X"; a shorter one is extended with its
  // last character. FieldType: S or M text (trailing blanks cut), I, R, G or B numeric
  // (decimal point, and the result cut at the cursor after typing), anything else plain.
  // Clears QuietInput on return and sets FieldCursorPos.
  void editfield(char FieldType, std::span<char> value, int row, int column, int length,
                 const char* Picture, int edit, int foreground, int background, KeyCode& ending);

 private:
  enum class KeyKind { kData, kControl, kEndsAtOnce };

  struct WorkingSet {
    char text[kFieldBufferSize];
    char picture[kFieldBufferSize];
    char type;
    int row, column, length;
    int foreground, background;
    int cursor;  // position in the field, from 0
    int first, last, effectiveLength;
    bool pointField;
    int decimals;
    NumberRules rules;
    bool modified, atStart, atEnd, otherKey;
    // A paste filled the last position and nothing has moved the cursor since: the field
    // is full with the cursor (shown on the last position) just past its end.
    bool filledByPaste;
    bool clicks;  // the field is one of ClickFields
    KeyCode endingKey;
  };

  void SetUp(char fieldType, std::span<const char> value, int row, int column, int length,
             const char* picture, int foreground, int background);
  bool FindInputPositions();
  void KeyLoop();
  void Finish(std::span<char> value, KeyCode& ending);

  KeyKind getfieldkey(KeyCode& key);
  bool TakeClick();
  void CursorToColumn(int column);
  bool OfferHotKey(KeyCode key);
  void Reject(const char* message);
  void cursorleft();
  void cursorright();

  void HandleControl(KeyCode key);
  void HandleData(KeyCode key);
  void TypeCharacter(uint8_t ch);
  void Store(uint8_t ch);
  void DeleteAtCursor();
  void CursorToEnd();
  void AlignOnPoint();
  void Paste();

  bool CursorMayRest(int position) const;
  int RunEnd(int position) const;
  void DrawText();
  void PlaceCursor();

  Console& console_;
  HotKeys* hot_keys_;
  WorkingSet w_{};
};

}  // namespace zantp::console
