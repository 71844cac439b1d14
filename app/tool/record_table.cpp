/*
 * Lines records up in columns in two passes, Measure widening the columns record by record and
 * Append then padding to them, so the widths must be complete before the first line is written.
 */
#include "app/tool/record_table.h"

#include <algorithm>
#include <string>

#include "app/tool/book_format.h"
#include "app/tool/book_text.h"

namespace zantp::tool {

void RecordTable::Measure(const store::DataRecord& record, std::string_view prefix) {
  for (int n = 1; n <= store::kFieldCount; ++n)
    widths_[static_cast<size_t>(n - 1)] = std::max(widths_[static_cast<size_t>(n - 1)], FieldView(record, n).size());
  prefixWidth_ = std::max(prefixWidth_, prefix.size());
}

void RecordTable::Write(const store::DataRecord& record, std::string_view prefix, std::ostream& out) const {
  line_.clear();
  Append(record, prefix, &line_);
  out.write(line_.data(), static_cast<std::streamsize>(line_.size()));
}

void RecordTable::Append(const store::DataRecord& record, std::string_view prefix, std::string* out) const {
  std::string& line = *out;
  line.append(prefix);
  size_t pending = prefixWidth_ - std::min(prefixWidth_, prefix.size());  // blanks owed before the next text
  bool any = prefixWidth_ > 0;
  for (int n = 1; n <= store::kFieldCount; ++n) {
    const size_t width = widths_[static_cast<size_t>(n - 1)];
    if (width == 0) continue;
    if (any) pending += 2;
    const std::string_view text = FieldView(record, n);
    if (!text.empty()) {
      line.append(pending, ' ');
      AppendScreenText(text, &line);
      pending = 0;
    }
    // Padding is owed rather than written, so a line whose last columns are empty ends at its last
    // text. In a column of 10, "Ann" leaves 7 blanks owed, and the next column adds 2.
    pending += width - std::min(width, text.size());
    any = true;
  }
  line += '\n';
}

}  // namespace zantp::tool
