/*
 * Drives the form with scripted keys and checks the criteria buffer, the screen and the shared
 * state afterwards. Keys and TypeText append to one script, which the field editor reads through
 * the console, while ShellHotKeys plays the shell and changes the same pending action and
 * FormState that the form reads. Nearly every script ends in Esc because other ordinary keys leave
 * the form open.
 */
#include "forms/criteria_form.h"

#include <gtest/gtest.h>

#include <array>

#include "forms/form_test_support.h"
#include "platform/key_codes.h"
#include "platform/test_console_device.h"
#include "platform/test_file_systems.h"

namespace zantp::forms {
namespace {

namespace key = platform::key;
using platform::KeyCode;
using testing::TypeText;

constexpr KeyCode kAltC = 0x2E00, kAltN = 0x3100, kAltX = 0x2D00;
// Each slot is its field's length plus one NUL, so field 2 starts at 13 + 1 = 14 and field 8 ends
// at 213 + 56 + 1 = 270, the size of the criteria buffer.
constexpr std::array<int, 8> kOffsets = {0, 14, 41, 91, 130, 149, 164, 213};

// The shell's side of the hot keys in form mode: Alt-N "Next", and Alt-X and the quit event
// "Quit"; a hot key ends the field and the form.
struct ShellHotKeys final : console::HotKeys {
  std::string_view& pending;
  uint16_t& menuActive;
  FormState& state;
  ShellHotKeys(std::string_view& p, uint16_t& m, FormState& s) : pending(p), menuActive(m), state(s) {}
  bool HotKeysLive() override { return menuActive == 0; }
  bool FindHotKey(KeyCode k) override {
    if (k != kAltN && k != kAltX && k != key::kQuit) return false;
    pending = k == kAltN ? "Next" : "Quit";
    return true;
  }
  // These are the two changes the form has to undo when it ignores a hot key.
  void HotKeyEndsForm() override {
    state.FormDone = 1;
    state.EditPass = 0;
  }
};

// Members are built in the order declared, so the console and the hot keys stand before the field
// editor, and the editor before the forms that use it.
struct CriteriaFormFixture : ::testing::Test {
  platform::TestConsoleDevice device;
  console::Console console{device};
  FormState state;
  std::array<uint8_t, 270> criteria{};
  std::array<uint8_t, 272> record{};
  std::string_view pending;
  uint16_t menuActive = 0;
  ShellHotKeys hotKeys{pending, menuActive, state};
  console::FieldEditor fields{console, &hotKeys};
  platform::MemFileSystem files;
  RecordForm recordForm{console, files, fields, state, SlotsIn(record.data()), pending, menuActive, ""};
  CriteriaForm form{console, fields, state, recordForm, SlotsIn(criteria.data()), pending, menuActive, "Quit"};

  static RecordSlots SlotsIn(uint8_t* bytes) {
    RecordSlots slots;
    // Slots count from 0 but layout fields from 1, since layout element 0 holds the field count.
    for (int k = 0; k < 8; ++k) slots[k] = {bytes + kOffsets[k], kRecordFormLayout[k + 1].length};
    return slots;
  }
  std::string Criterion(int k) { return std::string(SlotText(SlotsIn(criteria.data())[k - 1])); }
  void Put(int k, const char* text) { StoreSlotText(SlotsIn(criteria.data())[k - 1], text); }
  void Keys(std::initializer_list<KeyCode> keys) { device.later.insert(device.later.end(), keys); }
  // The screen file is not under test here: FormShown keeps the form from looking.
  void SetUp() override { state.FormShown = 1; }
};

TEST_F(CriteriaFormFixture, DrawsEveryCriterionAndEditsUntilEscWhichKeepsWhatWasTyped) {
  Put(3, "Main");
  Keys({key::kEnter});
  // Enter has moved to field 2, so the text lands there; field 3 is only drawn, which is enough to
  // put "Main" on the screen.
  TypeText(device.later, "SM");
  Keys({key::kEsc});
  EXPECT_TRUE(form.Run());
  EXPECT_EQ(Criterion(2), "SM");
  EXPECT_EQ(Criterion(3), "Main");
  EXPECT_EQ(testing::RowText(console, 14, 23, 4), "Main");
  EXPECT_EQ(state.CurrentField, 2);
}

TEST_F(CriteriaFormFixture, EnterAndTabNeverEndTheFormAndEnterOnTheLastFieldStaysThere) {
  // Seven Enters lead from field 1 to field 8; the two further Enters and the Tab must all leave
  // the form there, ready for the "z".
  for (int i = 0; i < 7; ++i) Keys({key::kEnter});
  Keys({key::kEnter, key::kEnter, key::kTab});
  TypeText(device.later, "z");
  Keys({key::kEsc});
  EXPECT_TRUE(form.Run());
  EXPECT_TRUE(device.later.empty());
  EXPECT_EQ(Criterion(8), "z");
}

TEST_F(CriteriaFormFixture, StepsFromAFullLastFieldBackToTheFirst) {
  for (int i = 0; i < 7; ++i) Keys({key::kEnter});
  // The 56th character fills field 8 and ends it, which takes CurrentField to 9 and round to 1, so
  // the "A" goes into field 1.
  TypeText(device.later, std::string(56, 'n') + "A");
  Keys({key::kEsc});
  form.Run();
  EXPECT_EQ(Criterion(1), "A");
  EXPECT_EQ(state.CurrentField, 1);
}

TEST_F(CriteriaFormFixture, AltCEmptiesEveryCriterionAndStartsAgainAtFieldOne) {
  for (int k = 1; k <= 8; ++k) Put(k, "old");
  // Alt-C is pressed in field 3, so the "J" in field 1 shows that the form started again and did
  // not just empty the fields.
  Keys({key::kEnter, key::kEnter, kAltC});
  TypeText(device.later, "J");
  Keys({key::kEsc});
  EXPECT_TRUE(form.Run());
  EXPECT_EQ(Criterion(1), "J");
  for (int k = 2; k <= 8; ++k) EXPECT_EQ(Criterion(k), "") << k;
  EXPECT_EQ(testing::RowText(console, 22, 15, 3), "   ") << "the emptied fields are drawn again";
}

TEST_F(CriteriaFormFixture, AHotKeyIsIgnoredAndTheFormGoesOnAsItWas) {
  // Alt-N comes in field 2. Had EditPass stayed 0, the form would draw the fields again and start
  // over at field 1.
  Keys({key::kEnter, kAltN});
  TypeText(device.later, "SM");
  Keys({key::kTab});
  TypeText(device.later, "Ma");
  Keys({key::kEsc});
  EXPECT_TRUE(form.Run());
  EXPECT_EQ(pending, "") << "the pending action is emptied again";
  EXPECT_EQ(Criterion(2), "SM") << "still in field 2 after the hot key";
  EXPECT_EQ(Criterion(3), "Ma") << "and Tab still moves";
}

TEST_F(CriteriaFormFixture, AltXAndTheQuitEventEndTheFormAsEscDoes) {
  for (KeyCode ending : {kAltX, key::kQuit}) {
    // The first round leaves "Quit" pending, and with that still set the next Run would return
    // false before reading a key.
    pending = {};
    TypeText(device.later, "Al");
    Keys({ending, key::kEsc});
    EXPECT_FALSE(form.Run());
    EXPECT_EQ(Criterion(1), "Al");
    // The one key left is the Esc after the ending key.
    EXPECT_EQ(device.later.size(), 1u) << "nothing more is read";
    EXPECT_EQ(pending, "Quit");
    device.later.clear();
  }
}

TEST_F(CriteriaFormFixture, ShowsTheScreenFileWhenFormShownIsClear) {
  state.FormShown = 0;
  Keys({key::kEsc});
  form.Run();
  EXPECT_EQ(state.FormShown, 1);
  EXPECT_EQ(testing::RowText(console, 2, 1, 22), "Screen ZANTP not found");
}

TEST(EmptyCriteria, EmptiesAllEightSlotsToTheirEnds) {
  // The slots lie end to end over all 270 bytes, so a single 'x' left over would mean a slot was
  // not cleared to its end.
  std::array<uint8_t, 270> bytes;
  bytes.fill('x');
  EmptyCriteria(CriteriaFormFixture::SlotsIn(bytes.data()));
  for (uint8_t b : bytes) EXPECT_EQ(b, 0);
}

}  // namespace
}  // namespace zantp::forms
