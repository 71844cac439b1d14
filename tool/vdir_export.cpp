#include "tool/vdir_export.h"

#include <zlib.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>

#include "interchange/book_format.h"
#include "interchange/card_uid.h"
#include "platform/whole_file.h"
#include "tool/book_export.h"

namespace zantp::tool {
namespace {

uint32_t Crc(std::string_view bytes) {
  return static_cast<uint32_t>(
      crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// The name of a file that zantp writes: a UID ("xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", lower
// case) and ".vcf". The list is outside input: a name of any other form (a path, "..") is
// never taken from it.
bool IsCardName(std::string_view name) {
  if (name.size() != 40 || name.substr(36) != ".vcf") return false;
  for (size_t i = 0; i < 36; ++i) {
    const char c = name[i];
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

class Vdir {
 public:
  Vdir(platform::FileSystem& fs, std::string folder) : fs_(fs), folder_(std::move(folder)) {}
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }

  // The bytes of file name: 1 when read, 0 when there is none, -1 when it cannot be read as a
  // regular file (a link, a folder) or at all.
  int Read(const std::string& name, std::string* bytes) {
    const platform::Status st = platform::ReadWholeFile(fs_, Path(name), bytes);
    if (st.code() == platform::FileSystem::kNotFoundCode) return 0;
    return st.ok() ? 1 : -1;
  }
  // Writes bytes as file name through the temporary file: synced, then renamed into place.
  bool Write(const std::string& name, std::string_view bytes, std::string* failure) {
    const platform::Status st = platform::ReplaceFile(fs_, Path(kVdirTempName), Path(name), bytes);
    if (!st.ok()) *failure = Path(name) + ": " + st.message();
    return st.ok();
  }
  bool Sync(std::string* failure) {
    platform::Status st = fs_.SyncFolder(folder_);
    if (!st.ok()) *failure = folder_ + ": " + st.message();
    return st.ok();
  }
  bool Remove(const std::string& name, std::string* failure) {
    platform::Status st = fs_.Remove(Path(name));
    if (!st.ok() && st.code() != platform::FileSystem::kNotFoundCode) *failure = Path(name) + ": " + st.message();
    return failure->empty();
  }

 private:
  platform::FileSystem& fs_;
  std::string folder_;
};

// The list of the files zantp wrote: a line "NAME CRC" (CRC in eight hex digits) for each.
std::unordered_map<std::string, uint32_t> ParseList(const std::string& text) {
  std::unordered_map<std::string, uint32_t> list;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    unsigned crc = 0;
    char tail = 0;
    if (line.size() != 49 || line[40] != ' ' || !IsCardName(line.substr(0, 40))) continue;
    if (std::sscanf(line.c_str() + 41, "%8x%c", &crc, &tail) != 1) continue;
    list[line.substr(0, 40)] = crc;
  }
  return list;
}

}  // namespace

VdirResult ExportVdir(store::Store& store, platform::FileSystem& fs, const std::string& folder) {
  VdirResult result;
  Vdir dir(fs, folder);
  // One export at a time into a folder: two would share the temporary file.
  std::unique_ptr<platform::FileLock> lock;
  if (platform::Status st = fs.Lock(dir.Path(kVdirLockName), &lock); !st.ok()) {
    result.failure = st.code() == platform::FileSystem::kLockedCode
                         ? folder + ": another export is writing into this folder"
                         : dir.Path(kVdirLockName) + ": " + st.message();
    return result;
  }
  std::string listText;
  if (dir.Read(kVdirListName, &listText) < 0) {
    result.failure = dir.Path(kVdirListName) + ": cannot be read as a file";
    return result;
  }
  const std::unordered_map<std::string, uint32_t> before = ParseList(listText);
  std::map<std::string, uint32_t> now;  // in name order, for a list that reads the same each time
  // Whether the bytes of file name are those zantp wrote there.
  const auto ours = [&](const std::string& name, const std::string& bytes) {
    auto it = before.find(name);
    return it != before.end() && it->second == Crc(bytes);
  };
  CardUids uids(2);  // the walk's index is "last"
  std::string existing;
  std::set<std::string> keptNames;
  result.status = ForEachLiveRecord(store, [&](const store::DataRecord& r) {
    bool altered = false;
    const std::string uid = uids.Next(r);
    const std::string card = RecordToVcard(r, uid, &altered);
    const std::string name = uid + ".vcf";
    if (altered) ++result.altered;
    const int found = dir.Read(name, &existing);
    if (found == 1 && existing == card) {
      ++result.unchanged;
    } else if (found == 0 || (found == 1 && ours(name, existing))) {
      if (!dir.Write(name, card, &result.failure)) return false;
      ++result.written;
    } else {
      result.kept.push_back(name);
      keptNames.insert(name);
      return true;
    }
    now[name] = Crc(card);
    return true;
  });
  if (!result.failure.empty() || result.status != store::kStatusOk) return result;
  if (!dir.Sync(&result.failure)) return result;
  // The files of records no longer in the book, as zantp wrote them.
  std::map<std::string, uint32_t> gone(before.begin(), before.end());
  for (const auto& [name, crc] : gone) {
    if (now.count(name) != 0 || keptNames.count(name) != 0) continue;
    const int found = dir.Read(name, &existing);
    if (found == 0) continue;
    if (found == 1 && Crc(existing) == crc) {
      if (!dir.Remove(name, &result.failure)) return result;
      ++result.removed;
    } else {
      result.kept.push_back(name);
    }
  }
  std::string list;
  char crcText[16];
  for (const auto& [name, crc] : now) {
    std::snprintf(crcText, sizeof crcText, "%08x", crc);
    list += name + " " + crcText + "\n";
  }
  if (dir.Write(kVdirListName, list, &result.failure)) dir.Sync(&result.failure);
  return result;
}

}  // namespace zantp::tool
