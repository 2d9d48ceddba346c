// Clock-seeded random source.
#include "generation/random.h"

#include <chrono>

// Starts the 64-bit state from the clock count's low 32 bits, the upper half zero.
ClockRandom::ClockRandom()
    : state_(static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count())) {}
