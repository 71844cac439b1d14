#include "forms/record_form.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "platform/test_console_device.h"
#include "forms/form_test_support.h"
#include "forms/move_by_key.h"
#include "platform/test_file_systems.h"

namespace zantp::forms {
namespace {

namespace key = platform::key;
using platform::KeyCode;
using testing::RowText;
using testing::TypeText;

// Eight slots laid out as the data file's record lays them out.
constexpr std::array<int, 8> kOffsets = {0, 14, 41, 91, 130, 149, 164, 213};

// The shell's side of the hot keys: Alt-N only, in form mode.
struct AltNOnly final : console::HotKeys {
  std::string_view& pending;
  uint16_t& menuActive;
  RecordForm* form = nullptr;
  AltNOnly(std::string_view& p, uint16_t& m) : pending(p), menuActive(m) {}
  bool HotKeysLive() override { return menuActive == 0; }
  bool FindHotKey(KeyCode k) override {
    if (k != 0x3100) return false;
    pending = "Next";
    return true;
  }
  void HotKeyEndsForm() override { form->EndByHotKey(); }
};

struct RecordFormFixture : ::testing::Test {
  platform::TestConsoleDevice device;
  console::Console console{device};
  FormState state;
  std::array<uint8_t, 272> record{};
  std::string_view pending;
  uint16_t menuActive = 1;
  AltNOnly hotKeys{pending, menuActive};
  console::FieldEditor fields{console, &hotKeys};
  platform::MemFileSystem files;
  RecordForm form{console, files, fields, state, Slots(), pending, menuActive, ""};

  RecordSlots Slots() {
    RecordSlots slots;
    for (int k = 0; k < 8; ++k) slots[k] = {record.data() + kOffsets[k], kRecordFormLayout[k + 1].length};
    return slots;
  }
  void Put(int k, const char* text) { StoreSlotText(Slots()[k - 1], text); }
  std::string FieldOnScreen(int k) {
    const FieldDef& f = kRecordFormLayout[k];
    return RowText(console, f.row, f.column, f.length);
  }
  void SetUp() override {
    // The screen file is not under test here: FormShown keeps the form from looking.
    state.FormShown = 1;
    hotKeys.form = &form;
  }
};

TEST_F(RecordFormFixture, InMenuModeDrawsEveryFieldInBlackOnGreyAndReadsNoKey) {
  Put(1, "Ann");
  Put(2, "Smith");
  Put(8, "a note");
  form.Run();
  EXPECT_EQ(device.reads, 0);
  EXPECT_EQ(console.LastKey, 0);
  EXPECT_EQ(FieldOnScreen(1), "Ann          ");
  EXPECT_EQ(FieldOnScreen(2), "Smith" + std::string(21, ' '));
  EXPECT_EQ(FieldOnScreen(8).substr(0, 6), "a note");
  EXPECT_EQ(console.screen().At(22, 12).attr, 0x70);
  EXPECT_EQ(console.screen().At(70, 22).attr, 0x70);
}

TEST_F(RecordFormFixture, AFieldWithoutItsNulIsShownCutToItsLengthAndStaysAsItWas) {
  // A damaged record: field 1's slot has no NUL, field 3 has bytes after its NUL.
  std::memset(record.data(), 'Q', 14);
  std::memcpy(record.data() + 41, "Main St\0junk", 12);
  const auto before = record;
  menuActive = 0;
  device.later = {key::kEsc};
  form.Run();
  EXPECT_EQ(FieldOnScreen(1), std::string(13, 'Q'));
  EXPECT_EQ(FieldOnScreen(2), std::string(26, ' ')) << "field 1 must not run into field 2";
  EXPECT_EQ(record, before);
}

TEST_F(RecordFormFixture, InFormModeEditsFromFieldOneAndWritesBackOnlyWhatChanged) {
  Put(1, "Ann");
  record[14 + 20] = 'z';  // a stray byte after field 2's NUL, in a field nobody edits
  menuActive = 0;
  TypeText(device.later, "Bob");
  device.later.push_back(key::kEnter);
  device.later.push_back(key::kCtrlEnd);  // in field 2
  form.Run();
  EXPECT_EQ(console.LastKey, key::kCtrlEnd);
  EXPECT_EQ(state.CurrentField, 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(record.data())), "Bob");
  EXPECT_EQ(record[14 + 20], 'z');
  // The field written back carries NULs to the end of its slot.
  for (int i = 3; i < 14; ++i) EXPECT_EQ(record[i], 0) << i;
}

TEST_F(RecordFormFixture, TrailingBlanksOfAStoredFieldAreNoChange) {
  Put(3, "12 Elm   ");
  const auto before = record;
  menuActive = 0;
  device.later = {key::kEnter, key::kEnter, key::kEsc};  // through fields 1 and 2, Esc in 3
  form.Run();
  EXPECT_EQ(record, before);
}

TEST_F(RecordFormFixture, EnterOnTheLastFieldAndAFullLastFieldBothEndTheFormWithEnter) {
  for (bool typeFull : {false, true}) {
    SCOPED_TRACE(typeFull ? "full field 8" : "Enter on field 8");
    menuActive = 0;
    device.later.clear();
    for (int i = 0; i < 7; ++i) device.later.push_back(key::kEnter);
    if (typeFull)
      TypeText(device.later, std::string(56, 'n'));
    else
      device.later.push_back(key::kEnter);
    form.Run();
    EXPECT_EQ(console.LastKey, key::kEnter);
    EXPECT_EQ(state.FormDone, 1);
    EXPECT_TRUE(device.later.empty());
  }
}

TEST_F(RecordFormFixture, AHotKeyEndsTheFormAtOnceKeepingWhatWasTyped) {
  menuActive = 0;
  for (int i = 0; i < 7; ++i) device.later.push_back(key::kEnter);
  TypeText(device.later, "memo");
  device.later.push_back(0x3100);
  device.later.push_back(key::kEnter);  // never read
  form.Run();
  EXPECT_EQ(console.LastKey, 0x3100);
  EXPECT_EQ(device.later.size(), 1u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(record.data() + 213)), "memo");
}

TEST_F(RecordFormFixture, TheQuitEventEndsTheFormKeepingWhatWasTyped) {
  menuActive = 0;
  TypeText(device.later, "Al");
  device.later.push_back(key::kQuit);
  form.Run();
  EXPECT_EQ(console.LastKey, key::kQuit);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(record.data())), "Al");
}

TEST_F(RecordFormFixture, ShowsTheScreenFileOnceUntilFormShownIsCleared) {
  state.FormShown = 0;
  form.Run();
  EXPECT_EQ(state.FormShown, 1);
  // Neither the current folder nor an empty program folder has the file: the form says so
  // on row 2 and goes on.
  EXPECT_EQ(RowText(console, 2, 1, 22), "Screen ZANTP not found");
  console.gotoxy(1, 2);
  console.writetext("                      ");
  form.Run();
  EXPECT_EQ(RowText(console, 2, 1, 22), std::string(22, ' '));
}

TEST(PageList, HasOnePageThatIsItsOwnNextAndPrevious) {
  EXPECT_EQ(PageCount(), 1);
  EXPECT_EQ(NextPage(1), 1);
  EXPECT_EQ(PrevPage(1), 1);
  EXPECT_EQ(NextPage(5), 5) << "a page not in the list stays";
  EXPECT_EQ(PrevPage(5), 5);
}

// Field 2 (last name) is row 12 from column 46; field 4 (city) row 15 from column 16.
TEST_F(RecordFormFixture, AClickOnAFieldGoesThereWithTheCursorWhereTheClickWas) {
  Put(2, "Smith");
  Put(4, "Springfield");
  menuActive = 0;
  device.later = {device.Click(16 + 3, 15)};
  TypeText(device.later, "X");
  device.later.push_back(device.Click(46 + 20, 12));  // beyond the text: just after it
  TypeText(device.later, "s");
  device.later.push_back(device.Click(10, 20));  // on no field: nothing
  TypeText(device.later, "on");
  device.later.push_back(key::kCtrlEnd);
  form.Run();
  EXPECT_EQ(std::string(SlotText(Slots()[3])), "SprXngfield");
  EXPECT_EQ(std::string(SlotText(Slots()[1])), "Smithson");
  EXPECT_EQ(console.LastKey, key::kCtrlEnd);
  EXPECT_TRUE(fields.ClickFields.empty()) << "clicks end with the form";
}

TEST_F(RecordFormFixture, TheFieldLeftByAClickKeepsItsTextAsTabLeavesIt) {
  // Tab and a click on the next field's first cell give the same record and field.
  std::array<uint8_t, 272> byTab{};
  for (bool click : {false, true}) {
    record = {};
    Put(1, "Annabel");
    menuActive = 0;
    device.later.clear();
    TypeText(device.later, "Jo   ");
    device.later.push_back(click ? device.Click(46, 12) : key::kTab);
    TypeText(device.later, "Doe");
    device.later.push_back(key::kEsc);
    form.Run();
    EXPECT_EQ(std::string(SlotText(Slots()[0])), "Jo   el") << (click ? "click" : "Tab");
    EXPECT_EQ(std::string(SlotText(Slots()[1])), "Doe") << (click ? "click" : "Tab");
    EXPECT_EQ(state.CurrentField, 2);
    if (!click) byTab = record;
  }
  EXPECT_EQ(record, byTab);
}

}  // namespace
}  // namespace zantp::forms
