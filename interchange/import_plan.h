// What an import file gives, before anything is stored: the file recognised by its content
// (a vCard file, a CSV file whose header row names the columns of a contact program's export,
// or the CSV of eight columns in form order) or taken as --format says, mapped to records,
// checked (and fitted, with --fit), with everything that was refused, changed, left out of
// the notes or not imported at all. RunImport stores the rows only when nothing was refused;
// a dry run shows the plan and stores nothing.
#pragma once

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/eight_column_csv.h"
#include "interchange/field_fit.h"

namespace zantp::tool {

enum class ImportFormat { kGuess, kVcard, kCsv };

struct ImportOptions {
  ImportFormat format = ImportFormat::kGuess;
  std::vector<std::string> map;  // --map COLUMN=FIELD, as given
  bool fit = false;              // --fit
  bool dryRun = false;           // --dry-run
  bool skipBad = false;          // --skip-bad: a refused card or row is skipped, not the file
  bool noHeader = false;         // --no-header: the first row of a CSV file is a contact
  char separator = 0;            // --separator; 0: as the first line shows (SniffCsvSeparator)
};

struct ImportPlan {
  std::string kind;  // what the file was taken for: "a vCard file", ...
  size_t count = 0;  // rows that passed
  long firstLine = 0, lastLine = 0;  // where the first and the last of them start
  std::vector<ImportRow> preview;    // the first of them, for a dry run
  ImportReport report;
  // What has no field, by name ("BDAY", "column \"Birthday\""), with the number of cards or
  // rows that hold it.
  std::map<std::string, long> notImported;
  std::string unit = "row";  // "card" for a vCard file
  // With --skip-bad: where each card or row skipped begins, in order. malformed: the file
  // itself is refused (not text, broken CSV quoting, a --map that does not fit its header),
  // which no skipping passes.
  std::vector<long> skipped;
  bool malformed = false;
  bool skipBad = false;  // read with --skip-bad
};

// The exit status of an import that stored the sound cards or rows and skipped others.
inline constexpr int kSomeSkipped = 3;

// "Skipped 2 cards, of lines 5 and 9; each is named above with its cause."
std::string SkippedSentence(const ImportPlan& plan, bool would = false);

// How a reader hands its rows over: take gets each row that passed, in order, and returns
// false once it wants no more; refused (when given) gets the line where each row or card
// refused begins; malformed (when given; else refused) the line of a place where the file
// itself is malformed, after which no row comes. With skipBad a reader reads on past a bad
// card or row and hands over the sound ones after it.
struct RowSink {
  std::function<bool(const ImportRow&)> take;
  std::function<void(long)> refused;
  std::function<void(long)> malformed;
  bool skipBad = false;
  // How a CSV reader reads: the byte between fields; the first row a contact, not titles.
  char separator = ',';
  bool noHeader = false;
  void Malformed(long line) const {
    if (malformed) malformed(line);
    else if (refused) refused(line);
  }
};

// How many records a dry run shows.
inline constexpr size_t kPreviewRecords = 5;

// Plans the import of text: reads it all, keeping no records but the first few (and all of
// them in *rows, when given, for small files and tests). False when anything is refused
// (plan->report says what); with --skip-bad only when the file itself is (plan->malformed),
// the cards or rows skipped being in plan->skipped. plan->report may be set to emit its lines before the call.
bool PlanImport(std::string_view text, const ImportOptions& options, ImportPlan* plan,
                std::vector<ImportRow>* rows = nullptr);
// The same, handing each row that passed to each as well, in order.
bool PlanImport(std::string_view text, const ImportOptions& options, ImportPlan* plan,
                const std::function<void(const ImportRow&)>& each);

// Writes the lines the plan kept (changed, left out) and what it did not import.
void WriteImportNotes(const ImportPlan& plan, std::ostream& out);

// The end of a dry run's account, after its lines: what the file was taken for, the counts
// and the first records as the form's fields will show them.
void WriteDryRun(const ImportPlan& plan, std::ostream& out);

}  // namespace zantp::tool
