// The text of a report listing: the page header and the five-line block of each record,
// in code page 437 with "\n" ending every line. The same text goes to the screen and to
// the printer; only the printer gets a form feed between pages.
//
// A record's fields are written as stored, trailing blanks included, each read within its
// slot; a control byte inside a field (only a damaged file holds one) is written as a
// blank, so that it can neither break a line nor eject a page.
#pragma once

#include <string>
#include <string_view>

#include "store/record.h"

namespace zantp::commands {

inline constexpr int kRecordsPerPage = 51;   // record blocks, not lines, on one page
inline constexpr int kRecordsPerPause = 4;   // record blocks between two "--MORE--"
inline constexpr char kFormFeed = '\f';
inline constexpr std::string_view kMorePrompt = "\n--MORE--\n";
inline constexpr std::string_view kDatabasePrinted = "\n *** Database printed, Dude *** \n";
// Where a printed listing stopped at Esc: "\n Printing stopped after N records.\n".
std::string PrintingStoppedText(long records);

struct ReportDate {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
};

// The date of the day in the local time zone.
ReportDate TodaysDate();

// "Date: MM/DD/YYYY", the file name, the page number, the index name and a rule.
std::string PageHeader(const ReportDate& date, int page, std::string_view indexName);

// "*" for a record flagged deleted (else a blank), fields 1 and 2; field 3; fields 4, 5
// and 6; field 7; a rule. Field 8 is not listed.
std::string RecordBlock(const store::DataRecord& record);

}  // namespace zantp::commands
