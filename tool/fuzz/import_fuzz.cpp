// Feeds bytes to the import as a file: the first byte chooses the options (bit 0 --fit, bits
// 1 and 2 --format guess, vcard or csv, bit 3 a --map of three columns, bit 4 --skip-bad, bit 5
// --no-header, bit 6 --separator ';'), the rest is the file. Whatever the bytes, the plan must
// end with rows or with refusals (with --skip-bad: rows, and a refusal only for a card or row
// skipped or a file refused whole), every row must hold texts that fit their fields, each on
// one line. When a plan succeeds, its records written as vCard cards, as export writes them,
// must read back as as many records, those without control characters byte for byte.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/ascii_text.h"
#include "interchange/book_format.h"
#include "interchange/card_uid.h"
#include "interchange/import_plan.h"

using zantp::tool::ImportFormat;
using zantp::tool::ImportOptions;
using zantp::tool::ImportPlan;

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

void CheckRows(const std::vector<zantp::tool::ImportRow>& rows) {
  for (const zantp::tool::ImportRow& row : rows) {
    Check(row.record.DeletedFlag() == 0);
    for (int n = 1; n <= zantp::store::kFieldCount; ++n) {
      const auto& slot = zantp::store::kFieldSlots[static_cast<size_t>(n - 1)];
      const size_t length = strnlen(row.record.Field(n), static_cast<size_t>(slot.width) + 1);
      Check(length <= static_cast<size_t>(slot.width));
      // A field is one line.
      Check(std::memchr(row.record.Field(n), '\n', length) == nullptr &&
            std::memchr(row.record.Field(n), '\r', length) == nullptr);
    }
  }
}

bool HoldsControl(const zantp::store::DataRecord& record) {
  for (int n = 1; n <= zantp::store::kFieldCount; ++n)
    for (const char* c = record.Field(n); *c != '\0'; ++c)
      if (zantp::tool::IsControlByte(static_cast<unsigned char>(*c))) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  ImportOptions options;
  options.fit = (mode & 1) != 0;
  options.format = (mode >> 1 & 3) == 1 ? ImportFormat::kVcard : (mode >> 1 & 3) == 2 ? ImportFormat::kCsv : ImportFormat::kGuess;
  if ((mode & 8) != 0) options.map = {"1=first,2=last", "3=notes"};
  options.skipBad = (mode & 16) != 0;
  options.noHeader = (mode & 32) != 0;
  if ((mode & 64) != 0) options.separator = ';';
  ImportPlan plan;
  std::vector<zantp::tool::ImportRow> rows;
  const bool ok = zantp::tool::PlanImport(text, options, &plan, &rows);
  if (options.skipBad) {
    Check(ok == !plan.malformed);
    Check(!ok || plan.report.refused == 0 || !plan.skipped.empty());
    for (size_t i = 1; i < plan.skipped.size(); ++i) Check(plan.skipped[i - 1] <= plan.skipped[i]);
  } else {
    Check(ok == (plan.report.refused == 0));
  }
  Check(rows.size() == plan.count);
  CheckRows(rows);
  if (!ok || plan.report.refused > 0) return 0;
  std::string cards;
  for (const zantp::tool::ImportRow& row : rows)
    cards += zantp::tool::RecordToVcard(row.record, zantp::tool::RecordUid(row.record));
  ImportPlan again;
  std::vector<zantp::tool::ImportRow> back;
  Check(zantp::tool::PlanImport(cards, {}, &again, &back));
  Check(back.size() == rows.size());
  Check(again.report.omitted == 0 && again.report.changed == 0);
  // A record without control characters comes back byte for byte; the others' line breaks
  // are written as "\n", and their other controls as a blank or nothing.
  for (size_t i = 0; i < rows.size(); ++i)
    if (!HoldsControl(rows[i].record)) Check(back[i].record == rows[i].record);
  return 0;
}
