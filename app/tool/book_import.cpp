#include "app/tool/book_import.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "app/tool/book_format.h"
#include "app/tool/book_text.h"
#include "app/tool/csv_table.h"

namespace zantp::tool {
namespace {

std::string ColumnName(size_t i) {
  std::string name = kColumnTitles[i];
  name[0] = static_cast<char>(name[0] - 'A' + 'a');
  return name;
}

// "line 5" or "lines 5 to 9".
std::string Lines(long first, long last) {
  return first == last ? "line " + std::to_string(first)
                       : "lines " + std::to_string(first) + " to " + std::to_string(last);
}

// "the 1 row of line 5" or "the 3 rows of lines 5 to 9": rows[begin] to rows[end - 1].
std::string TheRows(const std::vector<ImportRow>& rows, size_t begin, size_t end) {
  const size_t n = end - begin;
  return "the " + std::to_string(n) + (n == 1 ? " row of " : " rows of ") + Lines(rows[begin].line, rows[end - 1].line);
}

}  // namespace

bool PrepareImport(std::string_view csv, std::vector<ImportRow>* rows, std::vector<std::string>* refusals) {
  rows->clear();
  refusals->clear();
  // Each row is turned into its record as the parser hands it over, so that a large file
  // is never held as a table of texts beside its records.
  rows->reserve(static_cast<size_t>(std::count(csv.begin(), csv.end(), '\n')) + 1);
  bool firstRow = true;
  const auto takeRow = [&](const CsvRow& row) {
    if (firstRow) {
      firstRow = false;
      if (row.fields.size() == store::kFieldCount) {
        std::array<std::string_view, store::kFieldCount> texts;
        for (size_t i = 0; i < texts.size(); ++i) texts[i] = row.fields[i];
        if (IsHeaderRow(texts)) return;
      }
    }
    std::string where = "line " + std::to_string(row.line) + ": ";
    if (row.fields.size() != store::kFieldCount) {
      refusals->push_back(where + std::to_string(row.fields.size()) + (row.fields.size() == 1 ? " column" : " columns") +
                          "; every row needs 8 (first name, last name, address, city, state, zip code, telephone, "
                          "notes)");
      return;
    }
    ImportRow out;
    out.line = row.line;
    bool rowOk = true;
    std::string text, bad;
    for (size_t i = 0; i < store::kFieldCount; ++i) {
      const store::FieldSlot& slot = store::kFieldSlots[i];
      const auto refuse = [&](const std::string& why) {
        refusals->push_back(where + ColumnName(i) + ": " + why);
        rowOk = false;
      };
      if (!Utf8ToCp437(row.fields[i], &text, &bad)) {
        refuse("the character " + bad + " is not in code page 437");
      } else if (text.find('\0') != std::string::npos) {
        refuse("holds a NUL character, which would cut the text short");
      } else if (text.size() > static_cast<size_t>(slot.width)) {
        refuse(std::to_string(text.size()) + " characters; at most " + std::to_string(slot.width) + " fit");
      } else {
        out.record.SetField(static_cast<int>(i) + 1, text.c_str());
      }
    }
    if (rowOk) rows->push_back(out);
  };
  CsvError error;
  if (!ParseCsv(csv, takeRow, &error)) {
    rows->clear();
    refusals->clear();
    refusals->push_back("line " + std::to_string(error.line) +
                        (error.column > 0 ? ", column " + std::to_string(error.column) : std::string()) +
                        ": not valid CSV: " + error.message);
    return false;
  }
  return refusals->empty();
}

ImportOutcome AppendRows(store::Store& store, const std::vector<ImportRow>& rows, const std::function<bool()>& stop) {
  ImportOutcome outcome;
  store.DeferDataSync = true;
  std::string failure;
  bool interrupted = false;
  size_t stored = 0;
  for (; stored < rows.size(); ++stored) {
    if (stop && stop()) {
      interrupted = true;
      break;
    }
    store.WorkRecord = rows[stored].record;  // slots zero-filled after the text, flag 0
    if (store.AppendRecord() != store::kStatusOk) {
      failure = store.LastError.empty() ? "a write failed" : store.LastError;
      break;
    }
  }
  store.DeferDataSync = false;
  // The appended records become durable here, also after a failure, for those before it.
  if (stored > 0 && store.SyncData() != store::kStatusOk) {
    std::string why = store.LastError.empty() ? "the sync failed" : store.LastError;
    outcome.message = "The rows of " + Lines(rows[0].line, rows[stored - 1].line) +
                      " were written but could not be made durable (" + why +
                      "); after a crash they may be missing. Nothing after them was stored.";
    if (!failure.empty()) outcome.message += " The import had stopped at line " + std::to_string(rows[stored].line) + " (" + failure + ").";
    return outcome;
  }
  outcome.stored = stored;
  // The records are durable; their index entries still wait in the page cache.
  if (stored > 0 && store.FlushDeferredPages() != store::kStatusOk) {
    std::string why = store.LastError.empty() ? "a write failed" : store.LastError;
    outcome.message = "The index files could not be written (" + why + "). Stored: " + TheRows(rows, 0, stored) + ".";
    if (!failure.empty())
      outcome.message += " The import had stopped at line " + std::to_string(rows[stored].line) + " (" + failure +
                         "). Not stored: " + TheRows(rows, stored, rows.size()) + ".";
    outcome.message += " The indexes may be incomplete: run \"zantp-tool reindex\".";
    return outcome;
  }
  if (interrupted) {
    outcome.message = "The import was interrupted before line " + std::to_string(rows[stored].line) + ". " +
                      (stored == 0 ? std::string("No row was stored.") : "Stored: " + TheRows(rows, 0, stored) + ".") +
                      " Not stored: " + TheRows(rows, stored, rows.size()) + ".";
    return outcome;
  }
  if (failure.empty()) {
    outcome.ok = true;
    outcome.message = "Imported " + std::to_string(stored) + (stored == 1 ? " record." : " records.");
    return outcome;
  }
  outcome.message = "The import stopped at line " + std::to_string(rows[stored].line) + ": " + failure + ". ";
  if (stored == 0) {
    outcome.message += "No row was stored.";
  } else {
    outcome.message += "Stored: " + TheRows(rows, 0, stored) + ".";
  }
  outcome.message += " Not stored: " + TheRows(rows, stored, rows.size()) + ".";
  if (store.IndexesValid == 0)
    outcome.message += " The indexes may be incomplete: run \"zantp-tool reindex\".";
  return outcome;
}

}  // namespace zantp::tool
