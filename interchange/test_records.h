// Records for the tests of the text-to-record code, made from their field texts.
#pragma once

#include <string>
#include <vector>

#include "store/record.h"

namespace zantp::tool::testing {

// A record whose fields 1, 2 ... hold the texts given, the rest empty.
inline store::DataRecord MakeRecord(const std::vector<std::string>& fields) {
  store::DataRecord r;
  for (size_t i = 0; i < fields.size() && i < store::kFieldCount; ++i) r.SetField(static_cast<int>(i) + 1, fields[i].c_str());
  return r;
}

}  // namespace zantp::tool::testing
