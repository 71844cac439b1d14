// Writes the seed inputs of store_fuzz into a folder: sound address books made by the store
// itself (empty, small, with deleted records, with leaf splits in both indexes, one left
// open as after an abnormal end), each behind the fuzz target's input header.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/test_file_systems.h"
#include "store/reliability/record_maker.h"
#include "store/store.h"

namespace {

using namespace zantp::store;

// The header of store_fuzz's input (flags, the lengths of the data file and of
// I1ZANTP.INX, the appended record's letter) and the three files after it.
void Write(zantp::platform::MemFileSystem& mem, uint8_t flags, const std::string& path) {
  const std::vector<uint8_t>& dta = mem.Bytes(kDataFileName);
  const std::vector<uint8_t>& i1 = mem.Bytes("I1ZANTP.INX");
  const std::vector<uint8_t>& i2 = mem.Bytes("I2ZANTP.INX");
  std::vector<uint8_t> input = {flags,
                                static_cast<uint8_t>(dta.size()), static_cast<uint8_t>(dta.size() >> 8),
                                static_cast<uint8_t>(i1.size()), static_cast<uint8_t>(i1.size() >> 8), 7};
  for (const auto* file : {&dta, &i1, &i2}) input.insert(input.end(), file->begin(), file->end());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
  std::printf("%s: %zu bytes\n", path.c_str(), input.size());
}

// A book of `records` records of which `deletes` are deleted, closed or left open.
void Book(const std::string& path, int records, int deletes, bool close, uint8_t flags) {
  zantp::platform::MemFileSystem mem;
  NullStoreUi ui;
  Store s(mem, "", ui);
  zantp::store::reliability::RecordMaker maker(static_cast<uint32_t>(records * 31 + deletes));
  s.InitStore();
  s.OpenStore();
  for (int i = 0; i < records; ++i) {
    s.WorkRecord = maker.Make("r" + std::to_string(i));
    s.AppendRecord();
  }
  for (int k = 0; k < deletes; ++k) {
    IndexPosition& pos = s.Indexes[0].position;
    s.FirstEntry(0, s.CurrentRecNo, pos);
    s.SkipEntries(0, (k * 7) % s.ActiveCount, s.CurrentRecNo, pos);
    s.ReadRecord(s.CurrentRecNo, s.WorkRecord, s.CurrentRecord);
    s.DeleteRecord();
  }
  if (close) s.CloseStore();
  else s.FlushPages(false);
  Write(mem, flags, path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_store_seeds FOLDER\n");
    return 2;
  }
  const std::string dir = argv[1];
  Book(dir + "/empty", 0, 0, true, 0);
  Book(dir + "/five", 5, 1, true, 0);
  Book(dir + "/thirty", 30, 3, true, 0);
  Book(dir + "/thirty-first-order", 30, 3, true, 1);
  Book(dir + "/thirty-abnormal-end", 30, 3, false, 0);
  Book(dir + "/sixty", 60, 6, true, 1);
  return 0;
}
