/*
 * Tests records against search words. The constructor folds each word and keeps its telephone
 * digits; Matches folds a record's fields into one buffer and looks for every word there, then
 * among the digits of fields 7 and 8.
 */
#include "app/tool/record_query.h"

#include <algorithm>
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
  // "+1 (23) 4-5" gives "12345"; any other character, as in "12a", gives an empty string, which
  // turns the digit search off. strchr also finds the terminating NUL, hence the separate test for
  // it.
  for (char c : word) {
    if (c >= '0' && c <= '9') digits += c;
    else if (std::strchr(" -.()", c) == nullptr || c == '\0') return "";
  }
  return digits;
}

RecordQuery::RecordQuery(const std::vector<std::string>& words) {
  const std::array<std::string, 256>& folded = FoldedCp437();
  for (size_t b = 1; b < fold_.size(); ++b) {
    fold_[b].length = static_cast<uint8_t>(std::min(folded[b].size(), sizeof fold_[b].bytes));
    std::memcpy(fold_[b].bytes, folded[b].data(), fold_[b].length);
  }
  for (const std::string& w : words) words_.push_back({FoldText(w), PhoneDigits(w)});
}

// True when every word is found, and so also for no words. The buffers are members reused from
// record to record, so threads must not share one query.
bool RecordQuery::Matches(const store::DataRecord& record) {
  size_t length = 0;
  for (const store::FieldSlot& slot : store::kFieldSlots) {
    // The field's bytes up to its NUL, which the slot's last byte holds in a sound record.
    const uint8_t* text = record.bytes.data() + slot.offset;
    for (int i = 0; i <= slot.width && text[i] != 0; ++i) {
      const Fold& f = fold_[text[i]];
      if (f.length == 1) {  // most bytes: a letter, a digit, a blank
        folded_[length++] = f.bytes[0];
        continue;
      }
      // The fixed-size copy may write past the bytes that count, so folded_ needs that much room
      // to spare.
      std::memcpy(folded_.data() + length, f.bytes, sizeof f.bytes);  // whole, then only length counts
      length += f.length;
    }
    // The NUL between fields keeps a word from matching across the end of one and the start of the
    // next.
    folded_[length++] = '\0';
  }
  const std::string_view folded(folded_.data(), length);
  bool digitsMade = false;
  for (const Word& w : words_) {
    bool found = folded.find(w.folded) != std::string_view::npos;
    if (!found && !w.digits.empty()) {
      // The digits are made at most once per record, and only when a word with digits was not
      // found as text.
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
