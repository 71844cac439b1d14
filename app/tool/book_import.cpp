#include "app/tool/book_import.h"

#include <array>
#include <cstring>

#include "app/tool/book_format.h"
#include "app/tool/cp437.h"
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

}  // namespace

bool PrepareImport(std::string_view csv, std::vector<ImportRow>* rows, std::vector<std::string>* refusals) {
  rows->clear();
  refusals->clear();
  std::vector<CsvRow> table;
  CsvError error;
  if (!ParseCsv(csv, &table, &error)) {
    refusals->push_back("line " + std::to_string(error.line) + ": not valid CSV (" + error.message + ")");
    return false;
  }
  size_t first = 0;
  if (!table.empty() && table[0].fields.size() == store::kFieldCount) {
    std::array<std::string_view, store::kFieldCount> texts;
    for (size_t i = 0; i < texts.size(); ++i) texts[i] = table[0].fields[i];
    if (IsHeaderRow(texts)) first = 1;
  }
  for (size_t r = first; r < table.size(); ++r) {
    const CsvRow& row = table[r];
    std::string where = "line " + std::to_string(row.line) + ": ";
    if (row.fields.size() != store::kFieldCount) {
      refusals->push_back(where + std::to_string(row.fields.size()) + " columns; every row needs 8 (first name, " +
                          "last name, address, city, state, zip code, telephone, notes)");
      continue;
    }
    ImportRow out;
    out.line = row.line;
    bool rowOk = true;
    for (size_t i = 0; i < store::kFieldCount; ++i) {
      const store::FieldSlot& slot = store::kFieldSlots[i];
      std::string text, bad;
      std::string column = where + ColumnName(i) + ": ";
      if (!Utf8ToCp437(row.fields[i], &text, &bad)) {
        refusals->push_back(column + "the character " + bad + " is not in code page 437");
        rowOk = false;
      } else if (text.find('\0') != std::string::npos) {
        refusals->push_back(column + "holds a NUL character, which would cut the text short");
        rowOk = false;
      } else if (text.size() > static_cast<size_t>(slot.width)) {
        refusals->push_back(column + std::to_string(text.size()) + " characters; at most " +
                            std::to_string(slot.width) + " fit");
        rowOk = false;
      } else {
        out.record.SetField(static_cast<int>(i) + 1, text.c_str());
      }
    }
    if (rowOk) rows->push_back(out);
  }
  return refusals->empty();
}

ImportOutcome AppendRows(store::Store& store, const std::vector<ImportRow>& rows) {
  ImportOutcome outcome;
  store.DeferDataSync = true;
  std::string failure;
  size_t stored = 0;
  for (; stored < rows.size(); ++stored) {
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
    outcome.message = "The index files could not be written (" + why + "). Stored: the " + std::to_string(stored) +
                      (stored == 1 ? " row of " : " rows of ") + Lines(rows[0].line, rows[stored - 1].line) + ".";
    if (!failure.empty()) {
      size_t left = rows.size() - stored;
      outcome.message += " The import had stopped at line " + std::to_string(rows[stored].line) + " (" + failure +
                         "). Not stored: the " + std::to_string(left) + (left == 1 ? " row of " : " rows of ") +
                         Lines(rows[stored].line, rows.back().line) + ".";
    }
    outcome.message += " The indexes may be incomplete: run \"zantp-tool reindex\".";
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
    outcome.message += "Stored: the " + std::to_string(stored) + (stored == 1 ? " row of " : " rows of ") +
                       Lines(rows[0].line, rows[stored - 1].line) + ".";
  }
  size_t left = rows.size() - stored;
  outcome.message += " Not stored: the " + std::to_string(left) + (left == 1 ? " row of " : " rows of ") +
                     Lines(rows[stored].line, rows.back().line) + ".";
  if (store.IndexesValid == 0)
    outcome.message += " The indexes may be incomplete: run \"zantp-tool reindex\".";
  return outcome;
}

}  // namespace zantp::tool
