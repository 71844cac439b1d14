#include "app/tool/record_query.h"

#include <cstring>

#include "app/tool/book_format.h"
#include "app/tool/text_folding.h"

namespace zantp::tool {

std::string DigitsOf(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

std::string RecordQuery::PhoneDigits(std::string_view word) {
  if (!word.empty() && word.front() == '+') word.remove_prefix(1);
  std::string digits;
  for (char c : word) {
    if (c >= '0' && c <= '9') digits += c;
    else if (std::strchr(" -.()", c) == nullptr || c == '\0') return "";
  }
  return digits;
}

RecordQuery::RecordQuery(const std::vector<std::string>& words) : fold_(FoldedCp437()) {
  for (const std::string& w : words) words_.push_back({FoldText(w), PhoneDigits(w)});
}

bool RecordQuery::Matches(const store::DataRecord& record) {
  for (int n = 1; n <= store::kFieldCount; ++n) {
    std::string& f = folded_[static_cast<size_t>(n - 1)];
    f.clear();
    for (char c : FieldView(record, n)) f += fold_[static_cast<uint8_t>(c)];
  }
  bool digitsMade = false;
  for (const Word& w : words_) {
    bool found = false;
    for (const std::string& f : folded_) {
      if (f.find(w.folded) != std::string::npos) {
        found = true;
        break;
      }
    }
    if (!found && !w.digits.empty()) {
      if (!digitsMade) {
        telephoneDigits_ = DigitsOf(FieldView(record, 7));
        notesDigits_ = DigitsOf(FieldView(record, 8));
        digitsMade = true;
      }
      found = telephoneDigits_.find(w.digits) != std::string::npos || notesDigits_.find(w.digits) != std::string::npos;
    }
    if (!found) return false;
  }
  return true;
}

}  // namespace zantp::tool
