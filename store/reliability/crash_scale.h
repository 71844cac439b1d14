// The size of the crash tests' campaigns: 1 by default, so that they take seconds in ctest;
// ZANTP_CRASH_SCALE=N runs N times as many random kills, over books N times as large.
#pragma once

#include <cstdlib>

namespace zantp::store::reliability {

inline int CrashScale() {
  const char* text = std::getenv("ZANTP_CRASH_SCALE");
  const int n = text ? std::atoi(text) : 1;
  return n < 1 ? 1 : n;
}

}  // namespace zantp::store::reliability
