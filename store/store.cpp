// The store context: construction, paths and error recording.
#include "store/store.h"

#include "store/data_file.h"
#include "store/page_cache.h"

namespace zantp::store {

Store::Store(platform::FileSystem& fs, std::string folder, StoreUi& ui)
    : fs_(fs), folder_(std::move(folder)), ui_(ui), pageCache_(std::make_unique<PageCache>()) {}

Store::~Store() = default;

void Store::InitStore() {
  static const char* const kFileNames[kIndexCount] = {"I1ZANTP.INX", "I2ZANTP.INX"};
  static const char* const kNames[kIndexCount] = {"last", "first"};
  for (int i = 0; i < kIndexCount; ++i) {
    IndexDef& d = Indexes[i];
    d.fileName = kFileNames[i];
    d.name = kNames[i];
    d.root = 0;
    d.position = IndexPosition{-1, 0};
    d.maxKeys = static_cast<int16_t>(kIndexShapes[i].maxKeys);
    d.lastPage = 0;
    d.entrySize = static_cast<int16_t>(kIndexShapes[i].entrySize);
  }
  CurrentIndex = 0;
  CurrentRecNo = 0;
}

std::string Store::Path(const std::string& name) const {
  if (folder_.empty()) return name;
  return folder_ + "/" + name;
}

StoreStatus Store::Fail(std::string what) {
  LastError = std::move(what);
  IndexesValid = 0;
  return kStatusIoError;
}

}  // namespace zantp::store
