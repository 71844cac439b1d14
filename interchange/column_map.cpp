/*
 * Turns the mapping options into lists of column indexes per field, then uses them to build one
 * import row from each data row of a CSV text. The CSV reader drives the work through two
 * callbacks that share local state: the header callback must run first, since it stores the titles
 * and the parsed map that the row callback indexes with. A mapping that cannot be parsed is
 * reported once, at the header, and the data rows are then passed over.
 */
#include "interchange/column_map.h"

#include <algorithm>

#include "interchange/ascii_text.h"
#include "interchange/book_format.h"
#include "interchange/csv_contacts.h"

namespace zantp::tool {
namespace {

// One option's mappings: split at commas when every piece is a mapping, else the whole.
std::vector<std::string_view> Mappings(std::string_view option) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  for (size_t comma; (comma = option.find(',', start)) != std::string_view::npos; start = comma + 1)
    pieces.push_back(option.substr(start, comma - start));
  pieces.push_back(option.substr(start));
  // A piece without '=' means that a comma belongs to a title: "Name, first=first" stays whole,
  // while "A=first,B=last" gives two mappings.
  for (std::string_view p : pieces)
    if (p.find('=') == std::string_view::npos) return {option};
  return pieces;
}

std::string Quote(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

// Stops at the first bad mapping and leaves the earlier ones in map, so map is of use only after
// true.
bool ParseColumnMap(const std::vector<std::string>& mapOptions, const std::vector<std::string>& titles, ColumnMap* map,
                    std::string* why) {
  *map = ColumnMap();
  for (const std::string& option : mapOptions) {
    for (std::string_view m : Mappings(option)) {
      // The last '=' separates, so a title may contain one: "a=b=first" maps column "a=b".
      const size_t eq = m.rfind('=');
      if (eq == std::string_view::npos) {
        *why = "--map " + Quote(m) + ": a mapping is COLUMN=FIELD, as in \"Vorname=first\" or \"3=telephone\"";
        return false;
      }
      const std::string_view column = Trimmed(m.substr(0, eq)), field = Trimmed(m.substr(eq + 1));
      const int n = FieldByTitle(field);
      if (n == 0) {
        *why = "--map " + Quote(m) + ": " + Quote(field) +
               " is not a field (the fields are first, last, address, city, state, zip, telephone and notes)";
        return false;
      }
      // One past the last column stands for "not found yet".
      size_t index = titles.size();
      // A column of digits alone is always a number, so a title such as "2024" can be reached only
      // by its position.
      if (!column.empty() && std::all_of(column.begin(), column.end(), IsAsciiDigit)) {
        // More than nine digits become 0, which the range check refuses; std::stoul thus never
        // overflows and throws.
        const unsigned long number = column.size() > 9 ? 0 : std::stoul(std::string(column));
        if (number < 1 || number > titles.size()) {
          *why = "--map " + Quote(m) + ": the file has " + std::to_string(titles.size()) +
                 (titles.size() == 1 ? " column" : " columns") + ", counted from 1";
          return false;
        }
        index = number - 1;
      } else {
        // The search goes on after a match, to find a second column of the same title.
        for (size_t i = 0; i < titles.size(); ++i) {
          if (!EqualNoCase(Trimmed(titles[i]), column)) continue;
          if (index != titles.size()) {
            *why = "--map " + Quote(m) + ": the header row has two columns " + Quote(column) +
                   "; name the one you mean by its number (" + std::to_string(index + 1) + " or " +
                   std::to_string(i + 1) + ")";
            return false;
          }
          index = i;
        }
        if (index == titles.size()) {
          std::string known;
          for (const std::string& t : titles) known += (known.empty() ? "" : ", ") + Quote(t);
          *why = "--map " + Quote(m) + ": the header row has no column " + Quote(column) + " (it has " + known + ")";
          return false;
        }
      }
      // Texts are later joined in this order, that of the mappings: "3=notes,1=notes" stores 2, 0
      // and puts column 3 first.
      map->columns[static_cast<size_t>(n - 1)].push_back(index);
    }
  }
  return true;
}

bool PlanMappedCsvImport(std::string_view csv, const std::vector<std::string>& mapOptions, FieldFitter& fitter,
                         ImportPlan* plan, const RowSink& sink) {
  bool taking = true;
  ColumnMap map;
  std::vector<std::string> titles;
  std::vector<bool> mapped;
  long headerLine = 1;
  bool usable = false;
  const auto onHeader = [&](const CsvRow& row) {
    titles = row.fields;
    headerLine = row.line;
    std::string why;
    usable = ParseColumnMap(mapOptions, titles, &map, &why);
    if (!usable) {
      fitter.report().Add(ImportReport::Kind::kRefusal, why);
      sink.Malformed(row.line);
      return;
    }
    mapped.assign(titles.size(), false);
    for (const auto& columns : map.columns)
      for (size_t c : columns) mapped[c] = true;
  };
  const auto onRow = [&](const CsvRow& row) {
    if (!usable) return;
    // Equal counts keep every mapped index within row.fields.
    if (row.fields.size() != titles.size()) {
      fitter.report().Add(ImportReport::Kind::kRefusal, ColumnCountMismatch(row, headerLine, titles.size()));
      if (sink.refused) sink.refused(row.line);
      return;
    }
    for (size_t i = 0; i < titles.size(); ++i)
      if (!mapped[i] && !row.fields[i].empty()) ++plan->notImported["column \"" + titles[i] + "\""];
    ImportRow out;
    out.line = row.line;
    bool ok = true;
    for (int n = 1; n <= store::kFieldCount; ++n) {
      const char* sep = n >= 7 ? "; " : " ";
      std::string text, sources;
      for (size_t c : map.columns[static_cast<size_t>(n - 1)]) {
        // Skipping empty cells leaves no stray separator: "a", "", "b" in the notes give "a; b".
        if (row.fields[c].empty()) continue;
        text += (text.empty() ? "" : sep) + row.fields[c];
        sources += (sources.empty() ? "column " : ", ") + Quote(titles[c]);
      }
      // SetField stands before ok, so the remaining fields are still tried after one fails.
      if (!text.empty())
        ok = fitter.SetField(&out.record, n, text, Where{row.line, n, sources}) && ok;
    }
    if (!ok) {
      if (sink.refused) sink.refused(row.line);
    } else if (taking) {
      taking = sink.take(out);
    }
  };
  return ReadCsvWithHeader(csv, fitter, onHeader, onRow, sink.refused, [&sink](long line) { sink.Malformed(line); },
                           sink.separator, sink.noHeader);
}

}  // namespace zantp::tool
