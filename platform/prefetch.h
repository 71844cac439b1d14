// Asking the processor for memory ahead of its use, for loops that read records or pages in
// an order of their own. Reads nothing and changes nothing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zantp::platform {

// Asks for the cache line at p. A loop of __builtin_prefetch alone counts as having no
// effect, and the compiler may drop it.
inline void PrefetchLine(const void* p) {
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("prefetcht0 %0" : : "m"(*static_cast<const uint8_t*>(p)));
#else
  __builtin_prefetch(p);
#endif
}

// Asks for every cache line of the n bytes (n > 0) at p.
inline void PrefetchBytes(const void* p, size_t n) {
  const auto* bytes = static_cast<const uint8_t*>(p);
  for (size_t at = 0; at < n; at += 64) PrefetchLine(bytes + at);
  PrefetchLine(bytes + n - 1);
}

}  // namespace zantp::platform
