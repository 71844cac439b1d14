// A store over an in-memory folder for the tests of updates, rebuild, open and close and
// the criteria search: start and stop it, add records, look at the files' bytes and walk
// the leaves of an index straight from its file.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/test_file_systems.h"
#include "store/check.h"
#include "store/store.h"
#include "store/test_support.h"

namespace zantp::store::testing {

inline constexpr const char* kFolder = "/book";
inline const char* const kIndexFileNames[kIndexCount] = {"I1ZANTP.INX", "I2ZANTP.INX"};

struct LeafEntry {
  int16_t deleted;
  RecNo recNo;
  std::string key;  // the key text up to its NUL
  bool operator==(const LeafEntry&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const LeafEntry& e) {
  return os << "{" << e.deleted << "," << e.recNo << "," << e.key << "}";
}

// Every leaf entry of an index file, from page 1 along the next links.
inline std::vector<LeafEntry> LeafEntries(const std::vector<uint8_t>& file, int index) {
  std::vector<LeafEntry> out;
  const IndexShape& shape = kIndexShapes[index];
  if (file.size() < 2 * kPageSize || GetI32(&file[kHeaderRootOffset]) == 0) return out;
  int32_t page = 1;
  for (int guard = 0; page > 0 && guard < 100000; ++guard) {
    if (static_cast<size_t>(page + 1) * kPageSize > file.size()) break;
    const uint8_t* p = &file[static_cast<size_t>(page) * kPageSize];
    int count = GetI16(p);
    for (int s = 0; s < count; ++s) {
      const uint8_t* e = p + kPageHeadSize + s * shape.entrySize;
      const char* key = reinterpret_cast<const char*>(EntryKey(e));
      out.push_back({EntryDeleted(e), EntryRecNo(e), std::string(key, strnlen(key, shape.keyBytes))});
    }
    page = GetI32(p + 10);
  }
  return out;
}

class StoreFixture : public ::testing::Test {
 protected:
  platform::MemFileSystem mem;
  platform::FaultFileSystem faults{mem};
  RecordingUi ui;
  std::unique_ptr<Store> store;

  std::string PathOf(const std::string& name) const { return std::string(kFolder) + "/" + name; }
  std::vector<uint8_t>& Bytes(const std::string& name) { return mem.Bytes(PathOf(name)); }
  std::vector<uint8_t>& DataBytes() { return Bytes(kDataFileName); }
  std::vector<uint8_t>& IndexBytes(int index) { return Bytes(kIndexFileNames[index]); }
  std::vector<LeafEntry> Leaves(int index) { return LeafEntries(IndexBytes(index), index); }

  StoreStatus Start() {
    store = std::make_unique<Store>(faults, kFolder, ui);
    store->InitStore();
    return store->OpenStore();
  }
  void Stop() {
    ASSERT_EQ(store->CloseStore(), kStatusOk);
    store.reset();
  }
  // The program is killed: nothing more is written.
  void Kill() { store.reset(); }
  void Restart() {
    Stop();
    Start();
  }

  // Appends a record of (first name, last name, more fields...).
  StoreStatus Add(const std::vector<std::string>& fields) {
    store->WorkRecord = MakeRecord(fields);
    return store->AppendRecord();
  }
  // Appends many records at once, as a bulk import does (one write, then both indexes
  // rebuilt): a large book made quickly.
  void AddInBulk(const std::vector<DataRecord>& records) {
    std::vector<uint8_t> bytes;
    for (const DataRecord& r : records) bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end());
    ASSERT_EQ(store->AppendRecords(bytes.data(), records.size()), kStatusOk);
    ASSERT_EQ(store->SyncData(), kStatusOk);
    ASSERT_EQ(store->RebuildAllIndexes(), kStatusOk);
  }
  // Makes recNo the current record in the current index.
  void MakeCurrent(RecNo recNo) {
    store->CurrentRecNo = recNo;
    DataRecord copy;
    ASSERT_EQ(store->ReadRecord(recNo, store->CurrentRecord, copy), kStatusOk);
    store->WorkRecord = store->CurrentRecord;
    ASSERT_EQ(store->FindByRecNo(store->CurrentIndex, recNo, store->Indexes[store->CurrentIndex].position),
              kStatusOk);
  }
  // The key fields of the live records in the order of the current index.
  std::vector<std::string> Browse() {
    std::vector<std::string> out;
    Store& s = *store;
    int field = s.CurrentIndex == 0 ? 2 : 1;
    RecNo recNo = 0;
    IndexPosition pos{-1, 0};
    StoreStatus r = s.FirstEntry(s.CurrentIndex, recNo, pos);
    DataRecord rec, copy;
    while (r == kStatusOk) {
      s.ReadRecord(recNo, rec, copy);
      out.push_back(rec.Field(field));
      r = s.NextEntry(s.CurrentIndex, recNo, pos);
    }
    return out;
  }
  // Field 2 of every record in the data file, "*" in front of deleted ones.
  std::vector<std::string> DataLastNames() {
    std::vector<std::string> out;
    const auto& bytes = DataBytes();
    for (size_t off = 0; off + kRecordSize <= bytes.size(); off += kRecordSize) {
      DataRecord r;
      std::memcpy(r.bytes.data(), &bytes[off], kRecordSize);
      out.push_back((r.DeletedFlag() ? "*" : "") + std::string(r.Field(2)));
    }
    return out;
  }
  // Runs the checker over the three files and reports every problem it finds.
  void ExpectFilesSound() {
    CheckReport report = CheckStoreFiles(mem, kFolder);
    for (const CheckFinding& f : report.findings) ADD_FAILURE() << CheckReport::Describe(f);
  }
  int16_t StoredValidFlag() { return GetI16(&IndexBytes(0)[kHeaderValidOffset]); }
  int32_t StoredDeletedCount() { return GetI32(&IndexBytes(0)[kHeaderDeletedOffset]); }
};

// The fixture of tests that start from a store opened over an empty folder.
class EmptyStoreFixture : public StoreFixture {
 protected:
  void SetUp() override { ASSERT_EQ(Start(), kStatusEmpty); }
};

}  // namespace zantp::store::testing
