// A generated address book for the benchmarks: records with realistic first names (up to
// 13 characters) and last names (up to 26), the same for every run with the same seed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/record.h"

namespace zantp::bench {

struct Book {
  std::vector<store::DataRecord> records;
  // Key prefixes of existing records for lookups: (index, text); index 0 "last", 1 "first".
  std::vector<std::pair<int, std::string>> prefixes;
};

Book MakeBook(int32_t records, int lookups, uint32_t seed);

}  // namespace zantp::bench
