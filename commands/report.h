// The Report command: a dialog of four questions, then a listing of the records in the
// order of the current index, to the screen (as a teletype writes, pausing with
// "--MORE--" after every fourth record) or to the print spooler, 51 records a page.
//
// The walk moves private copies of CurrentRecNo and of the current index's position, so
// the current record and the store's positions are the same afterwards; the record form
// is always drawn again from the screen file. A listing can be left: Esc at "--MORE--",
// or Esc typed while the printer gets its listing (polled between records); the quit
// event ends the dialog, the pause and the poll alike. A record that cannot be read, a
// failed step of the walk and a failed spooler are shown on the message line and end the
// listing; "*** Database printed, Dude ***" comes only after a whole listing that the
// spooler took and finished with success.
#pragma once

#include <functional>

#include "commands/command_context.h"
#include "commands/report_listing.h"
#include "platform/print_spooler.h"

namespace zantp::commands {

inline constexpr const char* kHitAnyKey = "Hit any key when ready . . .";
inline constexpr const char* kBackToMainMenu = "Press any key to go back to main menu.";
inline constexpr const char* kReportStopped = "Report stopped: ";

// The devices of a report: the printer ("prn") and the calendar.
struct ReportDevices {
  platform::Printer& printer;
  std::function<ReportDate()> today;
};

void RunReport(CommandContext& context, const ReportDevices& devices);

// RunReport with the system's print spooler (lp) and the date of the day.
void Report(CommandContext& context, ActionName action);

}  // namespace zantp::commands
