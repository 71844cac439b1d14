// The three files of a small book, byte for byte, against bytes written here straight from
// the format tables (the 272-byte record, the 1024-byte index page, its entries and page 0),
// with offsets and sizes as numbers and without any of the store's own accessors: a book of
// 43 records, which splits a leaf once in each index, with one record deleted.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/test_file_systems.h"
#include "store/store.h"
#include "store/test_support.h"

namespace zantp::store::testing {
namespace {

using Bytes = std::vector<uint8_t>;

void Le16(Bytes& b, size_t at, int32_t v) {
  b[at] = static_cast<uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

void Le32(Bytes& b, size_t at, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>((u >> (8 * i)) & 0xFF);
}

void Text(Bytes& b, size_t at, const std::string& text) { std::memcpy(&b[at], text.data(), text.size()); }

std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// The records in RecNo order: 28 last names B00..B27, then A00..A07 (they sort before the
// first leaf's keys) and C00..C06 (after the second's), so that "last" splits once, at the
// 28th key, and then fills both leaves; first names F00..F42, so that "first" splits at the
// 43rd.
struct Person {
  std::string first, last;
};
std::vector<Person> People() {
  std::vector<Person> people;
  for (int i = 0; i < 28; ++i) people.push_back({"F" + Two(i), "B" + Two(i)});
  for (int i = 0; i < 8; ++i) people.push_back({"F" + Two(28 + i), "A" + Two(i)});
  for (int i = 0; i < 7; ++i) people.push_back({"F" + Two(36 + i), "C" + Two(i)});
  return people;
}
constexpr int kDeleted = 5;  // B05, F05

// ZANTP.DTA: record n at n * 272; fields at 0, 14, 41, 91, 130, 149, 164, 213, each
// NUL-terminated in its slot; the deleted flag at 270 (2 bytes).
Bytes ExpectedDataFile() {
  const std::vector<Person> people = People();
  Bytes b(people.size() * 272, 0);
  for (size_t n = 0; n < people.size(); ++n) {
    const size_t at = n * 272;
    Text(b, at + 0, people[n].first);
    Text(b, at + 14, people[n].last);
    Text(b, at + 41, "Street " + std::to_string(n));
    Text(b, at + 91, "Bern");
    Text(b, at + 130, "BE");
    Text(b, at + 149, std::to_string(3000 + n));
    Text(b, at + 164, "031 " + std::to_string(100 + n));
    Text(b, at + 213, "note " + std::to_string(n));
    if (n == kDeleted) Le16(b, at + 270, 1);
  }
  return b;
}

// One index file: 1024-byte pages. A tree page: count (2 bytes at 0), leftmost child (4 at
// 2), prev (4 at 6), next (4 at 10), then entries of entrySize bytes from 14: deleted flag
// (2 at 0), child (4 at 2), RecNo (4 at 6), key (at 10). Page 0: root at 2, DeletedCount at
// 6 and ValidFlag at 14 (in I1ZANTP.INX).
class IndexFile {
 public:
  IndexFile(int pages, int entrySize, int keyBytes) : bytes(static_cast<size_t>(pages) * 1024, 0), es_(entrySize), kb_(keyBytes) {}

  void Header(int32_t root, int32_t deleted, int16_t valid) {
    Le32(bytes, 2, root);
    Le32(bytes, 6, deleted);
    Le16(bytes, 14, valid);
  }
  void Page(int32_t page, int16_t count, int32_t leftmost, int32_t prev, int32_t next) {
    const size_t at = static_cast<size_t>(page) * 1024;
    Le16(bytes, at + 0, count);
    Le32(bytes, at + 2, leftmost);
    Le32(bytes, at + 6, prev);
    Le32(bytes, at + 10, next);
    counts_.push_back({page, count});
  }
  void Entry(int32_t page, int slot, int16_t deleted, int32_t child, int32_t recNo, const std::string& key) {
    const size_t at = static_cast<size_t>(page) * 1024 + 14 + static_cast<size_t>(slot * es_);
    Le16(bytes, at + 0, deleted);
    Le32(bytes, at + 2, child);
    Le32(bytes, at + 6, recNo);
    EXPECT_LT(key.size(), static_cast<size_t>(kb_));
    Text(bytes, at + 10, key);  // the key slot: the text, its NUL and zeros to kb_ bytes
  }
  // The entry slots at and beyond a page's count are not significant: the store leaves
  // there what a split left, so both files get zeros there before they are compared.
  void ClearUnusedSlots(Bytes& file) const {
    for (auto [page, count] : counts_) {
      const size_t from = static_cast<size_t>(page) * 1024 + 14 + static_cast<size_t>(count * es_);
      const size_t to = static_cast<size_t>(page) * 1024 + 14 + static_cast<size_t>(maxKeys() * es_);
      for (size_t i = from; i < to && i < file.size(); ++i) file[i] = 0;
    }
  }
  int maxKeys() const { return es_ == 37 ? 27 : 42; }

  Bytes bytes;

 private:
  int es_, kb_;
  std::vector<std::pair<int32_t, int16_t>> counts_;
};

// I1ZANTP.INX, "last": entries of 37 bytes (27-byte keys), 27 a page. The 28th key split
// page 1 into 14 + 14 (page 2) under a new root, page 3; A00..A07 went to the front of page
// 1 and C00..C06 to the end of page 2.
IndexFile ExpectedLast() {
  IndexFile f(4, 37, 27);
  f.Header(3, 1, 1);
  f.Page(1, 22, 0, -1, 2);
  for (int i = 0; i < 8; ++i) f.Entry(1, i, 0, 0, 28 + i, "A" + Two(i));
  for (int i = 0; i < 14; ++i) f.Entry(1, 8 + i, i == kDeleted ? 1 : 0, 0, i, "B" + Two(i));
  f.Page(2, 21, 0, 1, -1);
  for (int i = 0; i < 14; ++i) f.Entry(2, i, 0, 0, 14 + i, "B" + Two(14 + i));
  for (int i = 0; i < 7; ++i) f.Entry(2, 14 + i, 0, 0, 36 + i, "C" + Two(i));
  f.Page(3, 1, 1, 0, 0);
  f.Entry(3, 0, 0, 2, -1, "B14");
  return f;
}

// I2ZANTP.INX, "first": entries of 24 bytes (14-byte keys), 42 a page. The 43rd key split
// page 1 into 22 + 21 (page 2) under the new root, page 3.
IndexFile ExpectedFirst() {
  IndexFile f(4, 24, 14);
  f.Header(3, 0, 0);
  f.Page(1, 22, 0, -1, 2);
  for (int i = 0; i < 22; ++i) f.Entry(1, i, i == kDeleted ? 1 : 0, 0, i, "F" + Two(i));
  f.Page(2, 21, 0, 1, -1);
  for (int i = 0; i < 21; ++i) f.Entry(2, i, 0, 0, 22 + i, "F" + Two(22 + i));
  f.Page(3, 1, 1, 0, 0);
  f.Entry(3, 0, 0, 2, -1, "F22");
  return f;
}

// The first differing byte, for a readable failure.
std::string FirstDifference(const Bytes& actual, const Bytes& expected) {
  if (actual.size() != expected.size())
    return std::to_string(actual.size()) + " bytes, expected " + std::to_string(expected.size());
  for (size_t i = 0; i < actual.size(); ++i)
    if (actual[i] != expected[i])
      return "byte " + std::to_string(i) + " (page " + std::to_string(i / 1024) + " offset " + std::to_string(i % 1024) +
             ", record " + std::to_string(i / 272) + " offset " + std::to_string(i % 272) + ") is " +
             std::to_string(actual[i]) + ", expected " + std::to_string(expected[i]);
  return "";
}

TEST(FileFormat, ASmallBookIsWrittenByteForByteAsTheFormatTablesSay) {
  platform::MemFileSystem fs;
  NullStoreUi ui;
  {
    Store s(fs, "/book", ui);
    s.InitStore();
    ASSERT_EQ(s.OpenStore(), kStatusEmpty);
    const std::vector<Person> people = People();
    for (size_t n = 0; n < people.size(); ++n) {
      s.WorkRecord = MakeRecord({people[n].first, people[n].last, "Street " + std::to_string(n), "Bern", "BE",
                                 std::to_string(3000 + n), "031 " + std::to_string(100 + n), "note " + std::to_string(n)});
      ASSERT_EQ(s.AppendRecord(), kStatusOk);
    }
    s.CurrentRecNo = kDeleted;
    ASSERT_EQ(s.ReadRecord(kDeleted, s.WorkRecord, s.CurrentRecord), kStatusOk);
    ASSERT_EQ(s.FindByRecNo(0, kDeleted, s.Indexes[0].position), kStatusOk);
    ASSERT_EQ(s.DeleteRecord(), kStatusOk);
    ASSERT_EQ(s.CloseStore(), kStatusOk);
  }
  const Bytes data = fs.Bytes("/book/ZANTP.DTA");
  EXPECT_TRUE(data == ExpectedDataFile()) << "ZANTP.DTA: " << FirstDifference(data, ExpectedDataFile());
  const struct {
    const char* file;
    IndexFile expected;
  } indexes[] = {{"/book/I1ZANTP.INX", ExpectedLast()}, {"/book/I2ZANTP.INX", ExpectedFirst()}};
  for (const auto& index : indexes) {
    Bytes actual = fs.Bytes(index.file);
    index.expected.ClearUnusedSlots(actual);
    EXPECT_TRUE(actual == index.expected.bytes) << index.file << ": " << FirstDifference(actual, index.expected.bytes);
  }
}

}  // namespace
}  // namespace zantp::store::testing
