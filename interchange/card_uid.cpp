#include "interchange/card_uid.h"

#include <uuid/uuid.h>

#include <utility>

#include "interchange/book_format.h"

namespace zantp::tool {
namespace {

// The namespace of zantp's record UIDs; never to change, or every UID would.
constexpr uuid_t kRecordNamespace = {0x19, 0x74, 0x7f, 0x68, 0x59, 0xf2, 0x40, 0xde,
                                     0x80, 0xae, 0x83, 0x93, 0x20, 0x52, 0x72, 0x99};

// The name hashed: the eight texts, each ended by a NUL, so that "ab","c" and "a","bc" differ.
std::string TextsOf(const store::DataRecord& record) {
  std::string name;
  for (int n = 1; n <= store::kFieldCount; ++n) {
    name += FieldView(record, n);
    name += '\0';
  }
  return name;
}

std::string UidOf(std::string name, int occurrence) {
  if (occurrence > 1) name += std::to_string(occurrence);
  uuid_t uuid;
  uuid_generate_sha1(uuid, kRecordNamespace, name.data(), name.size());
  char text[37];
  uuid_unparse_lower(uuid, text);
  return text;
}

}  // namespace

std::string RecordUid(const store::DataRecord& record, int occurrence) { return UidOf(TextsOf(record), occurrence); }

std::string CardUids::Next(const store::DataRecord& record) {
  const std::string_view key = FieldView(record, keyField_);
  if (key != runKey_) {
    runKey_.assign(key);
    counts_.clear();
  }
  std::string name = TextsOf(record);
  const int occurrence = ++counts_[name];
  return UidOf(std::move(name), occurrence);
}

}  // namespace zantp::tool
