/*
 * Prepares the words of a find once and then tests records against them. The constructor fills the
 * table of folds first, because each word's start bytes and screen are worked out from it. For a
 * record, a word goes through ever narrower steps: a look at whole blocks where it has a screen,
 * then the bytes where it may start, then the comparison from such a byte, and last the digits of
 * telephone and notes. Matching changes nothing in the query, so one object serves many records.
 */
#include "tool/record_query.h"

#include <algorithm>
#include <cstring>

#include "interchange/cp437_fold.h"

namespace zantp::tool {
namespace {

// Whether the digits of a field (up to its NUL, within its slot) hold digits.
bool DigitsHold(const uint8_t* field, size_t size, std::string_view digits) {
  // A field lies inside a record, so its digits fit here. Joined, those of "(01) 555 0100" read
  // "015550100", in which "5550100" is found.
  char own[store::kRecordSize];
  size_t n = 0;
  for (size_t i = 0; i < size && field[i] != 0; ++i)
    if (field[i] >= '0' && field[i] <= '9') own[n++] = static_cast<char>(field[i]);
  return std::string_view(own, n).find(digits) != std::string_view::npos;
}

// Fields are numbered from 1, the table from 0.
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
    // One character outside digits and separators makes the whole word no number. strchr also
    // finds the NUL that ends its list, so a NUL in the word needs a test of its own.
    if (c >= '0' && c <= '9') digits += c;
    else if (std::strchr(" -.()", c) == nullptr || c == '\0') return "";
  }
  return digits;
}

RecordQuery::RecordQuery(const std::vector<std::string>& words) {
  // Entry 0 keeps an empty fold, as a NUL ends the field.
  for (size_t b = 1; b < fold_.size(); ++b) {
    const std::string_view folded = Cp437FoldOf(static_cast<uint8_t>(b));
    fold_[b].length = static_cast<uint8_t>(std::min(folded.size(), sizeof fold_[b].bytes));
    std::memcpy(fold_[b].bytes, folded.data(), fold_[b].length);
  }
  for (const std::string& text : words) {
    Word w{FoldTyped(text), PhoneDigits(text), {}, {}};
    // A word that folds to nothing has no first character and so gets no start bytes; Matches
    // passes over it.
    for (size_t b = 1; b < fold_.size() && !w.folded.empty(); ++b) {
      const Fold& f = fold_[b];
      if (std::memchr(f.bytes, w.folded[0], f.length) != nullptr) w.lead[b] = kStart;
    }
    w.lead[0] = kEnd;
    MakeScreen(&w);
    words_.push_back(std::move(w));
  }
}

namespace {

using Bytes16 = signed char __attribute__((vector_size(16)));

// Bytes that MayHold takes as wild: 0x01..0x1F, 0x7F and 0x80..0xFF.
bool TakenAsWild(uint8_t b) { return (b >= 0x01 && b <= 0x1F) || b >= 0x7F; }

// Comparisons give -1 in a lane where they hold. The lanes are signed, so 0x80..0xFF are the
// negative ones; a NUL is not wild.
Bytes16 Wild(Bytes16 v) { return (v < 0) | ((v > 0) & (v < 0x20)) | (v == 0x7F); }

// Whether each byte of v is one of the two bytes of set.
Bytes16 AnyOf(Bytes16 v, const std::array<std::array<uint8_t, 16>, 2>& set) {
  Bytes16 a, b;
  std::memcpy(&a, set[0].data(), 16);
  std::memcpy(&b, set[1].data(), 16);
  return (v == a) | (v == b);
}

}  // namespace

// An early return leaves used false, and Matches then searches the fields without a screen. For
// "ann" the first set holds "A" and "a", the second "N" and "n".
void RecordQuery::MakeScreen(Word* w) const {
  Screen& s = w->screen;
  s = Screen();
  if (w->folded.empty()) return;
  s.single = w->folded.size() == 1;
  for (auto* set : {&s.first, &s.second})
    for (auto& splat : *set) splat.fill(0x80);
  size_t firstCount = 0, secondCount = 0;
  for (int b = 1; b < 256; ++b) {
    const Fold& f = fold_[static_cast<size_t>(b)];
    const bool plain = f.length == 1 && static_cast<uint8_t>(f.bytes[0]) < 0x80;
    if (TakenAsWild(static_cast<uint8_t>(b))) continue;
    if (!plain) return;  // a byte MayHold would not know as wild: no screen
    const auto add = [&](std::array<std::array<uint8_t, 16>, 2>* set, size_t* count) {
      // AnyOf compares with two bytes only. A third would go unseen and MayHold could turn down a
      // record that matches, so the screen is given up instead.
      if (*count == set->size()) return false;
      (*set)[(*count)++].fill(static_cast<uint8_t>(b));
      return true;
    };
    if (f.bytes[0] == w->folded[0] && !add(&s.first, &firstCount)) return;
    if (!s.single && f.bytes[0] == w->folded[1] && !add(&s.second, &secondCount)) return;
  }
  s.used = true;
}

bool RecordQuery::MayHold(const Screen& s, const uint8_t* record) {
  static_assert(store::kRecordSize % 16 == 0);
  constexpr size_t kBlocks = store::kRecordSize / 16;
  Bytes16 found = {};
  const auto look = [&](Bytes16 v, Bytes16 next) {
    const Bytes16 first = AnyOf(v, s.first);
    // A wild byte may fold to several characters or to none, so it is a hit by itself and also
    // passes as the second character.
    found |= Wild(v) | (s.single ? first : first & (AnyOf(next, s.second) | Wild(next)));
  };
  Bytes16 v, next;
  for (size_t k = 0; k + 1 < kBlocks; ++k) {
    std::memcpy(&v, record + 16 * k, 16);
    // Lane by lane, next is the byte after v, so a pair that straddles two blocks is seen too.
    std::memcpy(&next, record + 16 * k + 1, 16);  // the bytes one further on
    look(v, next);
  }
  // Past the record's end, a NUL.
  std::memcpy(&v, record + 16 * (kBlocks - 1), 16);
  next = Bytes16{};
  // Sixteen bytes from here would run one past the record; the last lane keeps its NUL.
  std::memcpy(&next, record + 16 * (kBlocks - 1) + 1, 15);
  look(v, next);
  uint64_t halves[2];
  std::memcpy(halves, &found, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

// Needs a word that is not empty. k applies to the first byte alone; later folds are compared from
// their start. Empty folds are stepped over, and the word may end in the middle of a fold.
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
    // With "sa" and a byte that folds to "ss" before an "a", k = 0 fails on the second "s" and k =
    // 1 succeeds.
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
    const bool look = !w.screen.used || MayHold(w.screen, record);
    for (int n = 1; look && n <= store::kFieldCount && !found; ++n)
      found = FoundIn(w, record + Slot(n).offset, static_cast<size_t>(Slot(n).width) + 1);
    // The screen speaks for the folded text only, so digits are tried even when it says no:
    // "5550100" is not in the text "555.0100".
    for (int n : {7, 8})
      found = found || (!w.digits.empty() &&
                        DigitsHold(record + Slot(n).offset, static_cast<size_t>(Slot(n).width) + 1, w.digits));
    if (!found) return false;
  }
  return true;
}

}  // namespace zantp::tool
