// Groups of live records that are probably the same person: the same name once case, accents,
// blanks and punctuation are ignored (first and last name read as one), or the same telephone
// number once everything but its digits is ignored, where the shorter number has at least
// seven digits and is the end of the longer one ("555 0147" is "+1 202 555 0147"), leading
// zeros left out ("0113 496 0000" is "+44 113 496 0000"). A group is a set of records linked
// by such likenesses, one after another. Only a few bytes are kept per record (a hash of its
// name, the end of its number), so the whole book is never held.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/record.h"

namespace zantp::tool {

// What duplicates keeps of a record.
struct RecordKey {
  store::RecNo recNo = 0;
  uint8_t digits = 0;      // of the telephone's last digits that the key holds, at most 19
  uint64_t nameHash = 0;   // 0 when the name is empty once folded
  // The telephone's last digits read from its end, without its leading zeros, one a nibble
  // (the digit + 1; 0 past the last one), the first 16 in high and the rest in low: in this
  // form one number ends another when its nibbles begin the other's.
  uint64_t high = 0;
  uint64_t low = 0;
};

// What a CP437 byte of a name counts as: its fold (FoldText) with only its letters and digits
// kept, in UTF-8.
std::string_view NameFoldOf(uint8_t byte);

// The key of a record, from its 272 bytes.
RecordKey KeyOf(store::RecNo recNo, const uint8_t* record);
inline RecordKey KeyOf(store::RecNo recNo, const store::DataRecord& record) { return KeyOf(recNo, record.bytes.data()); }

struct DuplicateGroup {
  std::vector<uint32_t> members;  // indexes into the keys, in order
  uint32_t size = 0;              // how many members it has
  bool sameName = false;          // some link in the group is the name
  bool sameTelephone = false;     // some link is the telephone
};

// The groups of two or more records among keys, each in the order of the keys, the groups in
// the order of their first member.
std::vector<DuplicateGroup> FindDuplicates(const std::vector<RecordKey>& keys);

// The same as the group of each key, for callers that gather the members in an order of their
// own: (*groupOf)[i] is the group of keys[i] in *groups, or kNoGroup; the groups come in the
// order of their first member, their members not yet filled in.
inline constexpr uint32_t kNoGroup = UINT32_MAX;
void GroupDuplicates(const std::vector<RecordKey>& keys, std::vector<uint32_t>* groupOf,
                     std::vector<DuplicateGroup>* groups);

}  // namespace zantp::tool
