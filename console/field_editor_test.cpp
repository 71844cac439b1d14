/*
 * Drives editfield over a headless console with scripted keys, pastes and clicks, and checks what
 * comes back against what is left on the screen. Cases that need nothing but one field, its keys
 * and its pastes are rows of a table that a single test walks, with a new console for each row.
 * Behaviour that spans several fields, or needs clicks, hot keys, a standing prompt or keys typed
 * ahead, has its own test on a fixture whose buffer carries the text from one edit to the next.
 * Input has to be queued before editfield is called, since the call returns only when the field
 * has ended.
 */
#include "console/field_editor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/field_test_keys.h"
#include "console/paste.h"

namespace zantp::console {
namespace {

using namespace zantp::console::testing;

// A 13-position field here covers columns 22 to 34, which leaves room on the same row for the
// second field that the click test puts at column 40.
constexpr int kRow = 12, kColumn = 22;
// The low byte is 'A' and the high byte, where a scan code would be, is 0. The table expects this
// key to be ignored but kEAcute, whose high byte is 0 as well, to be stored, so a missing scan
// code alone must not decide.
constexpr KeyCode kKeypadA = 0x0041;      // Alt with the keypad: no scan code
constexpr KeyCode kEAcute = 0x0082;       // e-acute as the console delivers it
// Both points carry the character 0x2E and differ only in the high byte. The table expects
// alignment from kMainPoint alone, so the editor has to compare whole KeyCodes here, not
// characters.
constexpr KeyCode kKeypadPoint = 0x532E;  // the keypad's point
constexpr KeyCode kMainPoint = 0x342E;

// The KeyCode that Keys gives for one character. The temporary string lives until the full
// expression ends, so its pointer is still good while Keys runs.
KeyCode Typed(char c) { return Keys({std::string(1, c).c_str()})[0]; }

// The rows are filled by position, so a new member belongs at the end, with a default, or every
// row shifts. For the same reason a row that needs pastes must also spell out shown, message and
// quiet before them.
struct EditCase {
  const char* what;
  char type;
  const char* start;
  int length;
  const char* picture;
  std::vector<KeyCode> keys;
  // This is the caller's buffer after type-dependent trimming: "J" over "Smith" gives "Jmith" in
  // an S field, but "Jmith" and eight blanks in a D field of 13 positions.
  const char* text;             // the result
  // For a field ended by filling it, this is the character as stored, not as typed: y in a Y field
  // gives 0x1559, whose low byte is the capital Y.
  KeyCode ending;
  // Counts from 1, so one character typed from the start gives 2. Filling the last position does
  // not move it past the field: "abc" in 3 positions gives 3.
  int cursorPos;                // FieldCursorPos on return
  // Needed where the screen keeps more than the result. Typing "12" over "345" in a number field
  // leaves "125" in the cells, while the result is cut at the cursor to "12".
  const char* shown = nullptr;  // the field's cells (nullptr: the result padded to length)
  // Compared in every case, so the empty default also demands that no message is left on the row.
  const char* message = "";     // what row 25 says afterwards
  // Sets QuietInput for the edit, and makes the test demand that the device never beeped.
  bool quiet = false;
  // The texts behind the key::kPaste entries of keys; the key only announces a paste, so a row
  // needs one text for each.
  std::vector<std::string> pastes = {};
};

// Each case edits one field at row 12, column 22 in black on light grey.
const std::vector<EditCase>& EditCases() {
  // Built on the first call and kept for the run, so the reference returned stays valid.
  static const std::vector<EditCase> cases = {
      // Overwrite, insert and the text type's trimming on a 13-position X field.
      {"overwrite replaces the character at the cursor", 'S', "Smith", 13, "X", Keys({"J", key::kEnter}),
       "Jmith", key::kEnter, 2},
      {"Ins then typing inserts", 'S', "Smith", 13, "X", Keys({key::kIns, "J", key::kEnter}), "JSmith",
       key::kEnter, 2},
      {"an insert drops the field's last character", 'S', "ABCDEFGHIJKLM", 13, "X",
       Keys({key::kIns, "x", key::kEnter}), "xABCDEFGHIJKL", key::kEnter, 2},
      {"a plain type keeps the trailing blanks", 'D', "Smith", 13, "X", Keys({"J", key::kEnter}),
       "Jmith        ", key::kEnter, 2},
      {"filling the last position ends with the character's KeyCode", 'S', "", 3, "X", Keys({"abc"}), "abc",
       Typed('c'), 3},
      {"Left on the first position ends the field", 'S', "Smith", 13, "X", Keys({key::kLeft}), "Smith",
       key::kLeft, 1},
      {"Right on the last position ends the field", 'S', "abc", 3, "X", Keys({key::kEnd, key::kRight}), "abc",
       key::kRight, 3},
      {"Backspace on the first position deletes under the cursor", 'S', "Smith", 13, "X",
       Keys({key::kBackspace, key::kEnter}), "mith", key::kEnter, 1},
      {"Backspace deletes left of the cursor", 'S', "Smith", 13, "X",
       Keys({key::kRight, key::kRight, key::kBackspace, key::kEnter}), "Sith", key::kEnter, 2},
      {"Del pulls the rest of the text left", 'S', "Smith", 13, "X",
       Keys({key::kRight, key::kDel, key::kEnter}), "Sith", key::kEnter, 2},
      {"End goes just after the text", 'S', "Smith", 13, "X", Keys({key::kEnd, "y", key::kEnter}), "Smithy",
       key::kEnter, 7},
      {"End on a blank field stays on position 0", 'S', "", 13, "X", Keys({key::kEnd, key::kEnter}), "",
       key::kEnter, 1},
      {"Home goes back to the first position", 'S', "Smith", 13, "X",
       Keys({key::kEnd, key::kHome, "J", key::kEnter}), "Jmith", key::kEnter, 2},
      {"a field-ending key hands itself back", 'S', "Smith", 13, "X", Keys({key::kCtrlPgDn}), "Smith",
       key::kCtrlPgDn, 1},

      // A date picture: the cursor skips the slashes, Del keeps them.
      {"typing skips the slashes", 'D', "", 8, "99/99/99", Keys({"1231", key::kEnter}), "12/31/  ", key::kEnter, 7},
      {"the cursor never rests on a slash", 'D', "12/25/90", 8, "99/99/99",
       Keys({key::kRight, key::kRight, key::kLeft, key::kEnter}), "12/25/90", key::kEnter, 2},
      {"typing into the last date position ends the field", 'D', "", 8, "99/99/99", Keys({"123456"}),
       "12/34/56", Typed('6'), 8},
      {"Del at position 0 keeps the slashes", 'D', "12/25/90", 8, "99/99/99", Keys({key::kDel, key::kEnter}),
       "2 /25/90", key::kEnter, 1},

      // Conversions and rejections.
      {"! makes letters capitals", 'S', "", 5, "!", Keys({"ab1", key::kEnter}), "AB1", key::kEnter, 4},
      {"Y makes y a capital and ends the one-position field", 'Y', "N", 1, "Y", Keys({"y"}), "Y", 0x1559, 1},
      // A message lasts until the next key; the quit event, which ends the field without
      // reading on, shows what the user sees meanwhile.
      {"Y refuses other letters with its message", 'Y', "N", 1, "Y", Keys({"x", key::kQuit}), "N", key::kQuit, 1,
       nullptr, kYesNoMessage},
      {"Y refuses silently under QuietInput", 'Y', "N", 1, "Y", Keys({"x", key::kEnter}), "N", key::kEnter, 1,
       nullptr, "", true},
      {"L takes T and F as well", 'Y', "", 2, "L", Keys({"tf"}), "TF", 0x2146, 2},
      {"L refuses with its message", 'Y', "", 2, "L", Keys({"x", key::kQuit}), "  ", key::kQuit, 1, nullptr,
       kLogicalMessage},
      {"# in a number field allows spaces and signs", 'I', "", 5, "#", Keys({"-1 2", key::kEnter}), "-1",
       key::kEnter, 5, "-1 2 "},
      {"# refuses letters with the signs message", 'I', "", 5, "#", Keys({"a", key::kQuit}), "     ", key::kQuit,
       1, nullptr, kSignsSpacesMessage},
      {"# of one position allows no signs", 'I', "", 1, "#", Keys({"-", key::kQuit}), " ", key::kQuit, 1, nullptr,
       kSpacesMessage},
      {"9 refuses spaces", 'I', "", 3, "9", Keys({" ", key::kQuit}), "   ", key::kQuit, 1, nullptr, kSignsMessage},
      {"9 of one position allows digits only", 'D', "", 1, "9", Keys({"+", key::kQuit}), " ", key::kQuit, 1,
       nullptr, kDigitsMessage},
      {"A takes letters and blanks only, without a word", 'S', "", 5, "A", Keys({"a1 b", key::kEnter}), "a b",
       key::kEnter, 4},
      {"N takes letters and digits", 'S', "", 5, "N", Keys({"a1-b", key::kEnter}), "a1b", key::kEnter, 4},
      {"a literal keeps its place in the text", 'S', "", 5, "(999)", Keys({"12", key::kEnter}), "(12 )",
       key::kEnter, 4},

      // A number keeps what was typed up to the cursor.
      {"a number is cut at the cursor after typing", 'I', "345", 3, "#", Keys({"12", key::kEnter}), "12",
       key::kEnter, 3, "125"},
      {"a number cut after Left", 'I', "", 5, "#", Keys({"123", key::kLeft, key::kEnter}), "12", key::kEnter,
       3, "123  "},
      {"an untouched number is left whole", 'I', "  345", 5, "#", Keys({key::kEnter}), "  345", key::kEnter, 1},

      // Decimal alignment on the main keyboard's point.
      {"the point aligns the whole part", 'R', "    12.50", 9, "######.##", Keys({"3", kMainPoint, key::kEnter}),
       "     3.", key::kEnter, 8, "     3.50"},
      {"after the point the decimals fill the field", 'R', "    12.50", 9, "######.##", Keys({"3.75"}),
       "     3.75", Typed('5'), 9},
      {"a point at the start gives 0", 'R', "    12.50", 9, "######.##", Keys({kMainPoint, "2", key::kEnter}),
       "     0.2", key::kEnter, 9, "     0.20"},
      {"the keypad's point is only a character", 'I', "", 4, "9", Keys({"1", kKeypadPoint, "5", key::kEnter}),
       "1.5", key::kEnter, 4},

      // Characters without a scan code, beyond ASCII, and those the code page cannot store.
      {"Alt with the keypad is ignored", 'S', "", 5, "X", Keys({kKeypadA, key::kEnter}), "", key::kEnter, 1},
      {"e-acute is typed into an X field", 'S', "", 5, "X", Keys({"Ren", kEAcute, key::kEnter}), "Ren\x82",
       key::kEnter, 5},
      {"! makes e-acute a capital", 'S', "", 5, "!", Keys({"ren", kEAcute, key::kEnter}), "REN\x90",
       key::kEnter, 5},
      {"an A field ignores e-acute", 'S', "", 5, "A", Keys({kEAcute, key::kEnter}), "", key::kEnter, 1},
      {"a character the code page cannot store is refused", 'S', "Smith", 13, "X",
       Keys({key::kUnstorable, key::kQuit}), "Smith", key::kQuit, 1, nullptr, kUnstorableMessage},
      {"and silently under QuietInput", 'S', "Smith", 13, "X", Keys({key::kUnstorable, key::kEnter}), "Smith",
       key::kEnter, 1, nullptr, "", true},

      // The quit event ends the field at once.
      {"the quit event ends the field", 'S', "Smith", 13, "X", Keys({"J", key::kQuit}), "Jmith", key::kQuit, 2},

      // Pastes are typed in as far as they fit and never end the field.
      {"a paste longer than the field stays in it", 'S', "", 13, "X", Keys({key::kPaste, key::kQuit}),
       "abcdefghijklm", key::kQuit, 13, nullptr, "Pasted text did not fit: 13 characters left out", false,
       {"abcdefghijklmnopqrstuvwxyz"}},
      {"typing goes on after a paste", 'S', "", 13, "X", Keys({key::kPaste, "!", key::kEnter}), "John!",
       key::kEnter, 6, nullptr, "", false, {"John"}},
      {"a paste goes in from the cursor", 'S', "Smith", 13, "X", Keys({key::kEnd, key::kPaste, key::kEnter}),
       "Smith-Jones", key::kEnter, 12, nullptr, "", false, {"-Jones"}},
      {"a paste in insert mode pushes the text right", 'S', "Smith", 13, "X",
       Keys({key::kIns, key::kPaste, key::kEnter}), "Dr Smith", key::kEnter, 4, nullptr, "", false, {"Dr "}},
      {"line ends and tabs of a paste become blanks", 'S', "", 20, "X", Keys({key::kPaste, key::kEnter}),
       "John Smith Jr", key::kEnter, 14, nullptr, "", false, {"\r\nJohn\r\nSmith\tJr\n"}},
      {"Backspace after a paste that filled the field takes its last character", 'S', "", 3, "X",
       Keys({key::kPaste, key::kBackspace, key::kEnter}), "ab", key::kEnter, 3, nullptr, "", false, {"abcd"}},
      {"a paste stops at a character the picture refuses", 'I', "", 5, "#", Keys({key::kPaste, key::kQuit}),
       "12", key::kQuit, 3, "12   ", "Pasted text did not fit: 3 characters left out", false, {"12a45"}},
      {"a paste stops at a character that cannot be stored", 'S', "", 10, "X", Keys({key::kPaste, key::kQuit}),
       "ab", key::kQuit, 3, nullptr, "A pasted character cannot be stored: 3 characters left out", false,
       {std::string("ab\0cd", 5)}},
      {"a paste that fills a number field keeps its last digit", 'I', "", 4, "#",
       Keys({key::kPaste, key::kIns, key::kEnter}), "1234", key::kEnter, 4, nullptr, "", false, {"1234"}},
      {"a paste aligns on its point", 'R', "", 9, "######.##", Keys({key::kPaste, key::kEnter}), "     3.75",
       key::kEnter, 9, nullptr, "", false, {"3.75"}},
      {"a paste into a question's field answers nothing", 'Y', "N", 1, "Y", Keys({key::kPaste, key::kEsc}), "N",
       key::kEsc, 1, nullptr, "", true, {"yes"}},
      {"and says so outside a question", 'Y', "N", 1, "Y", Keys({key::kPaste, key::kQuit}), "N", key::kQuit, 1,
       nullptr, "Pasted text did not fit: 1 character left out", false, {"y"}},
  };
  return cases;
}

// The row's description goes into the trace, because one test covers the whole table and a failure
// would otherwise not tell which row it came from.
TEST(FieldEditor, EditsUnderItsPictureAndEndsOnTheRightKey) {
  for (const EditCase& c : EditCases()) {
    SCOPED_TRACE(c.what);
    // A new console, device and editor for each row: a message, a beep count or unread keys of one
    // row must not reach the next.
    FieldConsole f;
    // These keys arrive while the editor waits. Keys placed in ahead instead could be flushed by a
    // message, and the rest of the row would be lost.
    f.device.later.assign(c.keys.begin(), c.keys.end());
    f.device.pastes.assign(c.pastes.begin(), c.pastes.end());
    f.console.QuietInput = c.quiet;
    // editfield cuts the field to the buffer's size less one, so the buffer must be larger than
    // the longest field of the table or the row would test a shorter field.
    char value[kFieldBufferSize];
    std::snprintf(value, sizeof value, "%s", c.start);
    // A value that no row expects, so an editfield that returned without setting the ending key
    // would fail the comparison.
    KeyCode ending = 0xBAD;
    f.fields.editfield(c.type, value, kRow, kColumn, c.length, c.picture, 1, 0, 7, ending);

    EXPECT_EQ(std::string(value), c.text);
    EXPECT_EQ(ending, c.ending);
    EXPECT_EQ(f.fields.FieldCursorPos, c.cursorPos);
    std::string shown = c.shown != nullptr ? c.shown : std::string(c.text);
    // The default for shown is the trimmed result, while the editor draws the whole field: "Jmith"
    // needs eight blanks to match 13 cells.
    shown.resize(static_cast<size_t>(c.length), ' ');
    EXPECT_EQ(Cells(f.console, kRow, kColumn, c.length), shown);
    // Background 7 in the high four bits and foreground 0 in the low four, as passed to editfield.
    // At takes the column first, unlike Cells.
    EXPECT_EQ(f.console.screen().At(kColumn, kRow).attr, 0x70);
    EXPECT_EQ(MessageText(f.console), c.message);
    if (c.quiet) {
      EXPECT_EQ(f.device.beeps, 0);
    }
    // Keys left over mean that the field ended too early, which the text and the ending key alone
    // might not show.
    EXPECT_TRUE(f.device.later.empty()) << f.device.later.size() << " keys left";
    // editfield clears QuietInput itself, so a caller has to set it again before each field that
    // should stay quiet.
    EXPECT_EQ(f.console.QuietInput, 0);
    // Holds for the rows that press Ins too: the cursor's shape is restored on return although
    // InsertMode keeps its value.
    EXPECT_EQ(f.console.screen().CursorStart() & 0x0F, 6) << "the normal cursor on return";
  }
}

// Deriving from FieldConsole lets the tests name device, console and fields directly. value is
// both input and result, so a second Edit in a test starts from what the first one left.
struct FieldEditorFixture : ::testing::Test, FieldConsole {
  char value[kFieldBufferSize] = "Smith";
  KeyCode ending = 0xBAD;

  // The type is fixed to S, so results come back without trailing blanks; tests of other types
  // call editfield themselves.
  void Edit(int edit = 1, const char* picture = "X", int length = 13) {
    fields.editfield('S', value, kRow, kColumn, length, picture, edit, 0, 7, ending);
  }
};

TEST_F(FieldEditorFixture, DisplayOnlyDrawsMergesLiteralsReadsNoKeyAndEndsWithZero) {
  std::snprintf(value, sizeof value, "%s", "12 25");
  fields.editfield('D', value, kRow, kColumn, 8, "99/99/99", 0, 0, 7, ending);
  // The slash replaces the blank at position 2, and another goes into position 5 beyond the text
  // given. The two trailing blanks stay because D is not a text type.
  EXPECT_STREQ(value, "12/25/  ");
  EXPECT_EQ(ending, 0);
  // Display must not touch the input at all; a key read here would be lost to the next field.
  EXPECT_EQ(device.reads, 0);
  EXPECT_EQ(Cells(console, kRow, kColumn, 8), "12/25/  ");

  std::snprintf(value, sizeof value, "%s", "ab   ");
  Edit(0);
  // Trailing blanks are cut from an S field even when it is only shown, so display alone can
  // change the caller's buffer.
  EXPECT_STREQ(value, "ab");
  EXPECT_EQ(device.reads, 0);
}

TEST_F(FieldEditorFixture, EveryFieldStartsInOverwriteWithTheNormalCursor) {
  Script({key::kIns, key::kEnter});
  Edit();
  // Insert mode is still readable after the return; it is the start of the next editfield that
  // turns it off.
  EXPECT_EQ(fields.InsertMode, 1);
  EXPECT_EQ(console.screen().CursorStart() & 0x0F, 6);
  Script({"J", key::kEnter});
  Edit();
  EXPECT_EQ(fields.InsertMode, 0);
  // Had insert mode survived from the first field, the result would be "JSmith".
  EXPECT_STREQ(value, "Jmith");
}

TEST_F(FieldEditorFixture, ARejectionMessageGoesWithTheNextKeyAndTheStandingPromptComesBackQuietly) {
  console.SetStandingPrompt("Searching");
  // x is refused with a message and y then fills the only position, so reading y is what removes
  // the message.
  Script({"x", "y"});
  fields.editfield('Y', value, kRow, kColumn, 1, "Y", 1, 0, 7, ending);
  EXPECT_STREQ(value, "Y");
  // Seen after the field has ended: the refusal did not replace the standing prompt for good, it
  // only covered it.
  EXPECT_EQ(MessageText(console), "Searching");
  EXPECT_EQ(device.beeps, 1) << "the rejection beeps, the standing prompt does not";
  EXPECT_EQ(console.MessageShown, 0);
}

// A form of two fields on row 12: the one edited at column 22 and another at column 40.
TEST_F(FieldEditorFixture, AClickMovesInTheFieldEndsItOnAnotherFieldOfTheFormAndIsNothingElsewhere) {
  // Element 0 holds the field count, 2, in its row. The second field covers columns 40 to 49, so a
  // click at column 45 falls inside it.
  const FieldDef layout[] = {{2, 0, 0}, {kRow, kColumn, 13}, {kRow, 40, 10}};
  // ClickFields is a span and copies nothing, so layout must live as long as fields are edited
  // with it.
  fields.ClickFields = layout;
  using platform::MouseEvent;
  // In the field: the cursor goes to the cell clicked, never past the end of the text.
  device.later = {device.Click(kColumn + 2, kRow), Typed('X'), device.Click(kColumn + 12, kRow), Typed('s'),
                  key::kEnter};
  Edit();
  // The click on column 24 is position 2, where X replaces the i. Column 34 lies beyond the text,
  // so that click puts the cursor just after the h, where s is added.
  EXPECT_STREQ(value, "SmXths");
  EXPECT_EQ(ending, key::kEnter);

  // Elsewhere, with another button, or a release: nothing, and no character typed.
  device.later = {device.Click(5, 5), device.Click(40, kRow, MouseEvent::kRight),
                  device.Click(40, kRow, MouseEvent::kLeft, false), device.Click(45, kRow, MouseEvent::kWheelDown),
                  Typed('J'), key::kEnter};
  Edit();
  // J landed on the first position, so none of the four mouse events before it moved the cursor;
  // the right click and the release were even on the other field.
  EXPECT_STREQ(value, "JmXths");
  EXPECT_EQ(ending, key::kEnter);

  // On the other field: the field ends as on Tab, with its text kept as typed.
  device.later = {Typed('A'), device.Click(45, kRow)};
  Edit();
  EXPECT_EQ(ending, key::kMouse);
  EXPECT_STREQ(value, "AmXths");
  // Gives the form the cell clicked, from which fieldat can find the field to go to.
  EXPECT_EQ(fields.LastClick, (MouseEvent{MouseEvent::kLeft, true, 45, kRow}));
  // The position is where typing A left the cursor; the click on the other field does not change
  // it.
  EXPECT_EQ(fields.FieldCursorPos, 2);

  // Where the click put it, the next field's cursor starts, once.
  fields.StartColumn = kColumn + 3;
  // Column 25 is position 3, so Z replaces the t of "AmXths".
  Script({"Z", key::kEnter});
  Edit();
  EXPECT_STREQ(value, "AmXZhs");
  // If it stayed set, each later field would start at this column as well.
  EXPECT_EQ(fields.StartColumn, 0);

  // A field not of the form (the answer of a question) takes no click.
  char answer[2] = "N";
  // ClickFields is still set, but the field at row 25, column 60 is not in it. The click on column
  // 45, which ended the field earlier, must therefore be passed over so that y gives the answer.
  device.later = {device.Click(45, kRow), Typed('y')};
  fields.editfield('Y', answer, 25, 60, 1, "Y", 1, 0, 7, ending);
  EXPECT_STREQ(answer, "Y");
  // The click was consumed and not just passed over; left in the device, it could act on a later
  // field.
  EXPECT_TRUE(device.mice.empty());
}

TEST_F(FieldEditorFixture, NoEchoLeavesTheScreenAlone) {
  fields.NoEcho = 1;
  Script({"secret", key::kEnter});
  Edit();
  // Six characters typed over the five of "Smith", so nothing of the starting text remains in the
  // result.
  EXPECT_STREQ(value, "secret");
  // Neither the typed characters nor the "Smith" that the field started with may be drawn.
  EXPECT_EQ(Cells(console, kRow, kColumn, 13), std::string(13, ' '));
}

TEST_F(FieldEditorFixture, AHotKeyEndsTheFieldAndTheFormWithPendingActionSet) {
  TestHotKeys hot;
  // The editor keeps only the pointer, so hot has to outlive the edits that follow.
  fields.SetHotKeys(&hot);
  Script({"J", 0x1E00});
  Edit();
  EXPECT_EQ(ending, 0x1E00);
  // What was typed before the hot key is still handed back, so the form does not lose it.
  EXPECT_STREQ(value, "Jmith");
  EXPECT_EQ(hot.PendingAction, "Add");
  EXPECT_TRUE(hot.FormDone);
  EXPECT_FALSE(hot.EditPass);
}

TEST_F(FieldEditorFixture, HotKeysAreOrdinaryKeysInMenuMode) {
  TestHotKeys hot;
  // With a menu active, 0x1E00, which ends the field in the test above, is read and the editing
  // goes on until Enter.
  hot.MenuActive = true;
  fields.SetHotKeys(&hot);
  Script({0x1E00, 0x1F13, key::kEnter});
  Edit();
  EXPECT_EQ(ending, key::kEnter);
  EXPECT_EQ(hot.PendingAction, "");
  EXPECT_FALSE(hot.FormDone);
}

TEST_F(FieldEditorFixture, TheQuitEventIsOfferedAsAHotKeyAndStaysPending) {
  TestHotKeys hot;
  // Puts the quit event in the table as a hot key, so that it sets PendingAction and FormDone like
  // any other.
  hot.table.push_back({key::kQuit, "Quit"});
  fields.SetHotKeys(&hot);
  Script({key::kQuit});
  Edit();
  EXPECT_EQ(ending, key::kQuit);
  EXPECT_EQ(hot.PendingAction, "Quit");
  EXPECT_TRUE(hot.FormDone);
  // Every later field ends at once without waiting for a key that will never come.
  Edit();
  EXPECT_EQ(ending, key::kQuit);
}

TEST_F(FieldEditorFixture, APasteIntoTheLastFieldOfTheFormNeverEndsIt) {
  // Field 8 of the record form: 56 positions at row 22, column 15.
  value[0] = '\0';
  // The first paste fills the 56 positions and leaves out 244 characters. The second finds the
  // field full and leaves out all 4 of its own.
  Script({key::kPaste, key::kPaste, key::kEnter}, {std::string(300, 'n'), "more"});
  fields.editfield('S', value, 22, 15, 56, "X", 1, 0, 7, ending);
  EXPECT_EQ(ending, key::kEnter);
  // The second paste must not overwrite the last n: the cursor is shown on that position, but
  // after a paste that filled the field it counts as past the end.
  EXPECT_EQ(std::string(value), std::string(56, 'n'));
  EXPECT_EQ(device.reads, 3) << "both pastes and Enter were read by this one field";
  EXPECT_EQ(device.beeps, 2) << "each paste said what it left out";
}

TEST_F(FieldEditorFixture, APasteTypedAheadOfARefusalIsKeptWithItsText) {
  value[0] = '\0';
  // The a is refused by the number field while the paste is already waiting behind it, so a
  // refusal that flushed the input would take the paste too.
  device.ahead = {Typed('a'), key::kPaste};  // the refusal asks nothing: the paste stays
  device.pastes = {"99999", "12"};
  Script({key::kPaste, key::kEnter});
  fields.editfield('I', value, kRow, kColumn, 5, "#", 1, 0, 7, ending);
  // "99999" fills the five positions and the later "12" no longer fits. If the first paste had
  // been lost with its text, "12" would be the result.
  EXPECT_STREQ(value, "99999");
}

TEST(RefusePaste, SaysThatAllOfItWasLeftOut) {
  FieldConsole f;
  f.device.pastes.push_back("John\nSmith");
  RefusePaste(f.console);
  // The line end counts as a character: 4 and 1 and 5 make 10.
  EXPECT_EQ(MessageText(f.console), "Pasted text did not fit: 10 characters left out");
  // The refused text must leave the device, or the next key::kPaste would deliver it in place of
  // its own.
  EXPECT_TRUE(f.device.pastes.empty());
}

TEST(FieldEditorBounds, TheFieldIsCutToTheCallersBufferAndTheTextToTheField) {
  FieldConsole f;
  f.Script({key::kPaste, key::kEnter}, {std::string(100, 'z')});
  // Six bytes cut the 13 positions asked for to 5, keeping one for the terminator. With no
  // terminator in the array, the starting text has to be read by the span's size.
  char small[6] = {'a', 'b', 'c', 'd', 'e', 'f'};  // not even terminated
  KeyCode ending = 0;
  f.fields.editfield('S', small, kRow, kColumn, 13, "X", 1, 0, 7, ending);
  EXPECT_STREQ(small, "zzzzz");
  EXPECT_EQ(ending, key::kEnter);
}

}  // namespace
}  // namespace zantp::console
