// The work measured on each engine. Every run takes the same book and returns figures
// under the same row names, so the table can set them side by side; a new comparison is a
// new row produced by both runs.
#pragma once

#include <string>

#include "bench/book_data.h"
#include "bench/measure.h"

namespace zantp::bench {

inline constexpr const char* kRowInsert = "insert both indexes";
inline constexpr const char* kRowWalk = "ordered walk";
inline constexpr const char* kRowLookup = "prefix lookup";
inline constexpr const char* kRowPeak = "peak memory";

Figures RunZantp(const Book& book, const std::string& folder);
Figures RunSqlite(const Book& book, const std::string& folder);

}  // namespace zantp::bench
