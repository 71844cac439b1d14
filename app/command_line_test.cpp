/*
 * Runs the parser on hand-built argument lists, with string streams in place of the standard ones,
 * so that the returned CommandLine and the text written can be checked together. A table covers a
 * plain start, the informational flags and rejected arguments; separate tests cover the mouse flag
 * and the width of the help.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sstream>
#include <string>
#include <vector>

namespace zantp::app {
namespace {

TEST(CommandLine, RunsWithoutArgumentsAndEndsOnHelpVersionAndAnythingElse) {
  struct Case {
    std::vector<const char*> args;
    bool run;
    int status;
    const char* out;  // what standard output begins with
    const char* err;  // what standard error begins with
  };
  const Case cases[] = {
      {{}, true, 0, "", ""},
      {{"--help"}, false, 0, "zantp: a full-screen", ""},
      {{"-h"}, false, 0, "zantp: a full-screen", ""},
      {{"--version"}, false, 0, "zantp " ZANTP_VERSION "\n", ""},
      {{"book"}, false, 2, "", "zantp: "},
      {{"--verbose"}, false, 2, "", "zantp: "},
  };
  for (const Case& c : cases) {
    // The parser skips the program name in argv[0], so the {"--help"} case passes an argc of 2.
    std::vector<const char*> argv = {"zantp"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::ostringstream out, err;
    CommandLine line = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
    const std::string what = c.args.empty() ? "no arguments" : c.args[0];
    EXPECT_EQ(line.run, c.run) << what;
    EXPECT_EQ(line.status, c.status) << what;
    // With position 0, rfind can match only at the start, so a result of 0 means the text begins
    // with the expected prefix.
    EXPECT_EQ(out.str().rfind(c.out, 0), 0u) << what << ": " << out.str();
    EXPECT_EQ(err.str().rfind(c.err, 0), 0u) << what << ": " << err.str();
    if (c.status == 2) {
      const std::string text = err.str();
      EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << "one line: " << text;
      EXPECT_NE(err.str().find("usage: zantp [--no-mouse] [--help | --version]"), std::string::npos);
    }
  }
}

TEST(CommandLine, NoMouseTurnsTheMouseOffAndHelpNamesIt) {
  auto parse = [](std::vector<const char*> argv, std::ostream& out) {
    std::ostringstream err;
    argv.insert(argv.begin(), "zantp");
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
  };
  std::ostringstream out;
  EXPECT_TRUE(parse({}, out).mouse);
  CommandLine line = parse({"--no-mouse"}, out);
  EXPECT_TRUE(line.run);
  EXPECT_FALSE(line.mouse);
  // The two parses before this one succeed and write nothing to the shared stream, so the flag's
  // name found below comes from the help.
  parse({"--help"}, out);
  EXPECT_NE(out.str().find("--no-mouse"), std::string::npos) << out.str();
}

TEST(CommandLine, HelpFitsAnEightyColumnTerminal) {
  std::vector<const char*> argv{"zantp", "--help"};
  std::ostringstream out;
  std::ostringstream err;
  ParseCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) {
    // getline strips the newline, so a line of exactly 80 characters passes; size() counts bytes,
    // which equal columns only for ASCII text.
    EXPECT_LE(line.size(), 80u) << line;
  }
}

}  // namespace
}  // namespace zantp::app
