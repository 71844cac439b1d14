/*
 * Checks the start-up contents of both tables, what a match or a miss does to the shell state, and
 * the limits of a table. The fixture gives each test its own ShellState and empty tables, so a
 * test that needs the standard bindings calls BindKeys first.
 */
#include "app/key_bindings.h"

#include <gtest/gtest.h>

namespace zantp::app {
namespace {

struct KeyBindingsFixture : ::testing::Test {
  // shell must be declared before bindings, which is constructed with a reference to it.
  commands::ShellState shell;
  KeyBindings bindings{shell};
};

TEST_F(KeyBindingsFixture, BindKeysFillsBothTablesInBindingOrderAndEntersMenuMode) {
  // Both flags start at the opposite of what BindKeys sets, so the checks at the end prove that it
  // wrote them.
  shell.MenuActive = 0;
  shell.FormKeyUsed = 1;
  bindings.BindKeys();
  ASSERT_EQ(bindings.HotKeyTable.count, 20);
  ASSERT_EQ(bindings.FormKeyTable.count, 4);
  const char* hot[] = {"Add", "Edit", "Copy", "Delete", "Quit", "Next", "Prev", "Skip", "Top", "Bottom",
                       "SetIndex", "FastFind", "SearchScr", "Menu SEARCH", "TopSrch", "NextSrch",
                       "PrevSrch", "DosShell", "Totals", "Report"};
  for (int i = 0; i < 20; ++i) EXPECT_EQ(bindings.HotKeyTable.bindings[i].action, hot[i]) << i;
  EXPECT_EQ(bindings.HotKeyTable.bindings[0].key, 0x1E00);
  EXPECT_EQ(bindings.HotKeyTable.bindings[12].key, 0x1F13) << "Ctrl-S carries its control character";
  EXPECT_EQ(bindings.FormKeyTable.bindings[2].key, 0x7600);
  EXPECT_EQ(bindings.FormKeyTable.bindings[2].action, "Next");
  EXPECT_EQ(shell.RootMenuAction, "Menu MAIN");
  EXPECT_EQ(shell.RootMenuName, "MAIN");
  EXPECT_EQ(shell.MenuActive, 1);
  EXPECT_EQ(shell.FormKeyUsed, 0);
}

TEST_F(KeyBindingsFixture, AMatchPointsPendingActionAtTheBindingsOwnName) {
  bindings.BindKeys();
  EXPECT_EQ(bindings.FindHotKey(0x3100), 1);  // Alt-N
  EXPECT_EQ(shell.PendingAction, "Next");
  // Equal data pointers show that PendingAction refers to the binding's own text and not to a
  // copy.
  EXPECT_EQ(shell.PendingAction.data(), bindings.HotKeyTable.bindings[5].action.data());
  EXPECT_EQ(shell.FormKeyUsed, 0) << "only FormKeyTable sets FormKeyUsed";

  EXPECT_EQ(bindings.FindFormKey(0x8400), 1);  // Ctrl-PgUp
  EXPECT_EQ(shell.PendingAction, "Prev");
  EXPECT_EQ(shell.FormKeyUsed, 1);
}

TEST_F(KeyBindingsFixture, AKeyThatIsNotBoundLeavesPendingActionAlone) {
  bindings.BindKeys();
  // A known name is put in place first, so that a miss which cleared or replaced it would show.
  shell.PendingAction = "Top";
  EXPECT_EQ(bindings.FindHotKey(0x4900), 0) << "PgUp is a form key, not a hot key";
  EXPECT_EQ(bindings.FindFormKey(0x1E00), 0) << "Alt-A is a hot key, not a form key";
  EXPECT_EQ(shell.PendingAction, "Top");
  EXPECT_EQ(shell.FormKeyUsed, 0);
}

TEST_F(KeyBindingsFixture, AFullTableTakesNoMoreAndTheFirstBindingOfAKeyWins) {
  // The keys run from 0x100 to 0x11D, but only the first 24 fit: 0x117 is the last one found and
  // 0x118 the first one missing.
  for (int i = 0; i < 30; ++i) bindings.AddHotKey(static_cast<KeyCode>(0x100 + i), i == 0 ? "First" : "Other");
  bindings.AddHotKey(0x100, "Later");
  EXPECT_EQ(bindings.HotKeyTable.count, 24);
  EXPECT_EQ(bindings.FindHotKey(0x100 + 23), 1);
  EXPECT_EQ(bindings.FindHotKey(0x100 + 24), 0);
  EXPECT_EQ(bindings.FindHotKey(0x100), 1);
  EXPECT_EQ(shell.PendingAction, "First");
}

}  // namespace
}  // namespace zantp::app
