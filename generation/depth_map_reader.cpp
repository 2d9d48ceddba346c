// Depth-map reading with its line-end rules, through a block buffer.
#include "generation/depth_map_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

constexpr char kEndOfFile = 26;

// On a file system that tells letter cases apart, a map named MAP.RAW may
// have been saved as map.raw: find the entry whose name matches ignoring case.
std::string FindIgnoringCase(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return {};
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return {};
  std::string best;
  while (dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, name.c_str()) != 0) continue;
    // Several names may match: take the smallest, so the choice is stable.
    if (best.empty() || best > entry->d_name) best = entry->d_name;
  }
  closedir(dir);
  if (best.empty()) return {};
  return slash == std::string::npos ? best : directory + best;
}

// The first CR, LF or character 26 from p on; *end is the sentinel CR, so
// there is one. memchr looks at many bytes at a time; the search goes a
// window at a time so that a map without CRs does not scan the whole buffer
// for every line.
const char* FindLineEnd(const char* p, const char* end) {
  constexpr size_t kWindow = 256;
  for (;;) {
    const size_t left = static_cast<size_t>(end - p) + 1;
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
}

// One read into `into` (at most `room` bytes), watching the cancel
// descriptor when the read may block. Returns 0 or the error code.
int ReadSome(DepthMapReader& r, char* into, size_t room, size_t& got) {
  got = 0;
  for (;;) {
    if (r.may_block && r.cancel_fd >= 0) {
      pollfd watch[2] = {{r.fd, POLLIN, 0}, {r.cancel_fd, POLLIN, 0}};
      if (poll(watch, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      if (watch[1].revents != 0) return ECANCELED;
    }
    ssize_t n = read(r.fd, into, room);
    if (n >= 0) {
      got = static_cast<size_t>(n);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

// Fills the buffer when it is used up. Returns 0 or the error code; at the
// end of the file the buffer stays empty.
int Fill(DepthMapReader& r) {
  if (r.position < r.length) return 0;
  r.position = 0;
  r.length = 0;
  size_t got = 0;
  int status = ReadSome(r, r.buffer, sizeof(r.buffer) - 1, got);
  r.length = got;
  // A CR after what was read stops the line scan without a bounds test.
  r.buffer[r.length] = '\r';
  return status;
}

}  // namespace

int DepthMapOpen(DepthMapReader& r, const std::string& path) {
  r.position = 0;
  r.length = 0;
  r.at_marker = false;
  r.may_block = false;
  r.cancel_fd = -1;
  struct stat st;
  // A terminal is no map: in the program's raw mode it would wait for keys
  // with no prompt and no way out but Ctrl-C.
  if (path.empty()) {
    if (isatty(STDIN_FILENO)) return ENOTTY;
    r.fd = STDIN_FILENO;
    r.owns_fd = false;
    r.may_block = fstat(r.fd, &st) != 0 || !S_ISREG(st.st_mode);
    return 0;
  }
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0 && errno == ENOENT) {
    std::string other = FindIgnoringCase(path);
    if (!other.empty()) fd = open(other.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) errno = ENOENT;
  }
  if (fd < 0) return errno;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return EISDIR;
  }
  r.may_block = !S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode);
  if (isatty(fd)) {
    close(fd);
    return ENOTTY;
  }
  r.fd = fd;
  r.owns_fd = true;
  return 0;
}

int DepthMapAtEnd(DepthMapReader& r, bool& at_end) {
  at_end = true;
  if (r.at_marker) return 0;
  int status = Fill(r);
  if (status != 0) return status;
  if (r.length == 0) return 0;
  if (r.buffer[r.position] == kEndOfFile) {
    r.at_marker = true;
    return 0;
  }
  at_end = false;
  return 0;
}

int DepthMapReadLine(DepthMapReader& r, char* line, int& length) {
  length = 0;
  if (r.at_marker) return 0;
  for (;;) {
    int status = Fill(r);
    if (status != 0) return status;
    if (r.length == 0) return 0;
    // The ordinary characters up to the line end, or to the end of what is
    // buffered, are taken in one copy.
    const char* start = r.buffer + r.position;
    const char* end = r.buffer + r.length;
    const char* p = FindLineEnd(start, end);
    int run = static_cast<int>(p - start);
    int keep = run < kMaxLineLength - length ? run : kMaxLineLength - length;
    std::memcpy(line + length, start, static_cast<size_t>(keep));
    length += keep;
    r.position += static_cast<size_t>(run);
    if (p == end) continue;
    char c = *p;
    if (c == kEndOfFile) {
      r.at_marker = true;
      return 0;
    }
    ++r.position;
    if (c == '\n') return 0;
    // One LF right after a CR belongs to the same line end.
    status = Fill(r);
    if (status != 0) return status;
    if (r.position < r.length && r.buffer[r.position] == '\n') ++r.position;
    return 0;
  }
}

int DepthMapReadAhead(DepthMapReader& r, size_t& waiting) {
  if (r.position > 0) {
    std::memmove(r.buffer, r.buffer + r.position, r.length - r.position);
    r.length -= r.position;
    r.position = 0;
  }
  waiting = r.length;
  const size_t room = sizeof(r.buffer) - 1 - r.length;
  if (room == 0 || r.at_marker) return 0;
  size_t got = 0;
  int status = ReadSome(r, r.buffer + r.length, room, got);
  r.length += got;
  r.buffer[r.length] = '\r';
  waiting = r.length;
  return status;
}

int DepthMapUseText(DepthMapReader& r, const std::string& text) {
  int fd = memfd_create("zemta-map", MFD_CLOEXEC);
  if (fd < 0) return errno;
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int error = n < 0 ? errno : EIO;
      close(fd);
      return error;
    }
    done += static_cast<size_t>(n);
  }
  if (lseek(fd, 0, SEEK_SET) != 0) {
    int error = errno;
    close(fd);
    return error;
  }
  DepthMapClose(r);
  r.fd = fd;
  r.owns_fd = true;
  r.may_block = false;
  r.at_marker = false;
  r.position = 0;
  r.length = 0;
  return 0;
}

int DepthMapClose(DepthMapReader& r) {
  if (!r.owns_fd) return 0;
  r.owns_fd = false;
  return close(r.fd) == 0 ? 0 : errno;
}

FileIdentity DepthMapIdentity(const DepthMapReader& r) { return IdentityOfDescriptor(r.fd); }
