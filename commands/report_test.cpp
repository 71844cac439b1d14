/*
 * Runs whole reports against a store, a scripted keyboard and a printer kept in memory, then
 * compares the printed text, the message line and the state left behind. A test queues its keys in
 * the order the report waits for them: the dialog's answers, the key that starts printing and the
 * key after the last message. Keys typed during printing are added from the printer's onWrite
 * call. A script that ends early lets RunToTheLastKey stop at a wait and look at the screen there;
 * with Run, an unexpected extra wait would throw.
 */
#include "commands/report.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commands/command_fixture_test.h"
#include "commands/report_test_book.h"
#include "console/field_test_keys.h"
#include "platform/key_codes.h"

namespace zantp::commands {
namespace {

namespace key = platform::key;
using console::testing::Step;
using platform::KeyCode;
using platform::Status;
using testing::Listed;
using testing::ListedName;
using testing::NamesInOrder;

// A printer that keeps what it is given; it can refuse to start, fail a write or fail at
// the end, and calls onWrite after each write it takes.
struct MemoryPrinter final : platform::Printer {
  std::string got;
  Status openResult, closeResult;
  // At npos the limit is never exceeded, so writes do not fail.
  size_t failWriteAfter = std::string::npos;  // bytes taken before writes fail
  std::function<void()> onWrite;
  int opens = 0, closes = 0;

  struct Stream final : platform::PrinterStream {
    explicit Stream(MemoryPrinter& p) : p(p) {}
    ~Stream() override { Close(); }
    // A write is taken whole or refused whole, and the first failure sticks: every later write
    // returns it, and so does Close.
    Status Write(std::string_view text) override {
      if (!failed.ok()) return failed;
      if (p.got.size() + text.size() > p.failWriteAfter) return failed = Status::Error(32, "Print spooler quit");
      p.got += text;
      if (p.onWrite) p.onWrite();
      return Status::Ok();
    }
    // The destructor closes again after an explicit Close, so closed keeps the count at one per
    // stream. A failed write outranks closeResult.
    Status Close() override {
      if (!closed) {
        closed = true;
        ++p.closes;
      }
      return failed.ok() ? p.closeResult : failed;
    }
    std::string SpoolerReply() const override { return ""; }
    MemoryPrinter& p;
    Status failed;
    bool closed = false;
  };

  Status Open(std::unique_ptr<platform::PrinterStream>* stream) override {
    ++opens;
    if (!openResult.ok()) return openResult;
    *stream = std::make_unique<Stream>(*this);
    return Status::Ok();
  }
};

struct Report : testing::CommandFixture {
  MemoryPrinter printer;
  ReportDate date{2024, 3, 7};

  // Appends to the keys still queued, so calls can be chained: the dialog's keys first, then those
  // for the waits after it.
  void Keys(const std::vector<Step>& steps) {
    for (const Step& s : steps) device.later.insert(device.later.end(), s.codes.begin(), s.codes.end());
  }
  // The dialog's keys for an output, the other answers as they start.
  std::vector<Step> To(const char* output) { return {key::kEnter, key::kEnter, key::kEnter, output, key::kEnter}; }
  void Run() { RunReport(context, ReportDevices{printer, [this] { return date; }}); }
  // Runs the report until the script runs out at a wait for a key: the screen then shows
  // what the user sees there.
  void RunToTheLastKey() { EXPECT_THROW(Run(), platform::KeysExhausted); }
  std::string Message() {
    std::string line = testing::CommandFixture::Message();
    // A blank line makes find_first_not_of return npos, which substr would reject by throwing; the
    // min turns it into the line's length and the result is an empty string.
    return line.substr(std::min(line.size(), line.find_first_not_of(' ')));
  }
  // Types key (ahead of the program's reads) once the printer has n records.
  void TypeAfterRecords(size_t n, KeyCode k) {
    // typed belongs to the stored lambda, which is why it is mutable: several writes can pass
    // while the count is n, for example a form feed after the record, and the key must be queued
    // only once.
    printer.onWrite = [this, n, k, typed = false]() mutable {
      if (!typed && Listed(printer.got).size() == n) device.ahead.push_back(k), typed = true;
    };
  }
  // Moves the current record to the n-th live one in order (from 1), as browsing does.
  void MakeCurrent(int n) {
    store.FirstEntry(0, store.CurrentRecNo, store.Indexes[0].position);
    // The first entry is already number 1, so n - 1 steps follow: MakeCurrent(3) takes two and
    // stands on L002 of an undeleted book.
    for (int i = 1; i < n; ++i) store.NextEntry(0, store.CurrentRecNo, store.Indexes[0].position);
    ASSERT_EQ(ReadCurrentRecord(store), store::kStatusOk);
  }
  void DeleteCurrent() {
    store.WorkRecord = store.CurrentRecord;
    ASSERT_EQ(store.DeleteRecord(), store::kStatusOk) << store.LastError;
  }
};

TEST_F(Report, APrintedListingOf120RecordsHasThreePagesWithAFormFeedAfterEach) {
  OpenWith(NamesInOrder(120));
  Keys(To("p"));
  Keys({key::kEnter, key::kEnter});  // "Hit any key when ready", "Press any key to go back"
  // -1 marks that nothing has been measured; the first write sets the value and later writes
  // return early, so both observations belong to the moment when printing starts.
  long presentsBeyondReads = -1;  // each read presents the screen; what else presented it
  std::string shownWhilePrinting;
  printer.onWrite = [&] {
    if (presentsBeyondReads >= 0) return;
    presentsBeyondReads = device.presents - device.reads;
    shownWhilePrinting = Message();
  };
  Run();
  EXPECT_EQ(shownWhilePrinting, "") << "the prompt is gone while the spooler gets the listing";
  EXPECT_EQ(presentsBeyondReads, 1) << "and the terminal shows it so";
  EXPECT_TRUE(device.later.empty());
  EXPECT_EQ(printer.closes, 1);
  const std::vector<std::string> pages = testing::SplitAt(printer.got, '\f');
  ASSERT_EQ(pages.size(), 4u) << "form feeds after records 51 and 102 and at the end";
  EXPECT_EQ(pages[3], "");
  // 120 records fill two pages of 51 and leave 18, so the pages start with records 0, 51 and 102.
  const int firsts[] = {0, 51, 102}, counts[] = {51, 51, 18};
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(pages[p].find(PageHeader(date, p + 1, "last")), 0u) << "a page starts with its header";
    const std::vector<std::string> names = Listed(pages[p]);
    ASSERT_EQ(static_cast<int>(names.size()), counts[p]);
    EXPECT_EQ(names[0], ListedName(firsts[p]));
  }
  EXPECT_EQ(form.FormShown, 0) << "the form is drawn again";
  EXPECT_EQ(store.CurrentRecNo, 0);
}

TEST_F(Report, AListingThatEndsWithAFullPageHasNoHeaderForAPageWithoutRecords) {
  OpenWith(NamesInOrder(60));
  // The count exactly fills one page although 9 records remain in the book, so the listing ends at
  // the very point where a new page would otherwise begin.
  Keys({key::kEnter, "51", key::kEnter, key::kEnter, "p", key::kEnter, key::kEnter, key::kEnter});
  Run();
  const std::vector<std::string> pages = testing::SplitAt(printer.got, '\f');
  ASSERT_EQ(pages.size(), 2u) << "one form feed, after record 51";
  EXPECT_EQ(Listed(pages[0]).size(), 51u);
  EXPECT_EQ(pages[1], "");
}

TEST_F(Report, StartingAtTheCurrentRecordWithACountOfThreeListsItAndTheNextTwo) {
  OpenWith(NamesInOrder(8));
  MakeCurrent(3);
  const store::RecNo current = store.CurrentRecNo;
  const auto positions = store.Indexes;
  // No Enter follows "c", because a one-letter answer moves on by itself; the count needs one, and
  // so does the last question.
  Keys({"c", "3", key::kEnter, key::kEnter, "p", key::kEnter, key::kEnter, key::kEnter});
  Run();
  EXPECT_EQ(Listed(printer.got), (std::vector<std::string>{ListedName(2), ListedName(3), ListedName(4)}));
  EXPECT_EQ(store.CurrentRecNo, current) << "the report walks copies of the position";
  for (int i = 0; i < 2; ++i) EXPECT_EQ(store.Indexes[i].position, positions[i].position) << i;
  // The third record in order is L002. The listing went on to L004, so this shows that the work
  // record does not keep the last record listed.
  EXPECT_EQ(Field(store.WorkRecord, 2), "L002");
}

TEST_F(Report, DeletedRecordsAreListedWithAStarOnlyWhenAskedFor) {
  OpenWith(NamesInOrder(5));
  MakeCurrent(2);
  DeleteCurrent();
  MakeCurrent(4);  // L004, now that L001 is gone
  DeleteCurrent();
  MakeCurrent(1);
  // The "y" also moves on by itself, so "p" already answers the output question.
  Keys({key::kEnter, key::kEnter, "y", "p", key::kEnter, key::kEnter, key::kEnter});
  Run();
  EXPECT_EQ(Listed(printer.got),
            (std::vector<std::string>{ListedName(0), ListedName(1, true), ListedName(2), ListedName(3), ListedName(4, true)}));
  printer.got.clear();
  // Here the third question gets only Enter and keeps its starting answer, so the same book is
  // listed without its two deleted records.
  Keys(To("p"));
  Keys({key::kEnter, key::kEnter});
  Run();
  EXPECT_EQ(Listed(printer.got), (std::vector<std::string>{ListedName(0), ListedName(2), ListedName(3)}));
}

TEST_F(Report, OutputAEndsRightAfterTheDialogWithoutThePrinter) {
  OpenWith(NamesInOrder(3));
  form.FormShown = 1;
  Keys(To("a"));
  Run();
  EXPECT_TRUE(device.later.empty()) << "no wait after the dialog";
  EXPECT_EQ(printer.opens, 0);
  EXPECT_EQ(form.FormShown, 0);
  EXPECT_EQ(console.screen().Border(), 0);
  EXPECT_EQ(console.TextAttr, 7);
}

TEST_F(Report, AnEmptyBookSaysSoAndAsksNothing) {
  OpenWith({});
  // The single key answers the message. Had the dialog opened, its first question would have found
  // no key and the run would have thrown.
  device.later = {key::kEnter};
  form.FormShown = 1;
  Run();
  EXPECT_EQ(Message(), "Data file is empty; press any key to continue...");
  EXPECT_TRUE(device.later.empty());
  EXPECT_EQ(form.FormShown, 1) << "the form stays as it is";
}

TEST_F(Report, EscTypedWhileThePrinterGetsItsListingStopsAfterAWholeRecordAndSaysHowMany) {
  OpenWith(NamesInOrder(60));
  Keys(To("p"));
  Keys({key::kEnter});
  // Only five of 60 records go out, far from a full page, so the form feed checked below comes
  // from ending the listing and not from the page count.
  TypeAfterRecords(5, key::kEsc);
  RunToTheLastKey();
  EXPECT_EQ(Message(), kBackToMainMenu);
  EXPECT_EQ(Listed(printer.got).size(), 5u);
  EXPECT_TRUE(printer.got.ends_with(std::string(78, '-') + "\n\f")) << "the page is ended";
  EXPECT_EQ(printer.closes, 1);
  EXPECT_EQ(console::testing::Cells(console, 2, 1, 35), " Printing stopped after 5 records. ")
      << "how far it went, not \"printed, Dude\"";
}

TEST_F(Report, TheQuitEventWhilePrintingStopsTheListingAndWaitsForNothing) {
  OpenWith(NamesInOrder(60));
  Keys(To("p"));
  Keys({key::kEnter});
  TypeAfterRecords(2, key::kQuit);
  // The script holds no key for a closing prompt, so Run returning without an exception proves
  // that none was waited for. The quit event stays pending for the caller.
  Run();
  EXPECT_EQ(Listed(printer.got).size(), 2u);
  EXPECT_EQ(printer.closes, 1);
  EXPECT_TRUE(console.QuitPending());
  EXPECT_EQ(form.FormShown, 0);
}

TEST_F(Report, AWholePrintedListingSaysDatabasePrintedAndOtherKeysTypedMeanwhileAreDropped) {
  OpenWith(NamesInOrder(3));
  Keys(To("p"));
  Keys({key::kEnter});
  // Were this key kept, it would answer the closing prompt and the report would return;
  // RunToTheLastKey expects the run to be still waiting there.
  TypeAfterRecords(1, 0x1E61);  // 'a'
  RunToTheLastKey();
  EXPECT_EQ(Listed(printer.got).size(), 3u);
  EXPECT_EQ(console::testing::Cells(console, 2, 1, 34), " *** Database printed, Dude ***   ");
  EXPECT_EQ(Message(), kBackToMainMenu);
}

TEST_F(Report, ARecordThatCannotBeReadStopsTheListingWithTheCauseAndIsNotReplacedByTheOneBefore) {
  OpenWith(NamesInOrder(6));
  // Half of the six records stay readable, so the walk delivers three and fails on the fourth.
  ReopenAndCutDataFile(3 * store::kRecordSize);
  Keys(To("p"));
  Keys({key::kEnter});
  RunToTheLastKey();
  EXPECT_EQ(Message().rfind(kReportStopped, 0), 0u) << Message();
  EXPECT_NE(Message().find("ZANTP.DTA"), std::string::npos) << Message();
  EXPECT_EQ(Listed(printer.got), (std::vector<std::string>{ListedName(0), ListedName(1), ListedName(2)}));

  // The same listing with one key more: the first run stopped at the message with the cause, this
  // one gets past it to the closing prompt.
  printer = MemoryPrinter{};
  Keys(To("p"));
  Keys({key::kEnter, key::kEnter});
  RunToTheLastKey();
  EXPECT_EQ(Message(), kBackToMainMenu) << "after the cause, the listing ends as it does at the end";
  EXPECT_EQ(Listed(printer.got).size(), 3u);
  EXPECT_TRUE(printer.got.ends_with("\f"));
  EXPECT_EQ(console::testing::Cells(console, 2, 1, 34), std::string(34, ' ')) << "not printed, Dude";
}

TEST_F(Report, AnIndexThatNamesARecordBeyondTheDataFileStopsTheListing) {
  OpenWith(NamesInOrder(4));
  MakeCurrent(3);
  // Record numbers start at 0, so a total of 3 admits records 0 to 2. The listing starts at record
  // 2 and fails on its next step.
  store.TotalCount = 3;  // the index still names record 3
  Keys({"c", key::kEnter, key::kEnter, "p", key::kEnter, key::kEnter});
  RunToTheLastKey();
  EXPECT_EQ(Message().rfind(kReportStopped, 0), 0u) << Message();
  EXPECT_NE(Message().find("record 3"), std::string::npos) << Message();
  EXPECT_EQ(Listed(printer.got), (std::vector<std::string>{ListedName(2)}));
  store.TotalCount = 4;
}

TEST_F(Report, APrinterThatCannotStartOrFailsIsShownAndTheProgramGoesOn) {
  struct Case {
    const char* what;
    Status open, close;
    size_t failWriteAfter;
    const char* message;
  };
  // The header takes 204 bytes and each block 116, so ten records need 1364. The limit of 1000 is
  // therefore hit part-way: six blocks reach 900 and a seventh would make 1016.
  const Case cases[] = {
      {"cannot start", Status::Error(2, "Print spooler lp not found"), {}, std::string::npos,
       "Print spooler lp not found"},
      {"fails at the end", {}, Status::Error(5, "Print spooler lp failed with exit status 1"), std::string::npos,
       "Print spooler lp failed with exit status 1"},
      {"quits part-way", {}, {}, 1000, "Print spooler quit"},
  };
  for (const Case& c : cases) {
    OpenWith(NamesInOrder(10));
    // Each failure is run twice: first up to the wait at its message, then with one more key,
    // which must be enough to bring the report to its end.
    for (bool toTheEnd : {false, true}) {
      printer = MemoryPrinter{};
      printer.openResult = c.open;
      printer.closeResult = c.close;
      printer.failWriteAfter = c.failWriteAfter;
      // Keys left over from an earlier pass would answer this one's questions.
      device.later.clear();
      // Set to 1 so that the 0 expected after the run can only come from the report.
      form.FormShown = 1;
      Keys(To("p"));
      Keys({key::kEnter});
      if (!toTheEnd) {
        RunToTheLastKey();
        EXPECT_EQ(Message(), c.message) << c.what;
        EXPECT_EQ(console::testing::Cells(console, 2, 1, 34), std::string(34, ' ')) << c.what << ": not printed, Dude";
        // Holds trivially for the cases whose limit is npos; it matters for the printer that quits
        // part-way.
        EXPECT_LE(printer.got.size(), c.failWriteAfter) << c.what;
        if (c.failWriteAfter != std::string::npos) {
          EXPECT_LT(Listed(printer.got).size(), 10u) << c.what;
        }
      } else {
        Keys({key::kEnter});
        Run();
        EXPECT_TRUE(device.later.empty()) << c.what << ": one key after the message and back to the form";
        EXPECT_EQ(form.FormShown, 0) << c.what;
      }
    }
    // The next case opens a book of its own.
    store.CloseStore();
  }
}

}  // namespace
}  // namespace zantp::commands
