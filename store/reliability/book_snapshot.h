// What an address book holds on disk, read straight from its data file (never through a
// Store): its records in RecNo order and the multiset of its live records. The reliability
// tests and the store fuzz target compare these before and after a fault.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/test_file_systems.h"
#include "store/check.h"
#include "store/record.h"
#include "store/store.h"

namespace zantp::store::reliability {

inline const char* const kBookFiles[] = {kDataFileName, "I1ZANTP.INX", "I2ZANTP.INX"};

inline std::string BookPath(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

// The whole content of a file, or empty when it cannot be opened.
inline std::vector<uint8_t> FileBytes(platform::FileSystem& fs, const std::string& path) {
  std::vector<uint8_t> bytes;
  std::unique_ptr<platform::File> f;
  if (!fs.Open(path, &f).ok()) return bytes;
  uint64_t length = 0;
  if (!f->Length(&length).ok()) return bytes;
  bytes.resize(static_cast<size_t>(length));
  size_t got = 0;
  if (!f->Read(0, bytes.data(), bytes.size(), &got).ok()) got = 0;
  bytes.resize(got);
  return bytes;
}

// The records of the data file in RecNo order; a partial record at the end is not one.
inline std::vector<DataRecord> DataRecords(const std::vector<uint8_t>& bytes) {
  std::vector<DataRecord> records(bytes.size() / kRecordSize);
  for (size_t i = 0; i < records.size(); ++i)
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(i * kRecordSize), kRecordSize,
                records[i].bytes.begin());
  return records;
}

inline std::vector<DataRecord> DataRecords(platform::FileSystem& fs, const std::string& folder) {
  return DataRecords(FileBytes(fs, BookPath(folder, kDataFileName)));
}

// Live records (deleted flag 0) keyed by their whole 272 bytes, with their multiplicity.
using RecordMultiset = std::map<std::vector<uint8_t>, int>;

inline RecordMultiset LiveRecords(const std::vector<DataRecord>& records) {
  RecordMultiset live;
  for (const DataRecord& r : records)
    if (r.DeletedFlag() == 0) ++live[std::vector<uint8_t>(r.bytes.begin(), r.bytes.end())];
  return live;
}

// Describes how b differs from a, empty when they are equal.
inline std::string MultisetDifference(const RecordMultiset& a, const RecordMultiset& b) {
  std::string out;
  auto describe = [](const std::vector<uint8_t>& bytes) {
    DataRecord r;
    std::copy(bytes.begin(), bytes.end(), r.bytes.begin());
    return std::string("'") + r.Field(1) + "' '" + r.Field(2) + "' '" + r.Field(3) + "'";
  };
  for (const auto& [bytes, n] : a) {
    auto it = b.find(bytes);
    int m = it == b.end() ? 0 : it->second;
    if (m != n) out += "record " + describe(bytes) + ": " + std::to_string(n) + " before, " + std::to_string(m) + " after\n";
  }
  for (const auto& [bytes, m] : b)
    if (!a.count(bytes)) out += "record " + describe(bytes) + ": 0 before, " + std::to_string(m) + " after\n";
  return out;
}

// A deep copy of a book's three files from one in-memory file system into another.
inline void CopyBook(platform::MemFileSystem& from, platform::MemFileSystem& to, const std::string& folder) {
  for (const char* name : kBookFiles) {
    std::string path = BookPath(folder, name);
    if (from.Exists(path)) to.Bytes(path) = from.Bytes(path);
    else to.Remove(path);
  }
}

// The checker's findings (the first few) and its summary, for a failure message.
inline std::string FindingsText(const CheckReport& report, size_t most = 10) {
  std::string out;
  for (size_t i = 0; i < report.findings.size() && i < most; ++i) out += CheckReport::Describe(report.findings[i]) + "\n";
  if (report.findings.size() > most) out += "... " + std::to_string(report.findings.size() - most) + " more\n";
  return out + report.Summary();
}

}  // namespace zantp::store::reliability
