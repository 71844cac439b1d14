/*
 * Writes through a LinePrefixBuf into a string and checks that a flush inside a line neither loses
 * the rest of it nor prefixes it twice.
 */
#include "tool/line_prefix.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zantp::tool {
namespace {

TEST(LinePrefixBuf, PrefixesEveryLineOnceAlsoAcrossAFlush) {
  std::ostringstream target;
  {
    LinePrefixBuf buf(target.rdbuf(), "zantp-tool: ");
    std::ostream err(&buf);
    err << "first\nsecond, ";
    err.flush();
    EXPECT_EQ(target.str(), "zantp-tool: first\nzantp-tool: second, ");
    // The 'x' has no newline, so only the destructor's sync can pass it on.
    err << "on the same line\n" << 'x';
  }  // the end passes on what is left
  EXPECT_EQ(target.str(), "zantp-tool: first\nzantp-tool: second, on the same line\nzantp-tool: x");
}

}  // namespace
}  // namespace zantp::tool
