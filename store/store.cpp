// The store context: construction, paths and error recording.
#include "store/store.h"

#include "store/data_file.h"
#include "store/page_cache.h"

namespace zantp::store {

Store::Store(platform::FileSystem& fs, std::string folder, StoreUi& ui)
    : fs_(fs), folder_(std::move(folder)), ui_(ui), pageCache_(std::make_unique<PageCache>()) {}

Store::~Store() = default;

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
