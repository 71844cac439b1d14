// Writes the seed inputs of store_fuzz into a folder: sound address books made by the store
// itself (empty, small, with deleted records, with leaf splits in both indexes, one left
// open as after an abnormal end), each behind the fuzz target's input header. With --large,
// instead one input as big as a book of 100,000 records makes its index: a small book
// whose "last" index has that many pages and a root that is its own child.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/test_file_systems.h"
#include "store/reliability/record_maker.h"
#include "store/store.h"

namespace {

using namespace zantp::store;

void Put24(std::vector<uint8_t>& out, size_t n) {
  for (int i = 0; i < 3; ++i) out.push_back(static_cast<uint8_t>(n >> (8 * i)));
}

// The header of store_fuzz's input (flags, the lengths of the data file and of
// I1ZANTP.INX, the appended record's letter) and the three files after it.
void Write(zantp::platform::MemFileSystem& mem, uint8_t flags, const std::string& path) {
  const std::vector<uint8_t>& dta = mem.Bytes(kDataFileName);
  const std::vector<uint8_t>& i1 = mem.Bytes("I1ZANTP.INX");
  const std::vector<uint8_t>& i2 = mem.Bytes("I2ZANTP.INX");
  std::vector<uint8_t> input = {flags};
  Put24(input, dta.size());
  Put24(input, i1.size());
  input.push_back(7);
  for (const auto* file : {&dta, &i1, &i2}) input.insert(input.end(), file->begin(), file->end());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
  std::printf("%s: %zu bytes\n", path.c_str(), input.size());
}

// A book of `records` records of which `deletes` are deleted, closed or left open; before
// it is written, change may alter the files.
void Book(const std::string& path, int records, int deletes, bool close, uint8_t flags,
          void (*change)(zantp::platform::MemFileSystem&) = nullptr) {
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
  if (change) change(mem);
  Write(mem, flags, path);
}

// The root of "last" made its own leftmost child, in a file of 8,000 pages (about what the
// index of 100,000 records takes): every descent from the root leads back to it.
void DeepRoot(zantp::platform::MemFileSystem& mem) {
  std::vector<uint8_t>& inx = mem.Bytes("I1ZANTP.INX");
  const int32_t root = GetI32(&inx[kHeaderRootOffset]);
  uint8_t* page = &inx[static_cast<size_t>(root) * kPageSize];
  PutI16(page, 0);
  PutI32(page + 2, root);
  inx.resize(size_t{8000} * kPageSize);
}

}  // namespace

int main(int argc, char** argv) {
  const bool large = argc == 3 && std::string(argv[1]) == "--large";
  if (argc != 2 && !large) {
    std::fprintf(stderr, "usage: make_store_seeds [--large] FOLDER\n");
    return 2;
  }
  const std::string dir = argv[argc - 1];
  std::filesystem::create_directories(dir);
  if (large) {
    Book(dir + "/deep-root-8000-pages", 30, 3, true, 0, DeepRoot);
    return 0;
  }
  Book(dir + "/empty", 0, 0, true, 0);
  Book(dir + "/five", 5, 1, true, 0);
  Book(dir + "/thirty", 30, 3, true, 0);
  Book(dir + "/thirty-first-order", 30, 3, true, 1);
  Book(dir + "/thirty-abnormal-end", 30, 3, false, 0);
  Book(dir + "/sixty", 60, 6, true, 1);
  return 0;
}
