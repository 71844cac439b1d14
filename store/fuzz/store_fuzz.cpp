// Fuzz target for the whole store: arbitrary bytes become ZANTP.DTA and both index files
// on an in-memory file system, and the store then runs a session on them: OpenStore, a
// walk in index order, an append, a delete, a pack and CloseStore. Nothing may crash or
// hang, the pack must keep every live record of the data file (the multiset of records
// with deleted flag 0 is the same before and after it), and once the pack has rebuilt the
// indexes the closed book must pass the checker's index rules.
//
// Input: byte 0 holds flags (bit 0: walk and delete in the "first" order; bits 1-3: leave
// out the data file, I1ZANTP.INX, I2ZANTP.INX), bytes 1-3 and 4-6 the lengths of the data
// file and of I1ZANTP.INX (little-endian, 24 bits: up to 16 MB, room for the index of a book
// of 100,000 records; cut to what is left), byte 7 the first letters of the appended
// record; the rest is the data file, I1ZANTP.INX and then I2ZANTP.INX.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/test_file_systems.h"
#include "store/check.h"
#include "store/reliability/book_snapshot.h"
#include "store/store.h"

namespace {

using namespace zantp::store;
using zantp::store::reliability::DataRecords;
using zantp::store::reliability::LiveRecords;
using zantp::store::reliability::MultisetDifference;
using zantp::store::reliability::RecordMultiset;

constexpr size_t kHeaderBytes = 8;

size_t Length24(const uint8_t* p) { return p[0] | (p[1] << 8) | (static_cast<size_t>(p[2]) << 16); }

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "store_fuzz: %s\n", what.c_str());
  std::abort();
}

// Findings about the records themselves: the pack and rebuild leave record bytes alone.
bool AboutRecordBytes(CheckProblem p) {
  return p == CheckProblem::kRecordFlag || p == CheckProblem::kFieldUnterminated;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeaderBytes) return 0;
  const uint8_t flags = data[0];
  size_t rest = size - kHeaderBytes;
  size_t dataLen = std::min<size_t>(Length24(data + 1), rest);
  size_t i1Len = std::min<size_t>(Length24(data + 4), rest - dataLen);
  const uint8_t letter = data[7];
  const uint8_t* p = data + kHeaderBytes;

  zantp::platform::MemFileSystem mem;
  auto put = [&](const char* name, bool present, const uint8_t* bytes, size_t n) {
    if (present) mem.Bytes(name).assign(bytes, bytes + n);
  };
  put(kDataFileName, !(flags & 2), p, dataLen);
  put("I1ZANTP.INX", !(flags & 4), p + dataLen, i1Len);
  put("I2ZANTP.INX", !(flags & 8), p + dataLen + i1Len, rest - dataLen - i1Len);

  NullStoreUi ui;
  {
    Store s(mem, "", ui);
    s.InitStore();
    if (s.OpenStore() < 0) return 0;

    // A walk over every live entry of one order, reading each record. The store must end
    // each step; the harness bounds the number of steps by the entries the file can hold.
    if (flags & 1) s.SetCurrentIndex(1);
    const int index = s.CurrentIndex;
    IndexPosition& pos = s.Indexes[index].position;
    const int64_t maxSteps = (static_cast<int64_t>(s.Indexes[index].lastPage) + 1) * 42 + 1;
    if (s.FirstEntry(index, s.CurrentRecNo, pos) >= 0) {
      for (int64_t n = 0; n < maxSteps; ++n) {
        s.ReadRecord(s.CurrentRecNo, s.WorkRecord, s.CurrentRecord);
        if (s.NextEntry(index, s.CurrentRecNo, pos) != kStatusOk) break;
      }
    }

    // An append and the delete of the first record in order.
    s.WorkRecord = DataRecord();
    const std::string first(1, static_cast<char>('A' + letter % 26));
    s.WorkRecord.SetField(1, (first + "nna").c_str());
    s.WorkRecord.SetField(2, (first + "dams").c_str());
    s.WorkRecord.SetField(3, "appended by the fuzz target");
    s.AppendRecord();
    if (s.FirstEntry(index, s.CurrentRecNo, pos) >= 0 &&
        s.ReadRecord(s.CurrentRecNo, s.WorkRecord, s.CurrentRecord) == kStatusOk)
      s.DeleteRecord();

    const RecordMultiset before = LiveRecords(DataRecords(mem, ""));
    const StoreStatus packed = s.PackStore();
    const RecordMultiset after = LiveRecords(DataRecords(mem, ""));
    if (before != after) Fail("the pack changed the live records:\n" + MultisetDifference(before, after));
    if (s.CloseStore() != kStatusOk || packed < 0) return 0;
  }

  // The pack rebuilt both indexes from the data file: they must be sound now. (A record
  // flag other than 0 and 1 is copied into its entries, as the format has it, so the index
  // rules are judged only where every flag is 0 or 1.)
  CheckReport report = CheckStoreFiles(mem, "");
  if (report.Has(CheckProblem::kRecordFlag)) return 0;
  for (const CheckFinding& f : report.findings)
    if (!AboutRecordBytes(f.problem)) Fail("after the pack: " + CheckReport::Describe(f));
  return 0;
}
