// Random address-book records for the reliability tests: names drawn from small lists so
// that equal keys are common, a unique tag in field 3 so that every saved version of a
// record can be told apart, and now and then stray bytes after a key's terminator (they
// belong to the key, so the indexes must carry them).
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <cstring>

#include "store/record.h"

namespace zantp::store::reliability {

class RecordMaker {
 public:
  explicit RecordMaker(uint32_t seed) : rng_(seed) {}

  // A new live record tagged with the given text in field 3.
  DataRecord Make(const std::string& tag) {
    DataRecord r;
    r.SetField(1, Pick(kFirstNames));
    r.SetField(2, Pick(kLastNames));
    r.SetField(3, tag.c_str());
    r.SetField(4, Pick(kCities));
    r.SetField(7, std::to_string(rng_() % 1000000).c_str());
    if (rng_() % 6 == 0) AddStrayByte(r, 1);
    if (rng_() % 6 == 0) AddStrayByte(r, 2);
    return r;
  }

  // The record edited: a new tag, and each key field changed with some probability.
  void Edit(DataRecord& r, const std::string& tag) {
    r.SetField(3, tag.c_str());
    if (rng_() % 3 == 0) ChangeKey(r, 1, Pick(kFirstNames));
    if (rng_() % 3 == 0) ChangeKey(r, 2, Pick(kLastNames));
    if (rng_() % 4 == 0) r.SetField(8, Pick(kCities));
  }

  uint32_t Next() { return rng_(); }
  std::mt19937& rng() { return rng_; }

 private:
  static constexpr const char* kFirstNames[] = {"Anna", "Bob", "Carl", "Dora", "Eve", "Fritz", "Gus", "Hanna", "Ida", "Jo"};
  static constexpr const char* kLastNames[] = {"Smith", "Smithers", "Small", "Adams", "Zimmermann", "Lee", "Li", "Le", "Oconnor", "Baker", "Baker-Smith", "Young"};
  static constexpr const char* kCities[] = {"Bern", "Basel", "Graz", "Linz", "Turin", "Lyon"};

  template <size_t N>
  const char* Pick(const char* const (&list)[N]) { return list[rng_() % N]; }

  // A key field gets a new text only when the text differs: an edit that changed only the
  // bytes after the terminator would keep the old index key, as the store compares texts.
  static void ChangeKey(DataRecord& r, int field, const char* text) {
    if (std::strcmp(r.Field(field), text) != 0) r.SetField(field, text);
  }

  // A non-zero byte after the text's terminator, inside the field's slot.
  void AddStrayByte(DataRecord& r, int field) {
    const FieldSlot& s = kFieldSlots[field - 1];
    size_t len = strnlen(r.Field(field), static_cast<size_t>(s.width));
    if (static_cast<int>(len) >= s.width) return;
    r.bytes[s.offset + len + 1 + rng_() % (s.width - len)] = static_cast<uint8_t>('a' + rng_() % 26);
  }

  std::mt19937 rng_;
};

}  // namespace zantp::store::reliability
