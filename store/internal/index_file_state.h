// What the store holds of one open index file: the file, its read-only mapping, the pages it
// counts, the root its header page names on disk, and where the last walk through it ended.
// One such object per index file, so that nothing of one file's state can be taken for the
// other's; the page operations over it are Store's (index_pages.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/file.h"
#include "store/index_format.h"
#include "store/store.h"

namespace zantp::store {

// Where the last step of a walk in one direction ended and how many leaf links the walk has
// followed so far. A walk that follows more links than the file has pages goes round a loop
// in the leaf chain, even when it takes many calls to do so.
struct StepTrail {
  IndexPosition end{-1, 0};
  int direction = 0;  // +1 forward, -1 backward, 2 the report walk, 0 none
  int32_t hops = 0;
};

struct IndexFileState {
  static constexpr int32_t kNoRootOnDisk = INT32_MIN;

  std::unique_ptr<platform::File> file;  // nullptr while closed
  // The read-only mapping of the file, and the one before it: a page handed out from the
  // mapping stays readable until the next remap.
  std::unique_ptr<platform::FileMapping> map, previousMap;
  bool mappable = true;  // false once mapping failed: pages are read one by one
  std::array<uint8_t, kPageSize> transfer{};  // the buffer of a page write; padding stays 0
  // Pages in the file: its length when opened, then grown by every new page stored (which
  // the file holds once the next flush or an eviction has written it), so that the page
  // operations need not ask the file system for the length.
  int32_t pages = 0;
  // The root named by the header page on disk, as last read or written there.
  int32_t diskRoot = kNoRootOnDisk;
  StepTrail trail;

  void ForgetMapping() {
    map.reset();
    previousMap.reset();
    mappable = true;
  }
  void Close() {
    file.reset();
    ForgetMapping();
  }
  // The bytes of page in the mapping (mapped again over the whole file when it has grown),
  // or nullptr when the mapping cannot hold it; *faulted when the mapping could not deliver
  // a part of the file.
  const uint8_t* Mapped(int32_t page, bool* faulted) {
    *faulted = false;
    const uint64_t end = (static_cast<uint64_t>(page) + 1) * kPageSize;
    const auto held = [&] { return map && end <= map->size(); };
    if (!held() && mappable && file) {
      uint64_t length = 0;
      std::unique_ptr<platform::FileMapping> mapping;
      if (file->Length(&length).ok() && length >= end && file->Map(length, &mapping).ok()) {
        previousMap = std::move(map);
        map = std::move(mapping);
      } else if (!map) {
        mappable = false;  // read page by page from now on
      }
    }
    if (!held()) return nullptr;
    if (map->Faulted()) {
      *faulted = true;
      return nullptr;
    }
    return map->data() + (end - kPageSize);
  }
};

}  // namespace zantp::store
