// The UID of a record's card: a name-based UUID (RFC 4122 version 5, SHA-1) of the record's
// eight field texts, so that every export gives an unchanged record the same UID and a
// changed record another one. Records whose eight texts are the same would share it: the
// second and later of them, in the order written, have their occurrence number in the name
// hashed as well. Such records lie next to each other in the order of an index (whose key
// is one of their fields), so CardUids counts them only within the run of records that have
// the same key text, and holds the texts of that run only.
#pragma once

#include <string>
#include <unordered_map>

#include "store/record.h"

namespace zantp::tool {

// The UUID ("xxxxxxxx-xxxx-5xxx-yxxx-xxxxxxxxxxxx", lower case) of the eight field texts of
// record (each up to its NUL) and occurrence (1 for the first record of those texts).
std::string RecordUid(const store::DataRecord& record, int occurrence = 1);

// The UIDs of the records of a walk in the order of an index whose key is field keyField
// (2 for the last-name index, 1 for the first-name index).
class CardUids {
 public:
  explicit CardUids(int keyField) : keyField_(keyField) {}
  // The UID of the next record of the walk.
  std::string Next(const store::DataRecord& record);

 private:
  int keyField_;
  std::string runKey_;                          // the key text of the current run
  std::unordered_map<std::string, int> counts_;  // the run's texts (as RecordUid hashes them), with their count
};

}  // namespace zantp::tool
