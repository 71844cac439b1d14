/*
 * Scripted keys drive the typed editors on a simulated console, and the results are read back from
 * its screen cells, message line, beep count and read count. The plain tests at the top check the
 * conversion between numbers and text on its own; the fixture tests then follow a value through
 * display, typing, checking and the final redraw. The last group passes answer fields to
 * askquestion, where the ending key arrives in the console's LastKey. Where a test needs an
 * untouched screen, beep count or key queue for a second run, it builds its own FieldConsole.
 */
#include "console/typed_editors.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "console/answer_fields.h"
#include "console/date_checks.h"
#include "console/field_test_keys.h"
#include "console/number_text.h"

namespace zantp::console {
namespace {

using namespace zantp::console::testing;

constexpr int kRow = 10, kColumn = 30;

struct TypedEditors : ::testing::Test, FieldConsole {
  // Starts at a value no test expects back, so an editor that failed to set the ending key would
  // show up, also in display-only calls, which must set 0.
  KeyCode ending = 0xBAD;
  std::string Field(int length) const { return Cells(console, kRow, kColumn, length); }
};

// ---- Numbers ---------------------------------------------------------------------------------

TEST(NumberText, FormatsRightAlignedOrAsAsterisksWhateverTheValue) {
  // Must hold the widest text asked for below: 80 characters and the NUL.
  char text[kFieldBufferSize];
  FormatWhole(5, 8, text);
  EXPECT_STREQ(text, "       5");
  FormatWhole(123456789, 8, text);
  EXPECT_STREQ(text, "********");
  FormatWhole(-2147483648LL, 11, text);
  EXPECT_STREQ(text, "-2147483648");
  // INT64_MIN has no positive counterpart in int64_t, so getting its digits by plain negation
  // would overflow.
  FormatWhole(INT64_MIN, 80, text);
  EXPECT_EQ(std::string(text).size(), 80u);
  FormatReal(12.5, 9, 2, text);
  EXPECT_STREQ(text, "    12.50");
  // Written out, 1e308 with two decimals takes 309 + 1 + 2 = 312 characters, far more than the
  // buffer holds, so the width must be checked before anything is stored there.
  FormatReal(1e308, 80, 2, text);
  EXPECT_EQ(std::string(text), std::string(80, '*'));
  FormatReal(-1e300, 80, 79, text);
  EXPECT_EQ(std::string(text), std::string(80, '*'));
}

TEST(NumberText, ReadsBlanksOneSignAndDigitsAndStopsAtAnythingElse) {
  struct Case {
    const char* text;
    double number;
    int64_t whole;
  };
  // A sign counts only directly before the number: "- 5" and "+-5" give 0, while "12-3" stops at
  // the minus with 12. The whole-number reader drops a fraction, and it returns 3000000000
  // unwrapped, so a caller can still see that it exceeds 32 bits.
  const Case cases[] = {
      {"   12", 12, 12},       {"-5  ", -5, -5},        {"+7", 7, 7},         {"-", 0, 0},
      {"", 0, 0},            {"12-3", 12, 12},        {"- 5", 0, 0},        {"+-5", 0, 0},
      {"  3.75", 3.75, 3},   {".5", 0.5, 0},          {"********", 0, 0},   {"1 2", 1, 1},
      {"3000000000", 3e9, 3000000000LL},
      {"99999999999999999999999999999999", 1e32, INT64_MAX / 10 - 9},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ReadNumber(c.text), c.number) << '"' << c.text << '"';
    EXPECT_EQ(ReadWhole(c.text), c.whole) << '"' << c.text << '"';
  }
}

TEST_F(TypedEditors, EditlongShowsRightAlignedAndKeepsWhatWasTypedUpToTheCursor) {
  int32_t value = 5;
  editlong(fields, value, kRow, kColumn, 8, 0, 0, 7, ending);
  EXPECT_EQ(Field(8), "       5");
  EXPECT_EQ(ending, 0);
  // Display only must not wait for a key.
  EXPECT_EQ(device.reads, 0);

  // The result is 12, not 125 or 512: the 5 shown before takes no part once digits are typed.
  Script({"12", key::kEnter});
  editlong(fields, value, kRow, kColumn, 8, 1, 0, 7, ending);
  EXPECT_EQ(value, 12);
  EXPECT_EQ(ending, key::kEnter);
  EXPECT_EQ(Field(8), "      12");
}

TEST_F(TypedEditors, EditlongShowsATooWideValueAsAsterisksAndKeepsItWhenNothingIsTyped) {
  int32_t value = 123456789;
  // The cursor moves but no digit is typed. Asterisks read as 0, so storing the field's text here
  // would wipe out the value.
  Script({key::kRight, key::kEnter});
  editlong(fields, value, kRow, kColumn, 8, 1, 0, 7, ending);
  EXPECT_EQ(Field(8), "********");
  EXPECT_EQ(value, 123456789);
  Script({"42", key::kEnter});
  editlong(fields, value, kRow, kColumn, 8, 1, 0, 7, ending);
  EXPECT_EQ(value, 42);
}

TEST_F(TypedEditors, EditlongStoresZeroForALoneMinus) {
  int32_t value = 77;
  // Unlike the asterisks above, a minus counts as typed input, so the 0 it reads as replaces 77.
  Script({"-", key::kEnter});
  editlong(fields, value, kRow, kColumn, 8, 1, 0, 7, ending);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(Field(8), "       0");
}

TEST_F(TypedEditors, EditlongRefusesANumberBeyondItsRangeAndEditsAgain) {
  int32_t value = 7;
  // Ten digits fill the field; the range message comes, and the field is edited again.
  Script({"3000000000", key::kQuit});
  editlong(fields, value, kRow, kColumn, 10, 1, 0, 7, ending);
  EXPECT_EQ(MessageText(console), kLongRangeMessage);
  EXPECT_EQ(value, 7) << "nothing is stored before the number fits";
  EXPECT_EQ(ending, key::kQuit);

  FieldConsole f;
  f.Script({"3000000000", "12", key::kEnter});
  value = 7;
  f.console.QuietInput = 1;  // the range message is not silenced
  editlong(f.fields, value, kRow, kColumn, 10, 1, 0, 7, ending);
  EXPECT_EQ(value, 12);
  // The one beep belongs to the refused 3000000000; the accepted 12 adds none.
  EXPECT_EQ(f.device.beeps, 1);
}

TEST_F(TypedEditors, EditlongTakesItsBounds) {
  struct Case {
    const char* typed;
    int32_t stored;
  };
  // Both bounds are inclusive. The negative one fills all 11 positions and ends the field by
  // itself; the positive one has ten characters and needs the Enter.
  for (Case c : {Case{"2147483647", 2147483647}, Case{"-2147483648", INT32_MIN}}) {
    FieldConsole f;
    f.Script({c.typed, key::kEnter});
    int32_t value = 0;
    editlong(f.fields, value, kRow, kColumn, 11, 1, 0, 7, ending);
    EXPECT_EQ(value, c.stored) << c.typed;
    EXPECT_EQ(f.device.beeps, 0) << c.typed;
  }
}

TEST_F(TypedEditors, EditintChecksTheSixteenBitRange) {
  int16_t value = 1;
  // The check must come before narrowing: 40000 cut to 16 bits would be -25536, which lies within
  // the range.
  Script({"40000", key::kEnter, key::kQuit});
  editint(fields, value, kRow, kColumn, 6, 1, 0, 7, ending);
  EXPECT_EQ(MessageText(console), kIntRangeMessage);
  EXPECT_EQ(value, 1);

  FieldConsole f;
  f.Script({"-32768", key::kEnter});
  editint(f.fields, value, kRow, kColumn, 6, 1, 0, 7, ending);
  EXPECT_EQ(value, -32768);
}

TEST_F(TypedEditors, EditdoubleAlignsOnThePointAndEditfloatRoundsToSinglePrecision) {
  double d = 12.5;
  editdouble(fields, d, kRow, kColumn, 9, 2, 0, 0, 7, ending);
  EXPECT_EQ(Field(9), "    12.50");
  // No Enter is needed: the point sits in position 7 of 9, so typing it leads to the last two
  // positions, and 75 fills them.
  Script({"3.75"});
  editdouble(fields, d, kRow, kColumn, 9, 2, 1, 0, 7, ending);
  EXPECT_DOUBLE_EQ(d, 3.75);
  EXPECT_EQ(Field(9), "     3.75");

  float f = 0;
  Script({"0.1", key::kEnter});
  editfloat(fields, f, kRow, kColumn, 6, 3, 1, 0, 7, ending);
  // Compares with 0.1f because the double 0.1 is a different number and would not match the stored
  // float.
  EXPECT_EQ(f, 0.1f);
  EXPECT_EQ(Field(6), " 0.100");
}

// ---- Yes and no ------------------------------------------------------------------------------

TEST_F(TypedEditors, EditlogicalShowsNAndTakesYAtOnce) {
  uint16_t value = 0;
  editlogical(fields, value, kRow, kColumn, 0, 0, 7, ending);
  EXPECT_EQ(Field(1), "N");
  Script({"y"});
  editlogical(fields, value, kRow, kColumn, 1, 0, 7, ending);
  EXPECT_EQ(value, 1);
  // The low byte 0x59 is a capital Y although a small y was typed, so callers see the converted
  // key.
  EXPECT_EQ(ending, 0x1559);
  Script({key::kEnter});
  editlogical(fields, value, kRow, kColumn, 1, 0, 7, ending);
  EXPECT_EQ(value, 1) << "Enter answers with what is shown";
}

TEST_F(TypedEditors, EdityesnoKeepsAnUnknownCodeUnlessYOrNIsTyped) {
  struct Case {
    char code;
    std::vector<KeyCode> keys;
    char result;
  };
  // N emptied with Del becomes a blank, but '?' also shows as blank and survives Enter, so a blank
  // field alone does not decide what is stored.
  const Case cases[] = {
      {'Y', Keys({key::kEnter}), 'Y'}, {'Y', Keys({"n"}), 'N'},         {' ', Keys({"y"}), 'Y'},
      {'N', Keys({key::kDel, key::kEnter}), ' '}, {'?', Keys({key::kEnter}), '?'}, {'?', Keys({"n"}), 'N'},
  };
  for (const Case& c : cases) {
    FieldConsole f;
    f.device.later.assign(c.keys.begin(), c.keys.end());
    char code = c.code;
    edityesno(f.fields, code, kRow, kColumn, 1, 0, 7, ending);
    EXPECT_EQ(code, c.result) << c.code;
  }
}

// ---- Dates -----------------------------------------------------------------------------------

TEST_F(TypedEditors, AnInvalidDateIsEditedAgainUntilItIsValid) {
  char date[9] = "";
  // The six digits fill the field as 13/01/90, and month 13 is refused. Home then lets 12
  // overwrite only the month, giving 12/01/90.
  Script({"130190", key::kHome, "12", key::kEsc});
  editdate(fields, date, kRow, kColumn, 1, 0, 7, ending);
  EXPECT_STREQ(date, "12/01/90");
  EXPECT_EQ(ending, key::kEsc);
  EXPECT_EQ(device.beeps, 1) << "one \"Invalid Date Entered\"";

  Script({key::kEsc});
  char blank[9] = "";
  editdate(fields, blank, kRow, kColumn, 1, 0, 7, ending);
  EXPECT_STREQ(blank, kBlankDate) << "a blank date is accepted";
}

TEST_F(TypedEditors, TheQuitEventLeavesAnInvalidDateForTheTextItReplaced) {
  char date[9] = "06/15/90";
  // Typing 13 makes the date 13/15/90. Esc cannot leave it, and the quit event then brings back
  // 06/15/90.
  Script({"13", key::kEsc, key::kQuit});
  editdate(fields, date, kRow, kColumn, 1, 0, 7, ending);
  EXPECT_STREQ(date, "06/15/90");
  EXPECT_EQ(ending, key::kQuit);
  EXPECT_EQ(MessageText(console), kInvalidDateMessage);
}

TEST_F(TypedEditors, EuropeanDatesPutTheDayFirst) {
  char date[9] = "";
  Script({"311299"});
  editeurodate(fields, date, kRow, kColumn, 1, 0, 7, ending);
  EXPECT_STREQ(date, "31/12/99");
  // 12/31/99 would pass as month first; here 31 is the month, so it is refused.
  Script({"123199", key::kQuit});
  editeurodate(fields, date, kRow, kColumn, 1, 0, 7, ending);
  EXPECT_EQ(MessageText(console), kInvalidEuroDateMessage);
}

// ---- Text, NoEcho ----------------------------------------------------------------------------

TEST_F(TypedEditors, EditstringCutsALongerTextToTheFieldAndTypedEditorsClearNoEcho) {
  char text[20] = "Abcdefghij";
  fields.NoEcho = 1;
  Script({key::kEnter});
  editstring(fields, text, kRow, kColumn, 4, "X", 1, 0, 7, ending);
  EXPECT_STREQ(text, "Abcd");
  EXPECT_EQ(Field(4), "    ");
  EXPECT_EQ(fields.NoEcho, 0);
  // Shows the text without setting NoEcho again, which works only because the call before cleared
  // it.
  editstring(fields, text, kRow, kColumn, 4, "X", 0, 0, 7, ending);
  EXPECT_EQ(Field(4), "Abcd");
}

// ---- Questions -------------------------------------------------------------------------------

TEST_F(TypedEditors, AYesNoQuestionIgnoresOtherKeysSilentlyAndTakesYAtOnce) {
  uint16_t answer = 0;
  Script({"x", "y"});
  console.askquestion("Delete this record. Are you sure (Y/N)?", YesNoAnswer(fields, answer), true);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(console.LastKey, 0x1559);
  EXPECT_EQ(device.beeps, 1) << "the question's beep only";
  EXPECT_EQ(MessageText(console), "");
  // Ignoring the x silently must not leave later input silenced.
  EXPECT_EQ(console.QuietInput, 0);
}

TEST_F(TypedEditors, TheAnswerFieldStandsJustAfterTheQuestion) {
  uint16_t answer = 0;
  Script({key::kQuit});
  console.askquestion("Exit program? (Y/N): ", YesNoAnswer(fields, answer), false);
  // The 21-character question starts at column 29 and the answer follows it.
  EXPECT_EQ(Cells(console, 25, 29, 22), "Exit program? (Y/N): N");
  // At takes the column first, unlike Cells, which takes the row first. Column 50 is the answer's
  // cell: 29 + 21.
  EXPECT_EQ(console.screen().At(50, 25).attr, 0x70);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(console.LastKey, key::kQuit) << "the quit event ends the question as Esc would";
}

TEST_F(TypedEditors, ANumberQuestionTakesASignedCount) {
  int32_t count = 0;
  // The minus must be accepted as part of the count, and Enter ends the answer because three
  // characters do not fill the field.
  Script({"-25", key::kEnter});
  console.askquestion("Enter no. of records to skip (+ or -):", NumberAnswer(fields, count), false);
  EXPECT_EQ(count, -25);
  EXPECT_EQ(console.LastKey, key::kEnter);
}

}  // namespace
}  // namespace zantp::console
