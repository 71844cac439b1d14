// The report's dialog: four questions on rows 19 to 22 of a cleared screen, their answers
// at column 57, edited one after the other until Enter on the last one. Each answer is
// asked again until it is admitted; a one-letter answer moves on to the next question by
// itself, Esc moves on too, and only the quit event ends the dialog early.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "console/field_editor.h"

namespace zantp::commands {

inline constexpr const char* kReportSection =
    "----------- Report Section ---------------------------------------------------";
inline constexpr const char* kStartQuestion = "Print starting from record (Top/Currrent)             :";
inline constexpr const char* kCountQuestion = "Number of records to print (<Return> for rest of file :";
inline constexpr const char* kDeletedQuestion = "Print Deleted records?     (Yes/No)                   :";
inline constexpr const char* kOutputQuestion = "Listing Output             (Printer/Screen/Abort)     :";

struct ReportAnswers {
  char start = 'T';      // T: from the top; C: from the current record
  int32_t count = 0;     // 0: every record; never below 0
  uint16_t deleted = 0;  // 1: records flagged deleted are listed too
  char output = 'S';     // P: printer; S: screen; A: no listing
};

// Draws the dialog over the screen as it stands (the caller clears it) and asks the
// questions, the editors' ending keys going to LastKey. True with four admitted answers;
// false when the quit event ended the dialog, and the caller then lists nothing.
bool AskReportQuestions(console::Console& console, console::FieldEditor& fields, ReportAnswers& answers);

}  // namespace zantp::commands
