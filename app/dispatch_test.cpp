/*
 * Tests the lookup alone, by comparing the name of the rule found for each action; no command is
 * run.
 */
#include "app/dispatch.h"

#include <gtest/gtest.h>


namespace zantp::app {
namespace {

TEST(DispatchTable, FindsEachNameByTheRulesInOrder) {
  struct Case {
    const char* action;
    const char* rule;  // nullptr: no rule
  };
  // The near misses mark the limits: "Run" lacks the space that the prefix rule needs, while "add"
  // and "Add " differ from "Add" in case and length.
  const Case cases[] = {
      {"Add", "Add"},           {"Delete", "Delete"},   {"Next", "Next"},
      {"NextSrch", "NextSrch"}, {"Quit", "Quit"},       {"NextPage", "NextPage"},
      {"Run DIR", "Run "},      {"Run ", "Run "},       {"Run", nullptr},
      {"DosShell", "DosShell"}, {"", nullptr},          {"Menu SEARCH", nullptr},
      {"No_Action", nullptr},   {"add", nullptr},       {"Add ", nullptr},
  };
  for (const Case& c : cases) {
    const DispatchRule* rule = FindRule(c.action);
    if (c.rule == nullptr) {
      EXPECT_EQ(rule, nullptr) << c.action;
    } else {
      ASSERT_NE(rule, nullptr) << c.action;
      EXPECT_EQ(rule->name, c.rule) << c.action;
    }
  }
}

}  // namespace
}  // namespace zantp::app
