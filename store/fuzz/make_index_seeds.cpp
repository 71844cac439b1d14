// Writes the seed inputs of index_fuzz into a folder: a few sound index files grown by
// InsertKey (an empty tree, one leaf, a tree of two and of three levels with deleted
// entries and duplicates, for both indexes), each behind the fuzz target's input header.
// With --large, instead the index of a book of 100,000 records (about 5 MB).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/test_file_systems.h"
#include "store/store.h"

namespace {

using namespace zantp::store;

// The bytes of an index file holding `keys` keys, every fifth one deleted.
std::vector<uint8_t> GrowIndex(int index, int keys, uint32_t seed) {
  zantp::platform::MemFileSystem fs;
  NullStoreUi ui;
  Store store(fs, "b", ui);
  store.InitStore();
  store.RecreateIndexFile(index);
  PageImage header;
  store.WritePage(index, 0, header);
  uint32_t x = seed;
  for (int n = 0; n < keys; ++n) {
    x = x * 1103515245u + 12345u;
    std::string key = std::string(1, static_cast<char>('A' + (x >> 16) % 26)) + std::to_string((x >> 8) % 50);
    store.WorkRecord.ClearFields();
    store.WorkRecord.SetField(index == 0 ? 2 : 1, key.c_str());
    store.WorkRecord.SetDeletedFlag(n % 5 == 4);
    store.InsertKey(index, n, store.Indexes[index].position);
  }
  store.FlushPages(true);
  return fs.Bytes("b/" + store.Indexes[index].fileName);
}

void Write(const std::string& folder, const std::string& name, uint8_t flags, int8_t skip, uint8_t active,
           const std::string& text, const std::vector<uint8_t>& file) {
  std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
  const char head[4] = {static_cast<char>(flags), static_cast<char>(skip), static_cast<char>(active),
                        static_cast<char>(text.size())};
  out.write(head, 4);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

}  // namespace

int main(int argc, char** argv) {
  const bool large = argc == 3 && std::string(argv[1]) == "--large";
  if (argc != 2 && !large) {
    std::fprintf(stderr, "usage: make_index_seeds [--large] FOLDER\n");
    return 2;
  }
  const std::string folder = argv[argc - 1];
  std::filesystem::create_directories(folder);
  if (large) {
    Write(folder, "last-100000-keys", 0, 9, 200, "Q", GrowIndex(0, 100000, 7));
    return 0;
  }
  Write(folder, "last-empty", 0, 1, 0, "", GrowIndex(0, 0, 1));
  Write(folder, "last-one-leaf", 0, 3, 9, "K", GrowIndex(0, 12, 2));
  Write(folder, "last-two-levels", 0, -4, 80, "M1", GrowIndex(0, 200, 3));
  Write(folder, "last-three-levels", 2, 7, 255, "S", GrowIndex(0, 600, 4));
  Write(folder, "first-two-levels", 1, 5, 60, "B", GrowIndex(1, 150, 5));
  Write(folder, "last-three-levels-tiny-cache", 4, -9, 200, "K4", GrowIndex(0, 600, 6));
  return 0;
}
