// Depth-map lines with their line-end rules, taken from the source's buffer.
#include "generation/depth_map_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "support/directory.h"

namespace {

constexpr char kEndOfFile = 26;

// The first CR, LF or character 26 from p on, or `end` when there is none
// before it. memchr looks at many bytes at a time; the search goes a window
// at a time so that a map without CRs does not scan the whole buffer for
// every line.
const char* FindLineEnd(const char* p, const char* end) {
  constexpr size_t kWindow = 256;
  while (p < end) {
    const size_t left = static_cast<size_t>(end - p);
    size_t n = left < kWindow ? left : kWindow;
    const char* found = static_cast<const char*>(std::memchr(p, '\r', n));
    if (found != nullptr) n = static_cast<size_t>(found - p);
    if (const void* lf = std::memchr(p, '\n', n)) {
      found = static_cast<const char*>(lf);
      n = static_cast<size_t>(found - p);
    }
    if (const void* marker = std::memchr(p, kEndOfFile, n)) found = static_cast<const char*>(marker);
    if (found != nullptr) return found;
    p += n;
  }
  return end;
}

}  // namespace

int DepthMapOpen(ByteSource& map, const std::string& path) {
  // A terminal is no map: in the program's raw mode it would wait for keys
  // with no prompt and no way out but Ctrl-C.
  if (NamesStandardStream(path)) {
    if (isatty(STDIN_FILENO)) return ENOTTY;
    ByteSourceAttach(map, STDIN_FILENO, false);
    return 0;
  }
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno;
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return EISDIR;
  }
  if (isatty(fd)) {
    close(fd);
    return ENOTTY;
  }
  ByteSourceAttach(map, fd, true);
  return 0;
}

int DepthMapAtEnd(ByteSource& map, bool& at_end) {
  at_end = true;
  int status = ByteSourceFill(map);
  if (status != 0) return status;
  // Character 26 is never taken: it stays waiting, the end of the map.
  if (ByteSourceWaitingCount(map) == 0 || *ByteSourceWaiting(map) == kEndOfFile) return 0;
  at_end = false;
  return 0;
}

int DepthMapReadLine(ByteSource& map, char* line, int& length) {
  length = 0;
  for (;;) {
    int status = ByteSourceFill(map);
    if (status != 0) return status;
    const size_t waiting = ByteSourceWaitingCount(map);
    if (waiting == 0) return 0;
    // The ordinary characters up to the line end, or to the end of what is
    // buffered, are taken in one copy.
    const char* start = ByteSourceWaiting(map);
    const char* end = start + waiting;
    const char* p = FindLineEnd(start, end);
    int run = static_cast<int>(p - start);
    int keep = run < kMaxLineLength - length ? run : kMaxLineLength - length;
    std::memcpy(line + length, start, static_cast<size_t>(keep));
    length += keep;
    ByteSourceSkip(map, static_cast<size_t>(run));
    if (p == end) continue;
    char c = *p;
    if (c == kEndOfFile) return 0;
    ByteSourceSkip(map, 1);
    if (c == '\n') return 0;
    // One LF right after a CR belongs to the same line end.
    status = ByteSourceFill(map);
    if (status != 0) return status;
    if (ByteSourceWaitingCount(map) > 0 && *ByteSourceWaiting(map) == '\n') ByteSourceSkip(map, 1);
    return 0;
  }
}

namespace {

// Makes at least `count` bytes wait, unless the map ends first or the
// buffer is full. `waiting` gets how many wait.
int WaitFor(ByteSource& map, size_t count, size_t& waiting) {
  waiting = ByteSourceWaitingCount(map);
  while (waiting < count) {
    const size_t before = waiting;
    if (int status = ByteSourceReadAhead(map, waiting); status != 0) return status;
    if (waiting == before) break;
  }
  return 0;
}

}  // namespace

int DepthMapLookAhead(ByteSource& map, NextLine& next) {
  next = NextLine::kRow;
  size_t waiting = 0;
  if (int status = WaitFor(map, 1, waiting); status != 0) return status;
  if (waiting == 0 || *ByteSourceWaiting(map) == kEndOfFile) {
    next = NextLine::kEnd;
    return 0;
  }
  if (*ByteSourceWaiting(map) != '\f') return 0;
  if (int status = WaitFor(map, 2, waiting); status != 0) return status;
  const char end = waiting < 2 ? kEndOfFile : ByteSourceWaiting(map)[1];
  if (end == kEndOfFile) {
    next = NextLine::kBreakThenEnd;
    return 0;
  }
  if (end != '\r' && end != '\n') return 0;
  size_t after = 2;
  if (end == '\r') {
    if (int status = WaitFor(map, 3, waiting); status != 0) return status;
    if (waiting >= 3 && ByteSourceWaiting(map)[2] == '\n') after = 3;
  }
  if (int status = WaitFor(map, after + 1, waiting); status != 0) return status;
  next = waiting <= after || ByteSourceWaiting(map)[after] == kEndOfFile ? NextLine::kBreakThenEnd
                                                                         : NextLine::kBreakThenMore;
  return 0;
}

FileIdentity DepthMapIdentity(const ByteSource& map) { return IdentityOfDescriptor(map.fd); }
