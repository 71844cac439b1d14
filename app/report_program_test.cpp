// The report in the whole program, driven by scripted keys over a temporary folder: the
// dialog, the listing on the screen as it stands at each wait for a key, and the printed
// listing as a stub print spooler (first on PATH) receives it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "app/program_fixture_test.h"
#include "commands/report.h"
#include "commands/report_dialog.h"
#include "commands/report_test_book.h"
#include "platform/process_test_util.h"

namespace zantp::app {
namespace {

using commands::testing::Listed;
using commands::testing::ListedName;
using commands::testing::NamesInOrder;
using testing::KeyCode;
using testing::Script;
using testing::key::kEnter;
using testing::key::kEsc;

// This rule closes each record block, and the dialog has the same one on row 23.
const std::string kRule(78, '-');
// The page field is 16 characters wide, so after these 25 blanks "Sorted by" starts in column 42.
const std::string kGap(25, ' ');

// Opens the report from the bar, and leaves the program from the pull-down that comes back.
Script& OpenReport(Script& s) { return s.Type("qr"); }
// Esc in the pull-down brings the exit question and y confirms it. The menus must have the keys by
// then, so a listing still waiting for a key has to be dismissed first.
Script& Leave(Script& s) { return s.Press(kEsc).Type("y"); }
// The dialog with every answer as it starts but the output.
Script& Answer(Script& s, const char* output) { return s.Press(kEnter, 3).Type(output).Press(kEnter); }

struct ReportProgram : testing::ProgramFixture {
  // The order of these three members matters. The folder must exist before its path is joined, and
  // path_ must read the old PATH before the scoped value replaces it. Destruction runs backwards,
  // so PATH is dealt with before the folder goes.
  platform::TempDir spoolers;
  // The stub's folder comes first, so its lp is found before an installed one. The fallback is
  // needed because getenv returns null for an unset variable, and a string cannot be built from
  // null.
  const std::string path_ = spoolers.path() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
  platform::ScopedEnv path{"PATH", path_};

  // The rows of the screen at wait i, trailing blanks cut.
  std::vector<std::string> Screen(size_t i) const {
    // Screen rows count from 1 and the vector from 0, so index 23 in the tests is screen row 24.
    std::vector<std::string> rows;
    for (int r = 1; r <= 25; ++r) rows.push_back(run->Row(i, r));
    return rows;
  }
  // The record blocks' first lines on the screen at wait i, top to bottom.
  std::vector<std::string> ListedOnScreen(size_t i) const {
    // The rows are joined with newlines so that Listed can read a screen in the same way as a
    // printed page.
    std::string text;
    for (const std::string& row : Screen(i)) text += row + "\n";
    return Listed(text);
  }
  // A book of these records in place of any before.
  void FreshBook(int records) {
    // The indexes go with the data file, since they describe its records. A file that is not there
    // makes unlink fail harmlessly, so this also works before the first book.
    for (const char* name : {"ZANTP.DTA", "I1ZANTP.INX", "I2ZANTP.INX"}) ::unlink(Path(name).c_str());
    MakeBook(NamesInOrder(records));
  }
  // The script must write its input to "got" itself for Printed to find anything; a body such as
  // "exit 0" leaves no listing behind.
  void Spooler(const std::string& body) { platform::WriteScript(spoolers / "lp", body); }
  std::string Printed() const { return platform::ReadWholeFile(spoolers / "got"); }
};

TEST_F(ReportProgram, TheInitialAnswersListEveryRecordOnTheScreenPausingAfterEveryFourth) {
  MakeBook(NamesInOrder(10));
  Script s;
  s.Press(kEnter);
  OpenReport(s);
  const size_t dialog = s.Mark();
  s.Press(kEnter, 4);
  const size_t ready = s.Mark();
  s.Press(kEnter);
  const size_t firstPause = s.Mark();
  s.Press(kEnter);
  const size_t secondPause = s.Mark();
  s.Press(kEnter);
  const size_t end = s.Mark();
  s.Press(kEnter);
  const size_t back = s.Mark();
  Leave(s);
  Play(s);

  EXPECT_EQ(run->Row(dialog, 18), commands::kReportSection);
  EXPECT_EQ(run->Cells(dialog, 22, 1, 57), std::string(commands::kOutputQuestion) + " S");
  EXPECT_EQ(run->Row(ready, 25), commands::kHitAnyKey);
  EXPECT_EQ(run->Row(ready, 18), commands::kReportSection) << "the dialog stays until the key";

  // The page's header and the fourth record do not fit above a pause together: the first
  // pause comes after the third record, with nothing scrolled away.
  const std::vector<std::string> first = Screen(firstPause);
  EXPECT_EQ(first[0].substr(0, 6), "Date: ");
  EXPECT_EQ(first[0].substr(16), kGap + "Report of File: ZANTP.DTA");
  EXPECT_EQ(first[1], "Page:          1" + kGap + "Sorted by     : last");
  EXPECT_EQ(first[2], std::string(74, '-'));
  EXPECT_EQ(first[3], ListedName(0));
  EXPECT_EQ(first[4], "Street");
  EXPECT_EQ(first[5], "Town, ST 12345");
  EXPECT_EQ(first[6], "555");
  EXPECT_EQ(first[7], kRule);
  EXPECT_EQ(first[17], kRule);
  EXPECT_EQ(first[18], "");
  EXPECT_EQ(first[19], "--MORE--");
  EXPECT_EQ(ListedOnScreen(firstPause), (std::vector<std::string>{ListedName(0), ListedName(1), ListedName(2)}));
  EXPECT_EQ(ListedOnScreen(secondPause), (std::vector<std::string>{ListedName(3), ListedName(4), ListedName(5),
                                                                   ListedName(6)}));
  EXPECT_EQ(Screen(secondPause)[22], "--MORE--");
  EXPECT_EQ(Screen(secondPause)[23], "") << "row 24 is the blank line the cursor waits on";
  EXPECT_EQ(run->Message(end), commands::kBackToMainMenu);
  EXPECT_EQ(ListedOnScreen(end).back(), ListedName(9));
  EXPECT_EQ(Screen(end)[22], kRule);
  EXPECT_EQ(Screen(end)[23], "") << "the cursor's line";
  EXPECT_NE(run->Row(back, 12).find("First name: F000"), std::string::npos) << "the form drawn again";
  EXPECT_EQ(run->status, 0);
}

// Every line of a listing of two pages is on the screen at one wait or another, in rows 1
// to 23: a terminal of 24 rows, which does not show row 24, loses none of it.
TEST_F(ReportProgram, OnTheScreenEveryLineOfTheListingIsSeenAboveRow24AndThePageHeaderComesAgain) {
  MakeBook(NamesInOrder(60));
  Script s;
  s.Press(kEnter);
  OpenReport(s).Press(kEnter, 4);
  const size_t firstPause = s.Mark() + 1;
  // Pauses after records 3, 7 ... 51; 54 (the second page's header does not fit with a
  // fourth record) and 58; then the end.
  s.Press(kEnter, 1 + 15);
  const size_t end = s.Mark();
  Leave(s.Press(kEnter));
  Play(s);

  std::vector<std::string> seen;
  for (size_t i = firstPause; i <= end; ++i) {
    std::vector<std::string> rows = Screen(i);
    EXPECT_EQ(rows[23], "") << "row 24 at wait " << i;
    // The new lines: after the pause before (still on the screen) and before this one's
    // blank line and "--MORE--".
    auto current = i == end ? rows.rend() - 23 : std::find(rows.rbegin(), rows.rend(), "--MORE--");
    ASSERT_NE(current, rows.rend()) << "no pause at wait " << i;
    const size_t to = static_cast<size_t>(rows.rend() - current) - (i == end ? 0 : 2);
    size_t from = 0;
    if (i > firstPause) {
      auto before = std::find(current + 1, rows.rend(), "--MORE--");
      ASSERT_NE(before, rows.rend()) << "the pause before is scrolled away at wait " << i;
      from = static_cast<size_t>(rows.rend() - before);
    }
    for (size_t r = from; r < to; ++r) seen.push_back(rows[r]);
  }
  while (!seen.empty() && seen.back().empty()) seen.pop_back();
  ASSERT_EQ(seen.size(), 3u + 51 * 5 + 3 + 9 * 5);
  EXPECT_EQ(seen[0].substr(0, 6), "Date: ");
  EXPECT_EQ(seen[1].substr(0, 16), "Page:          1");
  for (int k = 0; k < 60; ++k) {
    const size_t at = 3 + static_cast<size_t>(k) * 5 + (k >= 51 ? 3 : 0);
    EXPECT_EQ(seen[at], ListedName(k)) << "record " << k;
    EXPECT_EQ(seen[at + 4], kRule) << "record " << k;
  }
  EXPECT_EQ(seen[3 + 51 * 5].substr(0, 6), "Date: ");
  EXPECT_EQ(seen[3 + 51 * 5 + 1], "Page:          2" + kGap + "Sorted by     : last");
  for (const std::string& row : seen) EXPECT_EQ(row.find('\f'), std::string::npos) << "no form feed on the screen";
}

TEST_F(ReportProgram, StartAtTheCurrentRecordWithACountOfThreeAndDeletedRecordsListed) {
  MakeBook(NamesInOrder(6));
  Script s;
  s.Press(kEnter);
  s.Type("dd").Type("y");  // delete F000 L000: F001 L001 is current
  s.Press(testing::key::kRight, 2).Type("r");
  s.Type("c").Type("3").Press(kEnter).Type("y").Press(kEnter);
  s.Press(kEnter);
  const size_t end = s.Mark();
  s.Press(kEnter);
  const size_t again = s.Mark();
  s.Press(kEnter);                                            // Report, highlighted
  s.Press(kEnter, 2).Type("y").Press(kEnter).Press(kEnter);  // T, all, deleted Yes, screen
  const size_t pause = s.Mark();
  s.Press(kEsc);
  Leave(s.Press(kEnter));
  Play(s);
  EXPECT_EQ(ListedOnScreen(end), (std::vector<std::string>{ListedName(1), ListedName(2), ListedName(3)}));
  EXPECT_EQ(run->Message(end), commands::kBackToMainMenu);
  EXPECT_EQ(run->Message(again), "Listing of all records in the database.") << "the pull-down comes back";
  EXPECT_EQ(ListedOnScreen(pause), (std::vector<std::string>{ListedName(0, true), ListedName(1), ListedName(2)}));
}

TEST_F(ReportProgram, ARejectedFirstAnswerAndANegativeCountAreAskedAgain) {
  MakeBook(NamesInOrder(5));
  Script s;
  s.Press(kEnter);
  OpenReport(s).Type("x");
  const size_t rejected = s.Mark();
  s.Type("t");
  // A negative count is refused only on Enter and stays visible in its field, and the 2 typed next
  // replaces it.
  s.Type("-2").Press(kEnter);
  const size_t negative = s.Mark();
  s.Type("2").Press(kEnter);
  s.Press(kEnter, 2);
  s.Press(kEnter);
  const size_t end = s.Mark();
  Leave(s.Press(kEnter));
  Play(s);
  EXPECT_EQ(run->Cells(rejected, 19, 57, 1), "X");
  // Zero is the untouched starting value of the count, and it means all records.
  EXPECT_EQ(run->Cells(rejected, 20, 57, 10), "         0") << "still on the first question";
  EXPECT_EQ(run->Cells(negative, 19, 57, 1), "T");
  EXPECT_EQ(run->Cells(negative, 20, 57, 10), "        -2");
  EXPECT_EQ(ListedOnScreen(end), (std::vector<std::string>{ListedName(0), ListedName(1)}));
}

TEST_F(ReportProgram, OutputAEndsAfterTheDialogAndTheFormIsDrawnAgain) {
  MakeBook(NamesInOrder(3));
  Script s;
  s.Press(kEnter);
  // With this output there is no wait for a key after the dialog, so the next mark is already the
  // menu over the redrawn form.
  Answer(OpenReport(s), "a");
  const size_t after = s.Mark();
  Leave(s);
  Play(s);
  EXPECT_NE(run->Row(after, 12).find("First name: F000"), std::string::npos);
  EXPECT_NE(run->Row(after, 25), commands::kHitAnyKey);
  // The form covers only the middle of the screen: nothing of the dialog stays beside it.
  for (int row = 18; row <= 23; ++row) {
    EXPECT_EQ(run->Cells(after, row, 1, 7), std::string(7, ' ')) << "row " << row;
    EXPECT_EQ(run->Cells(after, row, 73, 8), std::string(8, ' ')) << "row " << row;
  }
}

TEST_F(ReportProgram, F8InTheFormOpensTheReportWhoseFieldsTakeNoHotKeyAndTheEditGoesOn) {
  MakeBook(NamesInOrder(3));
  Script s;
  s.Press(kEnter);
  s.Type("de");                         // Edit: the form takes the keys
  s.Press(testing::key::Fn(8));
  const size_t dialog = s.Mark();
  s.Press(testing::key::kAltX);         // means nothing in the dialog's fields
  const size_t stillThere = s.Mark();
  Answer(s, "a");
  const size_t back = s.Mark();
  // Nothing was typed into the record, so Esc goes to the menus without the save question, and the
  // keys of Leave meet the pull-down.
  s.Press(kEsc);
  Leave(s);
  Play(s);
  EXPECT_EQ(run->Row(dialog, 18), commands::kReportSection);
  EXPECT_EQ(run->Row(stillThere, 18), commands::kReportSection);
  EXPECT_EQ(run->Message(back), "Edit a record") << "the edit goes on after the report";
  EXPECT_EQ(run->status, 0);
}

TEST_F(ReportProgram, EscAtMoreEndsTheListingWithTheWayBack) {
  MakeBook(NamesInOrder(10));
  Script s;
  s.Press(kEnter);
  OpenReport(s).Press(kEnter, 5);
  s.Press(kEsc);
  const size_t end = s.Mark();
  Leave(s.Press(kEnter));
  Play(s);
  EXPECT_EQ(run->Message(end), commands::kBackToMainMenu);
  EXPECT_EQ(ListedOnScreen(end).back(), ListedName(2));
}

TEST_F(ReportProgram, TheQuitEventInTheDialogOrAtMoreEndsTheProgramAsAltXDoes) {
  struct Case {
    size_t enters;
    int row;
    std::string shown;
  };
  for (const Case& c : {Case{1, 23, kRule}, Case{6, 23, "--MORE--"}}) {
    FreshBook(10);
    Script s;
    s.Press(kEnter);
    OpenReport(s).Press(kEnter, c.enters);
    const size_t quit = s.Mark();
    s.Press(testing::key::kQuit);
    Play(s);
    EXPECT_EQ(run->status, 0);
    EXPECT_EQ(Bytes("I1ZANTP.INX")[14], 1) << "closed cleanly";
    EXPECT_EQ(run->Row(quit, c.row), c.shown) << "in the dialog, or at the second pause";
    EXPECT_EQ(Book().size(), 10u);
  }
}

TEST_F(ReportProgram, ARecordThatCannotBeReadStopsTheListingWithTheCause) {
  MakeBook(NamesInOrder(130));
  Script s;
  s.Press(kEnter);
  OpenReport(s).Press(kEnter, 4);
  const size_t ready = s.Mark();
  s.Press(kEnter);
  s.Press(kEnter, 32);  // the pauses after records 3 to 51, 54 to 102 and 105 to 125
  const size_t failed = s.Mark();
  s.Press(kEnter);
  const size_t end = s.Mark();
  Leave(s.Press(kEnter));
  run = nullptr;
  // The data file loses its last two records behind the program's back; the first 128
  // are in memory since the start.
  auto cut = [this, ready](size_t next) {
    if (next == ready) {
      ASSERT_EQ(::truncate(Path("ZANTP.DTA").c_str(), 128 * 272), 0);
    }
  };
  run = std::make_unique<Run>(faults, dir.path(), allocate);
  run->device.beforeRead = cut;
  run->device.keys = s.keys;
  run->status = run->shell.Run();
  EXPECT_EQ(run->Message(failed).rfind(commands::kReportStopped, 0), 0u) << run->Message(failed);
  EXPECT_NE(run->Message(failed).find("ZANTP.DTA"), std::string::npos) << run->Message(failed);
  EXPECT_EQ(ListedOnScreen(failed).back(), ListedName(127)) << "the record before is not listed again";
  EXPECT_EQ(run->Message(end), commands::kBackToMainMenu);
}

TEST_F(ReportProgram, APrintedListingOf120RecordsReachesTheSpoolerInThreePages) {
  MakeBook(NamesInOrder(120));
  // The stub stores its input and also prints a reply, so that the check of rows 3 to 24 can show
  // that the reply does not reach the screen.
  Spooler("cat > '" + spoolers / "got" + "'; echo 'request id is stub-1 (1 file(s))'");
  Script s;
  s.Press(kEnter);
  Answer(OpenReport(s), "p").Press(kEnter);
  const size_t end = s.Mark();
  Leave(s.Press(kEnter));
  Play(s);
  const std::vector<std::string> pages = commands::testing::SplitAt(Printed(), '\f');
  // A form feed ends each of the three pages, so splitting gives four pieces and the last is
  // empty.
  ASSERT_EQ(pages.size(), 4u) << "form feeds after records 51 and 102 and at the end";
  EXPECT_EQ(pages[3], "");
  // Pages hold 51 records: 51 + 51 + 18 = 120, so they begin at indexes 0, 51 and 102.
  const int firsts[] = {0, 51, 102}, counts[] = {51, 51, 18};
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(pages[p].rfind("Date: ", 0), 0u) << "a page starts with its header";
    EXPECT_NE(pages[p].find("\nPage: " + std::string(9, ' ') + std::to_string(p + 1) + kGap + "Sorted by"),
              std::string::npos);
    const std::vector<std::string> names = Listed(pages[p]);
    ASSERT_EQ(static_cast<int>(names.size()), counts[p]);
    EXPECT_EQ(names[0], ListedName(firsts[p]));
  }
  EXPECT_EQ(run->Row(end, 2), " *** Database printed, Dude ***");
  EXPECT_EQ(run->Message(end), commands::kBackToMainMenu);
  for (int r = 3; r < 25; ++r) EXPECT_EQ(run->Row(end, r), "") << "nothing of the spooler's on the screen";
}

TEST_F(ReportProgram, ASpoolerThatFailsIsMissingOrQuitsEarlyIsToldAndTheProgramGoesOn) {
  struct Case {
    const char* spooler;  // nullptr: there is none
    int records;
    const char* message;
  };
  // The first case also shows how a long complaint is cut to fit the message line. The third needs
  // many records: a short listing could be wholly in the pipe before a spooler that reads nothing
  // has quit, and no write would fail.
  const Case cases[] = {
      {"cat >/dev/null; echo 'lp: Error - no default destination available.' >&2; exit 1", 5,
       "Print spooler lp failed with exit status 1: \"lp: Error - no default destin...\""},
      {nullptr, 5, "Print spooler lp not found"},
      {"exit 0", 600, "Print spooler lp quit before the end of the listing"},
  };
  for (const Case& c : cases) {
    ::unlink((spoolers / "lp").c_str());
    if (c.spooler != nullptr) Spooler(c.spooler);
    // Where there is no stub, nothing else on PATH may answer to the name.
    platform::ScopedEnv onlyStubs("PATH", c.spooler != nullptr ? path_ : spoolers.path());
    FreshBook(c.records);
    Script s;
    s.Press(kEnter);
    Answer(OpenReport(s), "p").Press(kEnter);
    const size_t failed = s.Mark();
    // A failed print has no closing message to dismiss: this one key leads straight back to the
    // form and the menus.
    s.Press(kEnter);
    const size_t after = s.Mark();
    Leave(s);
    Play(s);
    EXPECT_EQ(run->Message(failed), c.message);
    EXPECT_EQ(run->Row(failed, 2), "") << "not printed, Dude";
    EXPECT_NE(run->Row(after, 12).find("First name: F000"), std::string::npos) << c.message;
    EXPECT_EQ(run->status, 0);
  }
}

}  // namespace
}  // namespace zantp::app
