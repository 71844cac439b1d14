/*
 * Checks the key handling by calling MoveByKey directly on a fresh FormState with the real record
 * form layout. A table covers the keys one by one, and a separate test covers the pending action,
 * which takes precedence over the key.
 */
#include "forms/move_by_key.h"

#include <gtest/gtest.h>

#include "forms/form_layout.h"
#include "platform/key_codes.h"

namespace zantp::forms {
namespace {

namespace key = platform::key;
using platform::KeyCode;

TEST(MoveByKey, MovesOrEndsByTheKeyThatEndedTheField) {
  // A row gives the starting field and key, then the field, FormDone and key expected afterwards.
  // The key is checked too because MoveByKey rewrites it when the last field is left forwards.
  struct Case {
    const char* what;
    int16_t from;
    KeyCode lastKey;
    int16_t field;
    uint16_t done;
    KeyCode keyAfter;
  };
  const Case cases[] = {
      {"no key stays", 3, 0, 3, 0, 0},
      {"F1 stays", 3, key::kF1, 3, 0, key::kF1},
      {"Esc ends", 3, key::kEsc, 3, 1, key::kEsc},
      {"PgUp ends", 3, key::kPgUp, 3, 1, key::kPgUp},
      {"PgDn ends", 3, key::kPgDn, 3, 1, key::kPgDn},
      {"Ctrl-End ends", 3, key::kCtrlEnd, 3, 1, key::kCtrlEnd},
      {"Ctrl-PgDn ends", 3, key::kCtrlPgDn, 3, 1, key::kCtrlPgDn},
      {"Ctrl-PgUp ends", 3, key::kCtrlPgUp, 3, 1, key::kCtrlPgUp},
      {"the quit event ends", 3, key::kQuit, 3, 1, key::kQuit},
      {"Enter goes on", 3, key::kEnter, 4, 0, key::kEnter},
      {"Enter on the last field ends", 8, key::kEnter, 8, 1, key::kEnter},
      {"Shift-Tab goes back", 3, key::kShiftTab, 2, 0, key::kShiftTab},
      {"Tab goes on", 3, key::kTab, 4, 0, key::kTab},
      {"Up by the cursor column", 3, key::kUp, 1, 0, key::kUp},
      {"Down", 3, key::kDown, 4, 0, key::kDown},
      {"Ctrl-Home to the first", 6, key::kCtrlHome, 1, 0, key::kCtrlHome},
      {"a full field goes on", 3, 0x1E61, 4, 0, 0x1E61},
      {"a full last field ends as Enter", 8, 0x1E61, 1, 1, key::kEnter},
      {"F2 past the last field ends as Enter", 8, 0x3C00, 1, 1, key::kEnter},
      {"Tab on the last field stays", 8, key::kTab, 8, 0, key::kTab},
  };
  for (const Case& c : cases) {
    // A new state for each row keeps FormDone and CurrentField of one case out of the next.
    FormState form;
    form.CurrentField = c.from;
    KeyCode lastKey = c.lastKey;
    // Cursor position 1 matters for Up: from field 3 at column 23, it picks field 1 at column 22
    // and not field 2 at column 46, both on row 12.
    MoveByKey(form, kRecordFormLayout, lastKey, false, 1);
    EXPECT_EQ(form.CurrentField, c.field) << c.what;
    EXPECT_EQ(form.FormDone, c.done) << c.what;
    EXPECT_EQ(lastKey, c.keyAfter) << c.what;
  }
}

TEST(MoveByKey, APendingActionEndsTheFormWithoutMoving) {
  FormState form;
  form.CurrentField = 4;
  // Enter would normally move from field 4 to 5, so staying on 4 shows that the key was not looked
  // at.
  KeyCode lastKey = key::kEnter;
  MoveByKey(form, kRecordFormLayout, lastKey, true, 1);
  EXPECT_EQ(form.FormDone, 1);
  EXPECT_EQ(form.CurrentField, 4);
}

}  // namespace
}  // namespace zantp::forms
