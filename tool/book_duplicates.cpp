#include "tool/book_duplicates.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <array>
#include <numeric>
#include <tuple>
#include <utility>

#include <unicode/uchar.h>

#include "interchange/book_format.h"
#include "interchange/cp437_fold.h"
#include "platform/utf8.h"

namespace zantp::tool {
namespace {

constexpr uint8_t kMinDigits = 7;
constexpr uint8_t kMaxDigits = 19;

// The fold of a CP437 byte for names: letters and digits only, UTF-8, at most 8 bytes (the
// longest has 3).
struct NameBytes {
  uint8_t length = 0;
  char bytes[8] = {};
};

// Each byte's fold for names: its fold as find folds it (the written-out table of
// interchange/cp437_fold.h, so that no transliterator is loaded), its letters and digits
// kept. Made once, at the first name compared.
const std::array<NameBytes, 256>& NameFold() {
  static const std::array<NameBytes, 256> table = [] {
    std::array<NameBytes, 256> t;
    for (size_t b = 1; b < t.size(); ++b) {
      const std::string_view fold = Cp437FoldOf(static_cast<uint8_t>(b));
      for (size_t at = 0; at < fold.size();) {
        const platform::Utf8Char c = platform::DecodeUtf8(fold.substr(at));
        const size_t length = c.length;
        if (c.status == platform::Utf8Status::kCharacter && u_isalnum(static_cast<UChar32>(c.code_point))) {
          assert(t[b].length + length <= sizeof t[b].bytes);  // the longest fold kept has 3 bytes
          std::memcpy(t[b].bytes + t[b].length, fold.data() + at, length);
          t[b].length = static_cast<uint8_t>(t[b].length + length);
        }
        at += length;
      }
    }
    return t;
  }();
  return table;
}

class UnionFind {
 public:
  explicit UnionFind(size_t n) : parent_(n), name_(n), phone_(n) { std::iota(parent_.begin(), parent_.end(), 0u); }
  uint32_t Find(uint32_t x) {
    while (parent_[x] != x) x = parent_[x] = parent_[parent_[x]];
    return x;
  }
  void Join(uint32_t a, uint32_t b, bool byName) {
    a = Find(a);
    b = Find(b);
    if (a != b) {
      if (b < a) std::swap(a, b);
      parent_[b] = a;  // the root is the first member, so groups come out in order
      name_[a] = name_[a] || name_[b];
      phone_[a] = phone_[a] || phone_[b];
    }
    (byName ? name_ : phone_)[a] = true;
  }
  bool ByName(uint32_t root) const { return name_[root]; }
  bool ByPhone(uint32_t root) const { return phone_[root]; }

 private:
  std::vector<uint32_t> parent_;
  std::vector<bool> name_, phone_;
};

// True when the number of a ends the number of b: its nibbles begin b's.
bool Ends(const RecordKey& a, const RecordKey& b) {
  const auto begins = [](uint64_t x, uint64_t y, int nibbles) {
    if (nibbles <= 0) return true;
    const int shift = 64 - 4 * nibbles;
    return nibbles >= 16 ? x == y : (x >> shift) == (y >> shift);
  };
  return a.digits <= b.digits && begins(a.high, b.high, std::min<int>(a.digits, 16)) &&
         begins(a.low, b.low, a.digits - 16);
}

// Sorts items by top(item), a 32-bit number, with a stable radix sort of three passes of 11
// bits, then hands each run of items with equal top(item) to run(first, last). In place of
// std::sort for the names and the numbers it takes duplicates from 48.6 to 38.5 ms at 100,000
// records (zantp-bench's row "duplicates").
template <typename T, typename Top, typename Run>
void ForEachRunByTop(std::vector<T>* items, Top top, Run run) {
  constexpr int kBits = 11;
  constexpr int kPasses = 3;
  constexpr uint32_t kDigits = 1u << kBits;
  constexpr uint32_t kMask = kDigits - 1;
  // The counts of every pass's digits, from one reading of the list.
  std::vector<uint32_t> counts(kPasses * kDigits, 0);
  for (const T& t : *items) {
    const uint32_t value = top(t);
    for (int pass = 0; pass < kPasses; ++pass) ++counts[pass * kDigits + ((value >> (pass * kBits)) & kMask)];
  }
  std::vector<T> other(items->size());
  for (int pass = 0; pass < kPasses; ++pass) {
    const auto at = counts.begin() + pass * kDigits;
    // A pass in which every item has the same digit would move nothing.
    if (std::find(at, at + kDigits, items->size()) != at + kDigits) continue;
    uint32_t sum = 0;
    for (auto a = at; a != at + kDigits; ++a) sum += std::exchange(*a, sum);
    const int shift = pass * kBits;
    for (const T& t : *items) other[at[(top(t) >> shift) & kMask]++] = t;
    items->swap(other);
  }
  for (auto first = items->begin(); first != items->end();) {
    const uint32_t value = top(*first);
    auto last = first + 1;
    while (last != items->end() && top(*last) == value) ++last;
    run(first, last);
    first = last;
  }
}

}  // namespace

std::string_view NameFoldOf(uint8_t byte) {
  const NameBytes& fold = NameFold()[byte];
  return {fold.bytes, fold.length};
}

RecordKey KeyOf(store::RecNo recNo, const uint8_t* record) {
  RecordKey key;
  key.recNo = recNo;
  // The folded letters and digits of both names, then a hash of them taken eight bytes at a
  // time (each fold is copied whole, and only its length counts).
  const std::array<NameBytes, 256>& fold = NameFold();
  constexpr size_t kMostFolded = (store::kFieldSlots[0].width + store::kFieldSlots[1].width + 2) * sizeof(NameBytes::bytes);
  char folded[kMostFolded + 8];
  size_t length = 0;
  for (int n : {1, 2}) {
    for (char c : FieldView(record, n)) {
      const NameBytes& f = fold[static_cast<uint8_t>(c)];
      std::memcpy(folded + length, f.bytes, sizeof f.bytes);
      length += f.length;
    }
  }
  std::memset(folded + length, 0, 8);
  uint64_t hash = 0x9E3779B97F4A7C15ULL ^ length;
  for (size_t at = 0; at < length; at += 8) {
    uint64_t word;
    std::memcpy(&word, folded + at, 8);
    hash = (hash ^ word) * 0xBF58476D1CE4E5B9ULL;
    hash ^= hash >> 31;
  }
  hash = (hash ^ (hash >> 29)) * 0x94D049BB133111EBULL;
  hash ^= hash >> 32;
  key.nameHash = length == 0 ? 0 : (hash == 0 ? 1 : hash);
  // The digits from the end; a number whose every digit was taken loses its leading zeros, a
  // trunk or an international prefix ("0113 ..." beside "+44 113 ...", "0044 ..." beside "+44 ...").
  const std::string_view phone = FieldView(record, 7);
  // The first 16 digits go into one word and the rest into another, each shifted up a nibble
  // as the next digit comes in, so that the last digit read ends up lowest.
  uint64_t first = 0, rest = 0;
  uint8_t count = 0;
  size_t i = phone.size();
  while (i > 0 && count < kMaxDigits) {
    const auto digit = static_cast<uint8_t>(phone[--i] - '0');
    if (digit > 9) continue;
    uint64_t& word = count < 16 ? first : rest;
    word = word << 4 | (digit + 1u);
    ++count;
  }
  bool whole = true;
  for (size_t j = 0; j < i; ++j) whole = whole && !(phone[j] >= '0' && phone[j] <= '9');
  while (whole && count > 0 && ((count > 16 ? rest : first) & 0xF) == 1) {
    uint64_t& word = count > 16 ? rest : first;
    word >>= 4;
    --count;
  }
  key.digits = count;
  // The digit read first in the top nibble.
  key.high = count == 0 ? 0 : first << (4 * (16 - std::min<int>(count, 16)));
  key.low = count <= 16 ? 0 : rest << (4 * (16 - (count - 16)));
  return key;
}

void GroupDuplicates(const std::vector<RecordKey>& keys, std::vector<uint32_t>* groupOf,
                     std::vector<DuplicateGroup>* out) {
  const auto n = static_cast<uint32_t>(keys.size());
  UnionFind groups(n);
  // The same number: sorted by their nibbles, every number follows the numbers that end it; a
  // stack holds the chain of such numbers, so that each is linked to the nearest of them.
  // Numbers that end one another share their last seven digits, the first seven nibbles:
  // sorted by those first, each run of them is sorted and chained on its own.
  // (The sort by the last seven digits moves only them and the index: a third of the bytes.)
  std::vector<std::pair<uint32_t, uint32_t>> phoneLinks;
  {
    std::vector<std::pair<uint32_t, uint32_t>> byLastSeven;
    byLastSeven.reserve(n);
    for (uint32_t i = 0; i < n; ++i)
      if (keys[i].digits >= kMinDigits)
        byLastSeven.emplace_back(static_cast<uint32_t>(keys[i].high >> (64 - 4 * kMinDigits)), i);
    // The numbers that share their last seven digits with another, run after run, and where
    // each run ends; their keys are read after.
    std::vector<uint32_t> shared;
    std::vector<size_t> runEnds;
    ForEachRunByTop(&byLastSeven, [](const auto& e) { return e.first; }, [&](auto first, auto last) {
      if (last - first < 2) return;  // a number alone
      for (auto e = first; e < last; ++e) shared.push_back(e->second);
      runEnds.push_back(shared.size());
    });
    std::vector<std::pair<uint32_t, uint32_t>>().swap(byLastSeven);
    struct Sharer {
      RecordKey key;
      uint32_t i;
      bool operator<(const Sharer& o) const { return std::tie(key.high, key.low, i) < std::tie(o.key.high, o.key.low, o.i); }
    };
    // The keys are read a batch of runs at a time (one run at least): where nearly every
    // number shares its last seven digits with another, holding them all at once would cost
    // 40 bytes a record.
    constexpr size_t kBatch = 65536;
    std::vector<Sharer> sharers;
    std::vector<const Sharer*> chain;
    for (size_t r = 0, begin = 0; r < runEnds.size();) {
      size_t stop = r + 1;
      while (stop < runEnds.size() && runEnds[stop] - begin <= kBatch) ++stop;
      const size_t end = runEnds[stop - 1];
      sharers.resize(end - begin);
      for (size_t k = begin; k < end; ++k) sharers[k - begin] = {keys[shared[k]], shared[k]};
      for (size_t runBegin = begin; r < stop; runBegin = runEnds[r++]) {
        const auto first = sharers.begin() + static_cast<std::ptrdiff_t>(runBegin - begin);
        const auto last = sharers.begin() + static_cast<std::ptrdiff_t>(runEnds[r] - begin);
        std::sort(first, last);
        chain.clear();
        for (auto e = first; e < last; ++e) {
          while (!chain.empty() && !Ends(chain.back()->key, e->key)) chain.pop_back();
          if (!chain.empty()) phoneLinks.emplace_back(chain.back()->i, e->i);
          chain.push_back(&*e);
        }
      }
      begin = end;
    }
  }
  // The same name: equal hashes, side by side once sorted (by the hash's top bits first,
  // which leaves only runs of equal top bits, nearly always of one name each, to sort further).
  std::vector<std::pair<uint64_t, uint32_t>> byName;
  byName.reserve(n);
  for (uint32_t i = 0; i < n; ++i)
    if (keys[i].nameHash != 0) byName.emplace_back(keys[i].nameHash, i);
  const auto top = [](const std::pair<uint64_t, uint32_t>& e) { return static_cast<uint32_t>(e.first >> 32); };
  ForEachRunByTop(&byName, top, [&](auto first, auto last) {
    if (std::any_of(first + 1, last, [&](const auto& e) { return e.first != first->first; })) std::sort(first, last);
    for (auto e = first + 1; e < last; ++e)
      if (e->first == (e - 1)->first) groups.Join((e - 1)->second, e->second, true);
  });
  std::vector<std::pair<uint64_t, uint32_t>>().swap(byName);
  for (const auto& [a, b] : phoneLinks) groups.Join(a, b, false);
  std::vector<std::pair<uint32_t, uint32_t>>().swap(phoneLinks);
  // Each group under its root, the first member.
  std::vector<uint32_t>& of = *groupOf;
  of.assign(n, 0);
  for (uint32_t i = 0; i < n; ++i) ++of[groups.Find(i)];  // first the sizes, at the roots
  out->clear();
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t root = groups.Find(i);
    if (root == i) {
      const uint32_t size = of[i];
      if (size < 2) {
        of[i] = kNoGroup;
        continue;
      }
      of[i] = static_cast<uint32_t>(out->size());
      out->push_back({{}, size, groups.ByName(root), groups.ByPhone(root)});
    } else {
      of[i] = of[root];  // the root comes first, so its group is known
    }
  }
}

std::vector<DuplicateGroup> FindDuplicates(const std::vector<RecordKey>& keys) {
  std::vector<uint32_t> groupOf;
  std::vector<DuplicateGroup> out;
  GroupDuplicates(keys, &groupOf, &out);
  for (DuplicateGroup& g : out) g.members.reserve(g.size);
  for (uint32_t i = 0; i < groupOf.size(); ++i)
    if (groupOf[i] != kNoGroup) out[groupOf[i]].members.push_back(i);
  return out;
}

}  // namespace zantp::tool
