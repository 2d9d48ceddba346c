// Pictures told from text maps by their first bytes, and made into maps.
#include "app/picture_input.h"

#include <cerrno>
#include <string>

#include "depthmap/image_format.h"
#include "depthmap/image_map.h"

int ReadPictureAsMap(ByteSource& map, int view_width, int separation, std::string& reason) {
  // Only as many bytes as tell: a map that comes down a pipe a line at a
  // time is not waited for once its first byte is no picture's.
  size_t waiting = ByteSourceWaitingCount(map);
  for (;;) {
    ImageVerdict verdict = SniffImage(ByteSourcePeeked(map), waiting);
    if (verdict == ImageVerdict::kNo) return 0;
    if (verdict == ImageVerdict::kYes) break;
    // A map that ends, or cannot be read, before it could be a picture is
    // left to the row loop, which meets and reports its end as always.
    const size_t before = waiting;
    if (ByteSourceReadAhead(map, waiting) != 0 || waiting == before) return 0;
  }
  // The decoder reads what was read ahead, then the rest of the map.
  std::string text, error;
  if (!ImageSourceToDigitMap(map, view_width, separation, text, error)) {
    reason = error;
    return EIO;
  }
  return ByteSourceUseText(map, text);
}
