/*
 * Turns the text of an import file into a plan, and writes that plan out for the user. Both forms
 * of PlanImport end in PlanInto, which resets the plan, sets up a sink whose callbacks fill it,
 * and runs ReadImport. ReadImport turns away what is not text, picks one reader by the options and
 * the content, and lets it hand over rows as it reads. Refusals and changes go to the plan's
 * report through the fitter, while the sink notes the lines skipped. The writers only read a plan,
 * so they come after PlanImport.
 */
#include "interchange/import_plan.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "interchange/book_format.h"
#include "interchange/book_text.h"
#include "interchange/column_map.h"
#include "interchange/csv_contacts.h"
#include "interchange/csv_table.h"
#include "interchange/vcard_import.h"

namespace zantp::tool {
namespace {

// Adds a plain "s" for every number but 1: "0 rows", "1 row", "2 rows". A unit with another plural
// would come out wrong.
std::string Count(size_t n, const std::string& one) { return std::to_string(n) + " " + one + (n == 1 ? "" : "s"); }

// The titles of the first row, when it is one line of valid CSV; else none.
std::vector<std::string> FirstRowTitles(std::string_view text, char separator) {
  std::vector<CsvRow> rows;
  CsvError error;
  // Without a line feed, find gives npos and substr takes the whole text, so a file of one line
  // works too.
  if (!ParseCsv(text.substr(0, text.find('\n')), &rows, &error, separator) || rows.empty()) return {};
  return rows[0].fields;
}

// The file is not text in UTF-8 at all: refused before any reader sees it.
bool RefuseNonText(std::string_view text, ImportReport* report) {
  // These are the two byte order marks of UTF-16. They are looked for before any NUL, so that such
  // a file gets the plainer message.
  if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF") {
    report->Add(ImportReport::Kind::kRefusal, "line 1: the file is UTF-16 text; save it as UTF-8 and import that");
    return true;
  }
  // UTF-16 without a mark is caught here, since its ASCII letters each carry a zero byte.
  const void* nul = std::memchr(text.data(), '\0', text.size());
  if (nul == nullptr) return false;
  const size_t at = static_cast<size_t>(static_cast<const char*>(nul) - text.data());
  const long line = 1 + static_cast<long>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
  report->Add(ImportReport::Kind::kRefusal,
              "line " + std::to_string(line) +
                  ": holds a NUL byte: this is not a text file in UTF-8 (a UTF-16 file must be saved as UTF-8 first)");
  return true;
}

void WriteList(std::ostream& out, const std::vector<std::string>& lines) {
  for (const std::string& l : lines) out << l << '\n';
}

// A field as the form shows it: the screen's characters, padded to the field's width.
std::string Shown(const store::DataRecord& r, int n) {
  const size_t width = static_cast<size_t>(store::kFieldSlots[static_cast<size_t>(n - 1)].width);
  const std::string_view text = FieldView(r, n);
  return "[" + ScreenText(text) + std::string(width - std::min(width, text.size()), ' ') + "]";
}

std::string Label(int n) { return std::string(kColumnTitles[static_cast<size_t>(n - 1)]) + ":"; }

void WriteRecordForm(const ImportRow& row, std::ostream& out) {
  out << "  line " << row.line << ":\n";
  // Pads the label to 12 columns so that the opening brackets line up. A label with its colon must
  // not pass 12 characters, as the subtraction is unsigned.
  const auto field = [&](int n) { return std::string(Label(n)) + std::string(12 - Label(n).size(), ' ') + Shown(row.record, n); };
  out << "    " << field(1) << "  " << Label(2) << ' ' << Shown(row.record, 2) << '\n';
  out << "    " << field(3) << '\n';
  out << "    " << field(4) << '\n';
  out << "    " << field(5) << "  " << Label(6) << ' ' << Shown(row.record, 6) << '\n';
  out << "    " << field(7) << '\n';
  out << "    " << field(8) << '\n';
}

// Reads text as options say, through a fitter whose report is plan->report, handing the rows
// to sink.
bool ReadImport(std::string_view text, const ImportOptions& options, ImportPlan* plan, RowSink& sink) {
  FieldFitter fitter(options.fit, &plan->report);
  if (RefuseNonText(text, &plan->report)) {
    plan->kind = "not a text file";
    plan->malformed = true;
    return false;
  }
  ImportFormat format = options.format;
  // The content is looked at only when no format was given; a format named in the options always
  // stands.
  if (format == ImportFormat::kGuess) format = LooksLikeVcard(text) ? ImportFormat::kVcard : ImportFormat::kCsv;
  if (format == ImportFormat::kVcard) {
    if (!options.map.empty()) {
      plan->kind = "a vCard file";
      plan->report.Add(ImportReport::Kind::kRefusal, "--map maps the columns of a CSV file; a vCard file has none");
      // Marked malformed so that --skip-bad cannot pass over it: the fault is in the options, not
      // in one card.
      plan->malformed = true;
      return false;
    }
    return PlanVcardImport(text, fitter, plan, sink);
  }
  // A spreadsheet writes CSV separated by semicolons in many countries: its first line shows it.
  sink.separator = options.separator != 0 ? options.separator : SniffCsvSeparator(text);
  sink.noHeader = options.noHeader;
  const std::string separated = sink.separator == ',' ? std::string() : std::string(" separated by \"") + sink.separator + "\"";
  // A map is handled before any header is recognised, so it also overrides a header that would be
  // known.
  if (!options.map.empty()) {
    plan->kind = "a CSV file" + separated + " mapped by --map" + (options.noHeader ? " without a header row" : "");
    return PlanMappedCsvImport(text, options.map, fitter, plan, sink);
  }
  std::vector<std::string> titles;
  if (!options.noHeader) titles = FirstRowTitles(text, sink.separator);
  // A terminal address book writes its header row behind a "#", as a comment.
  if (!options.noHeader && text.substr(0, 1) == "#") {
    // The "#" is dropped only when known contact titles follow it; otherwise the text goes on
    // unchanged. Removing one byte takes no line feed, so line numbers still hold.
    std::vector<std::string> behind = FirstRowTitles(text.substr(1), sink.separator);
    if (IsContactHeader(behind)) {
      text.remove_prefix(1);
      titles = std::move(behind);
    }
  }
  bool eightColumnHeader = false;
  // The eight-column header is tested first and wins over the contact header, so a file with its
  // own titles is read in form order.
  if (titles.size() == store::kFieldCount) {
    std::array<std::string_view, store::kFieldCount> t;
    for (size_t i = 0; i < t.size(); ++i) t[i] = titles[i];
    eightColumnHeader = IsHeaderRow(t);
  }
  if (!eightColumnHeader && IsContactHeader(titles)) {
    plan->kind = "a CSV file" + separated + " with the columns of a contact program's export";
    return PlanContactCsvImport(text, fitter, plan, sink);
  }
  plan->kind = "a CSV file" + separated + " of eight columns in form order";
  // Success is judged by whether this count grows. The list of refusals would not do, since it
  // stays empty when lines are emitted.
  const size_t refusedBefore = plan->report.refused;
  if (sink.skipBad)
    ForEachEightColumnRow(text, fitter, sink.take, sink.refused, [&sink](long line) { sink.Malformed(line); },
                          sink.separator, options.noHeader);
  else ForEachEightColumnRow(text, fitter, sink.take, sink.refused, sink.separator, options.noHeader);
  return plan->report.refused == refusedBefore;
}

}  // namespace

bool PlanImport(std::string_view text, const ImportOptions& options, ImportPlan* plan, std::vector<ImportRow>* rows) {
  // Cleared first so that rows of an earlier call do not mix in. After a false result the list may
  // still hold rows that passed.
  if (rows != nullptr) rows->clear();
  return PlanImport(text, options, plan, [rows](const ImportRow& row) {
    if (rows != nullptr) rows->push_back(row);
  });
}

namespace {

// The sink of a plan: counts the rows, keeps the first few and hands each to each.
bool PlanInto(std::string_view text, const ImportOptions& options, ImportPlan* plan,
              const std::function<void(const ImportRow&)>& each) {
  // The emitter is taken out before the plan is reset and put back after, so a caller can set it
  // beforehand and reuse a plan.
  auto emit = std::move(plan->report.emit);
  *plan = ImportPlan();
  plan->report.emit = std::move(emit);
  const auto count = [plan](const ImportRow& row) {
    if (plan->count++ == 0) plan->firstLine = row.line;
    plan->lastLine = row.line;
    if (plan->preview.size() < kPreviewRecords) plan->preview.push_back(row);
  };
  RowSink sink;
  // Always returns true, so the plan covers the whole file. Since each is called without a test,
  // it must not be an empty function.
  sink.take = [&](const ImportRow& row) {
    count(row);
    each(row);
    return true;
  };
  sink.skipBad = options.skipBad;
  plan->skipBad = options.skipBad;
  sink.refused = [plan](long line) { plan->skipped.push_back(line); };
  sink.malformed = [plan](long) { plan->malformed = true; };
  const bool ok = ReadImport(text, options, plan, sink);
  // Without --skip-bad a single refusal fails the plan. With it, a false from the reader is
  // expected once something was skipped, and only malformed decides.
  if (!options.skipBad) return ok;
  // A refusal that no skipped card or row accounts for refuses the file.
  if (!ok && plan->skipped.empty()) plan->malformed = true;
  return !plan->malformed;
}

}  // namespace

bool PlanImport(std::string_view text, const ImportOptions& options, ImportPlan* plan,
                const std::function<void(const ImportRow&)>& each) {
  return PlanInto(text, options, plan, each);
}

// When the report has an emitter its lists are empty, the lines having gone out already, and only
// the closing sentence is written. Names come in the map's sorted order, as "BDAY (3 cards)".
void WriteImportNotes(const ImportPlan& plan, std::ostream& out) {
  WriteList(out, plan.report.changes);
  WriteList(out, plan.report.leftOut);
  if (plan.notImported.empty()) return;
  out << "Not imported, having no field:";
  bool first = true;
  for (const auto& [name, n] : plan.notImported) {
    out << (first ? " " : ", ") << name << " (" << Count(static_cast<size_t>(n), plan.unit) << ")";
    first = false;
  }
  out << ".\n";
}

std::string SkippedSentence(const ImportPlan& plan, bool would) {
  const size_t n = plan.skipped.size();
  std::string lines;
  for (size_t i = 0; i < n; ++i)
    lines += (i == 0 ? "" : i + 1 == n ? " and " : ", ") + std::to_string(plan.skipped[i]);
  return std::string(would ? "Would skip " : "Skipped ") + Count(n, plan.unit) + ", of line" + (n == 1 ? " " : "s ") +
         lines + "; each is named above with its cause.";
}

void WriteDryRun(const ImportPlan& plan, std::ostream& out) {
  const ImportReport& r = plan.report;
  out << "Taken for " << plan.kind << ". ";
  // Refusals under --skip-bad do not refuse the file unless it is malformed, so such a plan goes
  // on to the counts below.
  if (r.refused > 0 && !(plan.skipBad && !plan.malformed)) {
    out << "The file would be refused (" << Count(r.refused, "problem") << "): nothing would be imported.\n";
  } else {
    out << "Would import " << Count(plan.count, "record");
    // Uses the counters and not the lists, so the numbers are right with an emitter too.
    if (r.changed > 0) out << ", " << Count(r.changed, "value") << " changed to fit";
    if (r.omitted > 0) out << ", " << Count(r.omitted, "value") << " left out of the notes";
    out << ".\n";
    if (plan.skipBad && !plan.skipped.empty()) out << SkippedSentence(plan, true) << '\n';
  }
  WriteImportNotes(plan, out);
  if (plan.preview.empty()) return;
  const size_t shown = plan.preview.size();
  // With 3 rows all are shown, as "The records"; with 12 the heading is "The first 5 records".
  out << (shown == plan.count ? std::string("The records") : "The first " + Count(shown, "record"))
      << " as the form will show them:\n";
  for (const ImportRow& row : plan.preview) WriteRecordForm(row, out);
}

}  // namespace zantp::tool
