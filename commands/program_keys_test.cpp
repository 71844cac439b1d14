#include "commands/program_keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/key_names.h"

namespace zantp::commands {
namespace {

// The key tester lists the keys not seen yet by name: two keys of one name, or a key
// without one, could not be told apart there.
TEST(ProgramKeys, HaveADistinctNameEach) {
  std::set<std::string> names;
  for (platform::KeyCode k : ProgramKeys()) {
    std::string name = platform::KeyName(k);
    EXPECT_NE(name, "unnamed key") << std::hex << k;
    EXPECT_TRUE(names.insert(name).second) << name;
  }
}

}  // namespace
}  // namespace zantp::commands
