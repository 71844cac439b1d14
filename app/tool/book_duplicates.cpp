#include "app/tool/book_duplicates.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

#include <unicode/uchar.h>

#include "app/tool/book_format.h"
#include "app/tool/record_query.h"
#include "app/tool/text_folding.h"
#include "platform/utf8.h"

namespace zantp::tool {
namespace {

constexpr size_t kMinDigits = 7;

// The fold of each CP437 byte with blanks and punctuation left out: letters and digits only.
const std::array<std::string, 256>& NameFold() {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> t;
    const std::array<std::string, 256>& folded = FoldedCp437();
    for (size_t b = 0; b < t.size(); ++b) {
      const std::string& f = folded[b];
      for (size_t at = 0; at < f.size();) {
        platform::Utf8Char c = platform::DecodeUtf8(std::string_view(f).substr(at));
        if (c.status != platform::Utf8Status::kCharacter) break;
        if (u_isalnum(static_cast<UChar32>(c.code_point))) t[b].append(f, at, c.length);
        at += c.length;
      }
    }
    return t;
  }();
  return table;
}

// FNV-1a, 64 bits.
class Hash {
 public:
  void Add(std::string_view text) {
    for (char c : text) {
      value_ ^= static_cast<uint8_t>(c);
      value_ *= 1099511628211ULL;
    }
    empty_ = empty_ && text.empty();
  }
  uint64_t Value() const { return empty_ ? 0 : (value_ == 0 ? 1 : value_); }

 private:
  uint64_t value_ = 14695981039346656037ULL;
  bool empty_ = true;
};

class UnionFind {
 public:
  explicit UnionFind(size_t n) : parent_(n), name_(n), phone_(n) { std::iota(parent_.begin(), parent_.end(), 0); }
  size_t Find(size_t x) {
    while (parent_[x] != x) x = parent_[x] = parent_[parent_[x]];
    return x;
  }
  void Join(size_t a, size_t b, bool byName) {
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
  bool ByName(size_t root) const { return name_[root]; }
  bool ByPhone(size_t root) const { return phone_[root]; }

 private:
  std::vector<size_t> parent_;
  std::vector<bool> name_, phone_;
};

std::string_view PhoneOf(const RecordKey& k) { return std::string_view(k.phone, k.digits); }

}  // namespace

RecordKey KeyOf(store::RecNo recNo, const store::DataRecord& record) {
  RecordKey key;
  key.recNo = recNo;
  const std::array<std::string, 256>& fold = NameFold();
  Hash hash;
  for (int n : {1, 2})
    for (char c : FieldView(record, n)) hash.Add(fold[static_cast<uint8_t>(c)]);
  key.nameHash = hash.Value();
  const std::string_view phone = FieldView(record, 7);
  size_t i = phone.size();
  for (; i-- > 0 && key.digits < sizeof key.phone;)
    if (phone[i] >= '0' && phone[i] <= '9') key.phone[key.digits++] = phone[i];
  // Leading zeros are a trunk or an international prefix ("0113 ..." beside "+44 113 ...",
  // "0044 ..." beside "+44 ..."): a number whose every digit was taken is compared without them.
  const bool whole = DigitsOf(phone.substr(0, i + 1)).empty();
  while (whole && key.digits > 0 && key.phone[key.digits - 1] == '0') --key.digits;
  return key;
}

std::vector<DuplicateGroup> FindDuplicates(const std::vector<RecordKey>& keys) {
  UnionFind groups(keys.size());
  std::vector<size_t> order;
  order.reserve(keys.size());
  // The same name: equal hashes, side by side once sorted.
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i].nameHash != 0) order.push_back(i);
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return keys[a].nameHash != keys[b].nameHash ? keys[a].nameHash < keys[b].nameHash : a < b;
  });
  for (size_t i = 1; i < order.size(); ++i)
    if (keys[order[i]].nameHash == keys[order[i - 1]].nameHash) groups.Join(order[i - 1], order[i], true);
  // The same number: with the digits read from the end, one number ends another when it is a
  // prefix of it. Sorted, every number follows the numbers it begins with; a stack holds the
  // chain of such prefixes, so each number is joined to the nearest of them.
  order.clear();
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i].digits >= kMinDigits) order.push_back(i);
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const int c = PhoneOf(keys[a]).compare(PhoneOf(keys[b]));
    return c != 0 ? c < 0 : a < b;
  });
  std::vector<size_t> chain;
  for (size_t i : order) {
    const std::string_view phone = PhoneOf(keys[i]);
    while (!chain.empty() && phone.substr(0, keys[chain.back()].digits) != PhoneOf(keys[chain.back()])) chain.pop_back();
    if (!chain.empty()) groups.Join(chain.back(), i, false);
    chain.push_back(i);
  }
  // Each group under its root, the first member.
  std::vector<size_t> sizes(keys.size(), 0);
  for (size_t i = 0; i < keys.size(); ++i) ++sizes[groups.Find(i)];
  std::vector<DuplicateGroup> out;
  std::vector<size_t> slot(keys.size(), SIZE_MAX);
  for (size_t i = 0; i < keys.size(); ++i) {
    const size_t root = groups.Find(i);
    if (sizes[root] < 2) continue;
    if (slot[root] == SIZE_MAX) {
      slot[root] = out.size();
      out.push_back({{}, groups.ByName(root), groups.ByPhone(root)});
    }
    out[slot[root]].members.push_back(i);
  }
  return out;
}

}  // namespace zantp::tool
