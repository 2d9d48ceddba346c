// Fuzz target: the Netpbm decoder and the map made from what it reads.
#include "image_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzImageReader(ReadNetpbm, data, size);
  return 0;
}
