#include "tool/book_export.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <sstream>

#include "tool/tool_commands.h"
#include "platform/test_file_systems.h"
#include "store/index_format.h"
#include "store/test_support.h"

namespace zantp::tool {
namespace {

using store::testing::MakeRecord;

constexpr const char* kFolder = "/book";

// Index files that do not match the data file, each a way that an export could hand out a
// record twice, a deleted one, or leave a live one out.
struct Mismatch {
  const char* what;
  std::function<void(platform::MemFileSystem&)> damage;
  const char* says;
};

// A book of 40 records ("L00".."L39"), record 7 deleted, closed properly.
void MakeBook(platform::MemFileSystem& fs) {
  store::NullStoreUi ui;
  store::Store s(fs, kFolder, ui);
  s.InitStore();
  ASSERT_EQ(s.OpenStore(), store::kStatusEmpty);
  for (int i = 0; i < 40; ++i) {
    s.WorkRecord = MakeRecord({"F", (i < 10 ? "L0" : "L") + std::to_string(i)});
    ASSERT_EQ(s.AppendRecord(), store::kStatusOk);
  }
  s.CurrentRecNo = 7;
  ASSERT_EQ(s.ReadRecord(7, s.WorkRecord, s.CurrentRecord), store::kStatusOk);
  ASSERT_EQ(s.FindByRecNo(0, 7, s.Indexes[0].position), store::kStatusOk);
  ASSERT_EQ(s.DeleteRecord(), store::kStatusOk);
  ASSERT_EQ(s.CloseStore(), store::kStatusOk);
}

// A store over the book, opened for reading.
std::unique_ptr<store::Store> OpenForReading(platform::MemFileSystem& fs, store::StoreStatus* opened) {
  static store::NullStoreUi ui;
  auto s = std::make_unique<store::Store>(fs, kFolder, ui);
  s->InitStore();
  *opened = s->OpenStoreForReading();
  return s;
}

// Entry s of leaf page p of "last", in the file's bytes.
uint8_t* Entry(platform::MemFileSystem& fs, int32_t page, int slot) {
  return &fs.Bytes("/book/I1ZANTP.INX")[static_cast<size_t>(page) * store::kPageSize + store::kPageHeadSize +
                                        static_cast<size_t>(slot) * store::kIndexShapes[0].entrySize];
}

TEST(ForEachLiveRecord, GivesEveryLiveRecordOnceOrFails) {
  const Mismatch cases[] = {
      {"an older data file, shorter than the indexes say",
       [](platform::MemFileSystem& fs) { fs.Bytes("/book/ZANTP.DTA").resize(30 * store::kRecordSize); }, "record 30"},
      {"a live entry for a deleted record",
       [](platform::MemFileSystem& fs) { store::SetEntryDeleted(Entry(fs, 1, 7), 0); }, "deleted record 7"},
      {"two entries for one record",
       [](platform::MemFileSystem& fs) { store::SetEntryRecNo(Entry(fs, 1, 3), 2); }, "record 2 twice"},
      {"a live record's entry flagged deleted",
       [](platform::MemFileSystem& fs) { store::SetEntryDeleted(Entry(fs, 1, 4), 1); }, "38 of the 39 live records"},
      {"a DeletedCount that leaves nothing live",
       [](platform::MemFileSystem& fs) { store::PutI32(&fs.Bytes("/book/I1ZANTP.INX")[store::kHeaderDeletedOffset], 40); },
       "no live record"},
  };
  {
    platform::MemFileSystem fs;
    MakeBook(fs);
    store::StoreStatus opened;
    auto s = OpenForReading(fs, &opened);
    ASSERT_EQ(opened, store::kStatusOk);
    long n = 0;
    EXPECT_EQ(ForEachLiveRecord(*s, [&](const store::DataRecord&) { return ++n > 0; }), store::kStatusOk);
    EXPECT_EQ(n, 39);
  }
  for (const Mismatch& c : cases) {
    SCOPED_TRACE(c.what);
    platform::MemFileSystem fs;
    MakeBook(fs);
    c.damage(fs);
    store::StoreStatus opened;
    auto s = OpenForReading(fs, &opened);
    ASSERT_TRUE(opened == store::kStatusOk || opened == store::kStatusEmpty || opened == store::kStatusAbnormalExit)
        << opened;
    if (opened == store::kStatusAbnormalExit) continue;  // refused before any row: as good
    std::multiset<std::string> given;
    store::StoreStatus st = ForEachLiveRecord(*s, [&](const store::DataRecord& r) {
      EXPECT_EQ(given.count(r.Field(2)), 0u) << r.Field(2) << " handed out twice";
      EXPECT_EQ(r.DeletedFlag(), 0);
      given.insert(r.Field(2));
      return true;
    });
    EXPECT_EQ(st, store::kStatusIoError);
    EXPECT_NE(s->LastError.find(c.says), std::string::npos) << s->LastError;
  }
}

// Bits of the significant bytes of both index files flipped in turn (all eight bits of every
// eleventh byte: eleven is prime to both entry sizes, so the flips meet every offset of an
// entry): an export that succeeds gives exactly the live records, each once (in whatever
// order the flip leaves).
TEST(ExportBook, NoBitFlipOfAnIndexFileGivesMissingOrDoubledRowsWithSuccess) {
  platform::MemFileSystem book;
  MakeBook(book);
  const auto rowsOf = [](const std::string& csv) {
    std::multiset<std::string> rows;
    std::istringstream in(csv);
    for (std::string line; std::getline(in, line);) rows.insert(line);
    return rows;
  };
  std::multiset<std::string> expected;
  {
    std::ostringstream out, err;
    ASSERT_EQ(RunExport(book, kFolder, ExportFormat::kCsv, out, err), 0) << err.str();
    expected = rowsOf(out.str());
    ASSERT_EQ(expected.size(), 40u);  // the header and 39 live records
  }
  constexpr size_t kStride = 11;
  long flips = 0, refused = 0, wrong = 0;
  for (const char* file : {"/book/I1ZANTP.INX", "/book/I2ZANTP.INX"}) {
    const std::vector<uint8_t> original = book.Bytes(file);
    const int entrySize = std::string(file).find("I1") != std::string::npos ? 37 : 24;
    for (size_t page = 0; page * store::kPageSize < original.size(); ++page) {
      const uint8_t* p = &original[page * store::kPageSize];
      // The header's fields, or a tree page's head and the entries in use.
      const size_t used = page == 0 ? 16 : 14 + static_cast<size_t>(std::max(0, p[0] | (p[1] << 8))) * entrySize;
      for (size_t at = page * store::kPageSize; at < page * store::kPageSize + used; at += kStride) {
        for (int bit = 0; bit < 8; ++bit) {
          platform::MemFileSystem fs = book;
          fs.Bytes(file)[at] ^= static_cast<uint8_t>(1 << bit);
          std::ostringstream out, err;
          ++flips;
          if (RunExport(fs, kFolder, ExportFormat::kCsv, out, err) != 0) {
            ++refused;
          } else if (rowsOf(out.str()) != expected) {
            if (++wrong <= 3) ADD_FAILURE() << file << " byte " << at << " bit " << bit << ": exit 0 with other rows";
          }
        }
      }
    }
  }
  std::printf("%ld bit flips: %ld refused, %ld with other rows and exit 0\n", flips, refused, wrong);
  EXPECT_EQ(wrong, 0);
}

// An output that refuses every byte, as a full disk or a closed standard output does.
class RefusingBuffer final : public std::streambuf {
 protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(ExportBook, StopsAtTheFirstWriteThatFails) {
  platform::MemFileSystem fs;
  MakeBook(fs);
  store::StoreStatus opened;
  auto s = OpenForReading(fs, &opened);
  ASSERT_EQ(opened, store::kStatusOk);
  RefusingBuffer refusing;
  std::ostream out(&refusing);
  ExportResult result = ExportBook(*s, ExportFormat::kCsv, out);
  EXPECT_NE(result.writeError, 0);
  EXPECT_EQ(result.count, 0);
}

// The records are read from the data file's mapping: a data file cut shorter behind the
// export's back (within its last page, where the mapping shows zeros and nothing faults)
// stops the export at the first record it no longer holds, never with empty rows.
TEST(ExportBook, StopsAtARecordThatTheDataFileCutShorterNoLongerHolds) {
  platform::MemFileSystem mem;
  MakeBook(mem);
  store::testing::TempDir dir;
  for (const char* name : {"ZANTP.DTA", "I1ZANTP.INX", "I2ZANTP.INX"})
    store::testing::WriteBytes(dir / name, mem.Bytes(std::string(kFolder) + "/" + name));
  store::NullStoreUi ui;
  store::Store s(platform::PosixFileSystem(), dir.path(), ui);
  s.InitStore();
  ASSERT_EQ(s.OpenStoreForReading(), store::kStatusOk);
  // L38 and L39 are the last two records of the file and of the export.
  ASSERT_EQ(::truncate((dir / "ZANTP.DTA").c_str(), 38 * store::kRecordSize), 0);
  std::ostringstream out;
  ExportResult result = ExportBook(s, ExportFormat::kCsv, out);
  EXPECT_EQ(result.status, store::kStatusIoError);
  EXPECT_EQ(result.count, 37) << "L00 to L37 but the deleted L07";
  EXPECT_NE(s.LastError.find("ends before record 38"), std::string::npos) << s.LastError;
  EXPECT_EQ(out.str().find("\n\"\",\"\""), std::string::npos) << "no empty row";
}

}  // namespace
}  // namespace zantp::tool
