// The clock the terminal console times its frames, keys and restores by:
// monotonic, so that a change of the wall clock moves nothing.
#pragma once

#include <time.h>

#include <cstdint>

// Microseconds since an arbitrary start. Async-signal-safe.
inline uint64_t MonotonicMicroseconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000000u + static_cast<uint64_t>(t.tv_nsec) / 1000u;
}
