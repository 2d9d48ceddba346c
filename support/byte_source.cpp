// Reading an input through one block buffer, with a look at its first bytes.
#include "support/byte_source.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/buffered_writer.h"

namespace {

// One read into `into` (at most `room` bytes), watching the cancel
// descriptor when the read may block. Returns 0 or the error number; at the
// end of the input the source is marked ended.
int ReadSome(ByteSource& s, char* into, size_t room, size_t& got) {
  got = 0;
  if (s.ended || room == 0) return 0;
  for (;;) {
    if (s.may_block && s.cancel_fd >= 0) {
      pollfd watch[2] = {{s.fd, POLLIN, 0}, {s.cancel_fd, POLLIN, 0}};
      if (poll(watch, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return s.read_error = errno;
      }
      if (watch[1].revents != 0) return s.read_error = ECANCELED;
    }
    ssize_t n = read(s.fd, into, room);
    if (n > 0) {
      got = static_cast<size_t>(n);
      return 0;
    }
    if (n == 0) {
      s.ended = true;
      return 0;
    }
    if (errno != EINTR) return s.read_error = errno;
  }
}

}  // namespace

int ByteSourceOpen(ByteSource& source, const std::string& path) {
  if (path.empty() || path == "-") {
    ByteSourceAttach(source, STDIN_FILENO, false);
    return 0;
  }
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return EISDIR;
  }
  ByteSourceAttach(source, fd, true);
  return 0;
}

void ByteSourceAttach(ByteSource& source, int fd, bool owns) {
  ByteSourceClose(source);
  source.fd = fd;
  source.owns_fd = owns;
  struct stat st;
  source.may_block = fstat(fd, &st) != 0 || (!S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode));
  source.ended = false;
  source.read_error = 0;
  source.position = 0;
  source.length = 0;
  if (!source.buffer) source.buffer = std::make_unique_for_overwrite<char[]>(kByteSourceBlock);
}

int ByteSourceUseText(ByteSource& source, const std::string& text) {
  int fd = memfd_create("zemta-map", MFD_CLOEXEC);
  if (fd < 0) return errno;
  if (int error = WriteAll(fd, text.data(), text.size()); error != 0) {
    close(fd);
    return error;
  }
  if (lseek(fd, 0, SEEK_SET) != 0) {
    int error = errno;
    close(fd);
    return error;
  }
  ByteSourceAttach(source, fd, true);
  return 0;
}

int ByteSourceClose(ByteSource& source) {
  const bool owned = source.owns_fd;
  source.owns_fd = false;
  if (!owned || source.fd < 0) return 0;
  const int fd = source.fd;
  source.fd = -1;
  return close(fd) == 0 ? 0 : errno;
}

int ByteSourceFill(ByteSource& s) {
  if (s.position < s.length) return 0;
  s.position = 0;
  s.length = 0;
  size_t got = 0;
  int status = ReadSome(s, s.buffer.get(), kByteSourceBlock, got);
  s.length = got;
  return status;
}

int ByteSourceReadAhead(ByteSource& s, size_t& waiting) {
  if (s.position > 0) {
    std::memmove(s.buffer.get(), s.buffer.get() + s.position, s.length - s.position);
    s.length -= s.position;
    s.position = 0;
  }
  size_t got = 0;
  int status = ReadSome(s, s.buffer.get() + s.length, kByteSourceBlock - s.length, got);
  s.length += got;
  waiting = s.length;
  return status;
}

size_t ByteSourcePeek(ByteSource& s) {
  size_t waiting = ByteSourceWaitingCount(s);
  while (waiting < kPeekLength) {
    const size_t before = waiting;
    if (ByteSourceReadAhead(s, waiting) != 0 || waiting == before) break;
  }
  return waiting;
}

size_t ByteSourceRead(ByteSource& s, void* into, size_t size) {
  auto* out = static_cast<char*>(into);
  size_t done = 0;
  while (done < size) {
    size_t waiting = ByteSourceWaitingCount(s);
    if (waiting == 0) {
      // A large request skips the buffer: what is asked for is read into
      // its place.
      if (size - done >= kByteSourceBlock) {
        size_t got = 0;
        if (ReadSome(s, out + done, size - done, got) != 0 || got == 0) break;
        done += got;
        continue;
      }
      if (ByteSourceFill(s) != 0) break;
      waiting = ByteSourceWaitingCount(s);
      if (waiting == 0) break;
    }
    const size_t n = waiting < size - done ? waiting : size - done;
    std::memcpy(out + done, ByteSourceWaiting(s), n);
    ByteSourceSkip(s, n);
    done += n;
  }
  return done;
}
