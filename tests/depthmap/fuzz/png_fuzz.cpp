// Fuzz target: the Png decoder and the map made from what it reads.
#include "image_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzImageReader(ReadPng, data, size);
  return 0;
}
