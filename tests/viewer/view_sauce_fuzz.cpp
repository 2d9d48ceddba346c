// Fuzz target: any bytes as the end of a file read for a SAUCE record, with
// the file taken as longer than the bytes by what the first byte says. A
// record found must place the picture's end inside the file, give a width
// of 0..80, and a record made from its texts must be read back the same.
#include <cstdint>
#include <cstdlib>

#include "sauce/sauce.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  uint64_t extra = data[0];
  ++data;
  --size;
  SauceRecord record;
  uint64_t content = 0;
  if (!SauceRead(data, size, size + extra, &record, &content)) return 0;
  if (content > size + extra - kSauceRecordSize) std::abort();
  int columns = SauceColumns(record);
  if (columns < 0 || columns > 80) std::abort();
  SauceFields fields{record.title,     record.author,   record.group,   record.date,
                     record.file_size, record.tinfo[0], record.tinfo[1]};
  std::string made = SauceAppendix(fields);
  SauceRecord again;
  uint64_t again_content = 0;
  if (!SauceRead(reinterpret_cast<const uint8_t*>(made.data()), made.size(), made.size(), &again, &again_content))
    std::abort();
  if (again_content != 0 || again.tinfo[0] != record.tinfo[0] || again.file_size != record.file_size) std::abort();
  return 0;
}
