// What an import file gives, before anything is stored: the file recognised by its content
// (a vCard file, a CSV file whose header row names the columns of a contact program's export,
// or the CSV of eight columns in form order) or taken as --format says, mapped to records,
// checked (and fitted, with --fit), with everything that was refused, changed, left out of
// the notes or not imported at all. RunImport stores the rows only when nothing was refused;
// a dry run shows the plan and stores nothing.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/tool/book_import.h"
#include "app/tool/field_fit.h"

namespace zantp::tool {

enum class ImportFormat { kGuess, kVcard, kCsv };

struct ImportOptions {
  ImportFormat format = ImportFormat::kGuess;
  std::vector<std::string> map;  // --map COLUMN=FIELD, as given
  bool fit = false;              // --fit
  bool dryRun = false;           // --dry-run
};

struct ImportPlan {
  std::string kind;  // what the file was taken for: "a vCard file", ...
  std::vector<ImportRow> rows;
  ImportReport report;
  // What has no field, by name ("BDAY", "column \"Birthday\""), with the number of cards or
  // rows that hold it.
  std::map<std::string, long> notImported;
  std::string unit = "row";  // "card" for a vCard file
};

// Plans the import of text. False when anything is refused (plan->report.refusals says what;
// plan->rows still holds the rows that passed).
bool PlanImport(std::string_view text, const ImportOptions& options, ImportPlan* plan);

// Writes what the plan changed, left out and did not import (nothing when there is none of it).
void WriteImportNotes(const ImportPlan& plan, std::ostream& out);

// The dry run's account of the plan: what the file was taken for, the counts, every refusal,
// change and omission, and the first records as the form's fields will show them.
void WriteDryRun(const ImportPlan& plan, const std::string& name, std::ostream& out);

}  // namespace zantp::tool
