// Pictures told from text maps by their first bytes, and made into maps.
#include "generation/picture_input.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "depthmap/image_format.h"
#include "depthmap/image_map.h"

int ReadPictureAsMap(DepthMapReader& r, int view_width, int separation, std::string& reason) {
  // Only as many bytes as tell: a map that comes down a pipe a line at a
  // time is not waited for once its first byte is no picture's.
  size_t waiting = DepthMapWaitingCount(r);
  for (;;) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(DepthMapWaitingBytes(r));
    ImageVerdict verdict = SniffImage(bytes, waiting);
    if (verdict == ImageVerdict::kNo) return 0;
    if (verdict == ImageVerdict::kYes) break;
    // A map that ends, or cannot be read, before it could be a picture is
    // left to the row loop, which meets and reports its end as always.
    const size_t before = waiting;
    if (DepthMapReadAhead(r, waiting) != 0 || waiting == before) return 0;
  }
  // The decoder reads what was read ahead, then the rest of the file.
  int fd = dup(r.fd);
  if (fd < 0) return errno;
  std::FILE* rest = fdopen(fd, "rb");
  if (rest == nullptr) {
    int error = errno;
    close(fd);
    return error;
  }
  std::string text, error;
  const bool ok = ImageStreamToDigitMap(rest, std::string(DepthMapWaitingBytes(r), DepthMapWaitingCount(r)),
                                        view_width, separation, text, error);
  std::fclose(rest);
  if (!ok) {
    reason = error;
    return EIO;
  }
  return DepthMapUseText(r, text);
}
