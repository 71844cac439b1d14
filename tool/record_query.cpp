#include "tool/record_query.h"

#include <algorithm>
#include <cstring>

#include "interchange/text_folding.h"

namespace zantp::tool {
namespace {

// Whether the digits of a field (up to its NUL, within its slot) hold digits.
bool DigitsHold(const uint8_t* field, size_t size, std::string_view digits) {
  char own[store::kRecordSize];
  size_t n = 0;
  for (size_t i = 0; i < size && field[i] != 0; ++i)
    if (field[i] >= '0' && field[i] <= '9') own[n++] = static_cast<char>(field[i]);
  return std::string_view(own, n).find(digits) != std::string_view::npos;
}

const store::FieldSlot& Slot(int n) { return store::kFieldSlots[static_cast<size_t>(n - 1)]; }

}  // namespace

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

RecordQuery::RecordQuery(const std::vector<std::string>& words) {
  const std::array<std::string, 256>& folded = FoldedCp437();
  for (size_t b = 1; b < fold_.size(); ++b) {
    fold_[b].length = static_cast<uint8_t>(std::min(folded[b].size(), sizeof fold_[b].bytes));
    std::memcpy(fold_[b].bytes, folded[b].data(), fold_[b].length);
  }
  for (const std::string& text : words) {
    Word w{FoldText(text), PhoneDigits(text), {}};
    for (size_t b = 1; b < fold_.size() && !w.folded.empty(); ++b) {
      const Fold& f = fold_[b];
      if (std::memchr(f.bytes, w.folded[0], f.length) != nullptr) w.lead[b] = kStart;
    }
    w.lead[0] = kEnd;
    words_.push_back(std::move(w));
  }
}

bool RecordQuery::WordAt(const Word& w, const uint8_t* field, size_t size, size_t at, size_t k) const {
  const size_t m = w.folded.size();
  size_t j = 0;
  for (;;) {
    const Fold& f = fold_[field[at]];
    for (; k < f.length; ++k) {
      if (f.bytes[k] != w.folded[j]) return false;
      if (++j == m) return true;
    }
    // A word never runs on past the field's end into the next field.
    if (++at == size || field[at] == 0) return false;
    k = 0;
  }
}

bool RecordQuery::FoundIn(const Word& w, const uint8_t* field, size_t size) const {
  for (size_t i = 0; i < size; ++i) {
    const Lead lead = w.lead[field[i]];
    if (lead == kPass) continue;
    if (lead == kEnd) return false;
    const Fold& f = fold_[field[i]];
    for (size_t k = 0; k < f.length; ++k)
      if (f.bytes[k] == w.folded[0] && WordAt(w, field, size, i, k)) return true;
  }
  return false;
}

bool RecordQuery::Matches(const uint8_t* record) const {
  for (const Word& w : words_) {
    if (w.folded.empty()) continue;  // found in any text
    bool found = false;
    // A field's text ends at its NUL, which the slot's last byte holds in a sound record.
    for (int n = 1; n <= store::kFieldCount && !found; ++n)
      found = FoundIn(w, record + Slot(n).offset, static_cast<size_t>(Slot(n).width) + 1);
    for (int n : {7, 8})
      found = found || (!w.digits.empty() &&
                        DigitsHold(record + Slot(n).offset, static_cast<size_t>(Slot(n).width) + 1, w.digits));
    if (!found) return false;
  }
  return true;
}

}  // namespace zantp::tool
