/*
 * Runs a real index rebuild on an in-memory store and compares the lines that LineProgressUi
 * prints. One test sets the interval to zero, so that each counter update shows; the other sets it
 * to an hour, so that only forced prints remain. Both share Reindex120, and each calls Finish
 * itself before it reads the output.
 */
#include "tool/line_progress_ui.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/test_file_systems.h"
#include "store/store.h"
#include "store/test_support.h"

namespace zantp::tool {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Rebuilds both indexes of a book of 120 records with the UI given; out keeps only what
// the rebuild printed (not the empty indexes built at the first open).
void Reindex120(LineProgressUi& ui, std::ostringstream& out) {
  // The file system lives only for this call, so each test starts with a new book.
  platform::MemFileSystem fs;
  store::Store s(fs, "/book", ui);
  s.InitStore();
  s.OpenStore();
  for (int i = 0; i < 120; ++i) {
    s.WorkRecord = store::testing::MakeRecord({"F", "L" + std::to_string(i)});
    // A failed ASSERT leaves only this helper; the test that called it goes on.
    ASSERT_EQ(s.AppendRecord(), 0);
  }
  // Anything pending is printed before the output is emptied; otherwise it would turn up among the
  // lines of the rebuild.
  ui.Finish();
  out.str("");
  ASSERT_EQ(s.RebuildAllIndexes(), 0);
  s.CloseStore();
}

TEST(LineProgressUi, PrintsTheMessageLineAtEachFiftyKeyStep) {
  std::ostringstream out;
  LineProgressUi ui(out, {}, std::chrono::milliseconds(0));
  Reindex120(ui, out);
  ui.Finish();
  std::string text = "Reindexing 120 keys for index file 1 ...";
  // The text is 40 characters long, so 19 blanks fill it to 59; the label then starts at column 60
  // and the number at column 70.
  std::string counter = text + std::string(59 - text.size(), ' ') + "Counter : ";
  EXPECT_EQ(Lines(out.str()), (std::vector<std::string>{text, counter + "50", counter + "100", counter + "120",
                                                         "Reindexing 120 keys for index file 0 ...",
                                                         "Reindexing 120 keys for index file 0 ..." +
                                                             std::string(19, ' ') + "Counter : 50",
                                                         "Reindexing 120 keys for index file 0 ..." +
                                                             std::string(19, ' ') + "Counter : 100",
                                                         "Reindexing 120 keys for index file 0 ..." +
                                                             std::string(19, ' ') + "Counter : 120"}));
}

TEST(LineProgressUi, RateLimitsCountersButAlwaysShowsTheFinalOne) {
  std::ostringstream out;
  LineProgressUi ui(out, {}, std::chrono::hours(1));
  Reindex120(ui, out);
  ui.Finish();
  std::vector<std::string> lines = Lines(out.str());
  // Two lines for each index: the text, printed at once, and the last count. The steps at 50 and
  // 100 fall within the hour and are overwritten in the row before anything prints it.
  ASSERT_EQ(lines.size(), 4u) << out.str();
  EXPECT_EQ(lines[1].substr(lines[1].size() - 3), "120");
  EXPECT_EQ(lines[3].substr(lines[3].size() - 3), "120");
}

}  // namespace
}  // namespace zantp::tool
