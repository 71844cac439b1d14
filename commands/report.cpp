#include "commands/report.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "commands/report_dialog.h"
#include "commands/show_status.h"
#include "commands/store_messages.h"
#include "console/field_editor.h"
#include "platform/key_codes.h"
#include "store/record_scan.h"

namespace zantp::commands {

namespace {

namespace key = platform::key;
using platform::KeyCode;
using store::StoreStatus;

constexpr int32_t kAllRecords = 2147483647;
constexpr size_t kScreenChunk = 200;  // what one formatted write of the console takes
// The screen listing scrolls within rows 1 to 24, so that a terminal of 24 rows, which shows
// every row of the screen but row 24, hides none of it: at every wait row 24 is the blank
// line the cursor stands on. A pause holds at most the lines that fit above it.
constexpr int kListingBottom = 24;
constexpr int kLinesPerPause = kListingBottom - 1;

int LinesOf(std::string_view text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// Esc, however the keyboard sends it, and the quit event, which ends a listing as Esc does.
bool IsEsc(KeyCode k) { return k == key::kQuit || (k & 0xFF) == 0x1B; }

// The console device "con": the listing as a text stream through the console, line feeds
// as carriage return and line feed, scrolling at the bottom row.
void WriteToScreen(console::Console& console, std::string_view text) {
  for (size_t at = 0; at < text.size(); at += kScreenChunk) {
    std::string_view part = text.substr(at, kScreenChunk);
    console.stdprintf("%.*s", static_cast<int>(part.size()), part.data());
  }
}

// Where the walk stands: its own copies of the record number and the index position.
struct Walk {
  int index;
  store::RecNo recNo;
  store::IndexPosition position;
};

// Places the walk on its first record: kStatusOk, or the status that ends the walk at once.
StoreStatus StartWalk(store::Store& s, const ReportAnswers& answers, Walk& w) {
  StoreStatus status = store::kStatusOk;
  if (answers.start == 'T') {
    if (answers.deleted) {
      status = s.ReportFirst(w.index, w.recNo, w.position);
    } else {
      status = s.FirstEntry(w.index, w.recNo, w.position);
      if (status == store::kStatusAlreadyTop) status = store::kStatusOk;
    }
  }
  if (status == store::kStatusOk && (s.TotalCount < 1 || (!answers.deleted && s.ActiveCount < 1)))
    status = store::kStatusEmpty;
  return status;
}

// One listing, from "Hit any key when ready" to "Press any key to go back to main menu.".
class Listing {
 public:
  Listing(CommandContext& c, const ReportDevices& devices, const ReportAnswers& answers, Walk walk,
          StoreStatus status)
      : c_(c), devices_(devices), answers_(answers), toPrinter_(answers.output == 'P'), scan_(c.store), walk_(walk),
        status_(status), count_(answers.count == 0 ? kAllRecords : answers.count) {}

  void Run() {
    console::Console& con = c_.console;
    con.gotoxy(1, console::kMessageRow);
    con.writetext(kHitAnyKey);
    if (ReadAnyKey(con) == key::kQuit) return;
    con.clearwindow();
    if (toPrinter_) {
      // "mode lpt1:132,8,n" has no meaning for the spooler: the listing goes as it is.
      platform::Status opened = devices_.printer.Open(&stream_);
      if (!opened.ok()) return ShowPrinterFailure(opened);
      // The screen stays blank while the spooler takes the listing, however long that is.
      con.device().Present(con.screen());
    }
    con.setstdoutbottom(kListingBottom);
    const bool stopped = !WriteRecords();
    con.setstdoutbottom(platform::kRows);
    if (toPrinter_) {
      if (onPage_ != 1) Put(std::string_view(&kFormFeed, 1));
      platform::Status closed = stream_->Close();
      if (!closed.ok()) return ShowPrinterFailure(closed);
      if (!stopped) WriteToScreen(con, kDatabasePrinted);
      // The spooler has the records before Esc: the user learns how many.
      if (stoppedByEsc_) WriteToScreen(con, PrintingStoppedText(listed_));
    }
    con.showmessage(kBackToMainMenu);
    WaitForKey(con);
    con.setcolors(7, 0);
    con.clearwindow();
  }

 private:
  // The pages and their records; false when the listing was left before its end. On the
  // screen it pauses after every fourth record, and before a record (with the header of its
  // page) that would scroll a line not yet seen off the screen.
  bool WriteRecords() {
    const ReportDate date = devices_.today();
    const std::string& indexName = c_.store.Indexes[walk_.index].name;
    int page = 1;
    bool headerDue = true;
    int sincePause = 0;
    store::DataRecord record;
    while (status_ == store::kStatusOk && count_ > 0) {
      if (!ReadRecord(record)) return false;
      std::string text = headerDue ? PageHeader(date, page, indexName) : std::string();
      headerDue = false;
      text += RecordBlock(record);
      if (!toPrinter_ && sincePause > 0 && linesSincePause_ + LinesOf(text) + LinesOf(kMorePrompt) > kLinesPerPause) {
        sincePause = 0;
        if (!Pause()) return false;
      }
      Put(text);
      ++listed_;
      --count_;
      if (onPage_ == kRecordsPerPage) {
        if (toPrinter_) Put(std::string_view(&kFormFeed, 1));
        ++page;
        onPage_ = 1;
      } else {
        ++onPage_;
      }
      ++sincePause;
      status_ = answers_.deleted ? c_.store.ReportNext(walk_.index, walk_.recNo, walk_.position)
                                 : c_.store.NextEntry(walk_.index, walk_.recNo, walk_.position);
      if (status_ == store::kStatusIoError) return StoreFailure(c_.store.LastError);
      if (!toPrinter_ && sincePause == kRecordsPerPause) {
        sincePause = 0;
        if (!Pause()) return false;
      }
      if (toPrinter_ && (EscTyped() || !printed_.ok())) return false;
      // No header for a page that no record will follow.
      headerDue = onPage_ == 1;
    }
    return true;
  }

  // "--MORE--" and a key; false when the key was Esc.
  bool Pause() {
    Put(kMorePrompt);
    linesSincePause_ = 0;
    return !IsEsc(ReadAnyKey(c_.console));
  }

  // Reads the walk's record into record, from the data file's mapping (a printed listing of
  // 1,000,000 records makes no call for each); false (after saying why) when it cannot, so
  // that the record before is never listed twice.
  bool ReadRecord(store::DataRecord& record) {
    if (scan_.CopyChecked(walk_.recNo, record) != store::kStatusOk) return StoreFailure(c_.store.LastError);
    return true;
  }

  bool StoreFailure(const std::string& lastError) {
    ShowStoreError(c_.console, kReportStopped, lastError);
    return false;
  }

  // The printer's listing stops at Esc typed meanwhile; other keys typed are dropped.
  bool EscTyped() {
    while (c_.console.keywaiting())
      if (IsEsc(ReadAnyKey(c_.console))) return stoppedByEsc_ = true;
    return false;
  }

  void Put(std::string_view text) {
    if (!toPrinter_) {
      WriteToScreen(c_.console, text);
      linesSincePause_ += LinesOf(text);
    } else if (printed_.ok()) {
      printed_ = stream_->Write(text);
    }
  }


  void ShowPrinterFailure(const platform::Status& failure) {
    console::Console& con = c_.console;
    con.clearmessageline();
    con.showmessage(failure.message().c_str());
    WaitForKey(con);
    con.clearwindow();
  }

  CommandContext& c_;
  const ReportDevices& devices_;
  const ReportAnswers& answers_;
  const bool toPrinter_;
  store::RecordScan scan_;  // the records of the listing, where the data file's mapping holds them
  Walk walk_;
  StoreStatus status_;
  int32_t count_;
  int onPage_ = 1;
  long listed_ = 0;            // the records put in the listing so far
  bool stoppedByEsc_ = false;  // the printer's listing was stopped by Esc
  int linesSincePause_ = 0;  // on the screen: the lines written since the last pause
  std::unique_ptr<platform::PrinterStream> stream_;
  platform::Status printed_;
};

}  // namespace

void RunReport(CommandContext& c, const ReportDevices& devices) {
  console::Console& con = c.console;
  store::Store& s = c.store;
  if (s.ActiveCount <= 0) {
    ShowStatus(con, store::kStatusEmpty);
    return;
  }
  ReportAnswers answers;
  Walk walk{s.CurrentIndex, s.CurrentRecNo, s.Indexes[s.CurrentIndex].position};

  con.setcolors(15, 0);
  con.clearwindow();
  con.setborder(0);
  // The dialog's fields know no hot keys: a key of the form means nothing here.
  console::FieldEditor fields(con);
  if (AskReportQuestions(con, fields, answers)) {
    StoreStatus status = StartWalk(s, answers, walk);
    con.setcolors(7, 0);
    if (status == store::kStatusIoError)
      ShowStoreError(con, kReportStopped, s.LastError);
    else if (answers.output != 'A')
      Listing(c, devices, answers, walk, status).Run();
  }
  // The form is drawn again over the middle of the screen only: whatever the dialog left
  // beside it goes first (the listing leaves the screen cleared already).
  c.form.FormShown = 0;
  con.setcolors(7, 0);
  con.clearwindow();
}

void Report(CommandContext& c, ActionName) {
  std::unique_ptr<platform::Printer> spooler = platform::NewPrintSpooler();
  RunReport(c, ReportDevices{*spooler, TodaysDate});
}

}  // namespace zantp::commands
