// The page cache shared by both index files: the pages in memory, found through a hash
// table, in most-recently-used order.
#pragma once

#include "store/index_format.h"

namespace zantp::store {

class PageCache {
 public:
};

}  // namespace zantp::store
