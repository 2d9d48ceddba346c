// Buffered output and the one loop that writes it out.
#include "support/buffered_writer.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Waits until `fd` takes bytes or `cancel_fd` is readable. Returns 0,
// ECANCELED or the error of the wait.
int WaitWritable(int fd, int cancel_fd) {
  for (;;) {
    pollfd watch[2] = {{fd, POLLOUT, 0}, {cancel_fd, POLLIN, 0}};
    if (poll(watch, 2, -1) >= 0) return watch[1].revents != 0 ? ECANCELED : 0;
    if (errno != EINTR) return errno;
  }
}

}  // namespace

int WriteAll(int fd, const char* data, size_t size, int cancel_fd) {
  size_t done = 0;
  while (done < size) {
    size_t count = size - done;
    if (cancel_fd >= 0) {
      // A pipe nobody reads must not keep a stopped program from ending:
      // wait for room, or the stop, then send no more than a pipe holds.
      if (int status = WaitWritable(fd, cancel_fd); status != 0) return status;
      count = count < kWatchedWriteMost ? count : kWatchedWriteMost;
    }
    const ssize_t n = write(fd, data + done, count);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return n < 0 ? errno : EIO;
    }
  }
  return 0;
}

void BufferedOpen(BufferedWriter& w, int fd, size_t capacity, size_t room) {
  if (!w.storage || w.capacity != capacity || w.room != room) {
    w.storage = std::make_unique_for_overwrite<char[]>(capacity + room);
  }
  w.buffer = w.storage.get();
  w.capacity = capacity;
  w.room = room;
  w.fd = fd;
  w.cancel_fd = -1;
  struct stat st;
  w.may_block = fstat(fd, &st) != 0 || !S_ISREG(st.st_mode);
  w.length = 0;
  w.sent = 0;
  w.error = 0;
}

int BufferedFlush(BufferedWriter& w) {
  if (w.error == 0 && w.length > 0) {
    w.error = WriteAll(w.fd, w.buffer, w.length, w.may_block ? w.cancel_fd : -1);
    if (w.error == 0) w.sent += w.length;
  }
  w.length = 0;
  return w.error;
}

int BufferedWriteBlocks(BufferedWriter& w, const char* data, size_t size) {
  while (size > 0) {
    if (w.length == w.capacity) BufferedFlush(w);
    const size_t free = w.capacity - w.length;
    const size_t n = size < free ? size : free;
    std::memcpy(w.buffer + w.length, data, n);
    w.length += n;
    data += n;
    size -= n;
  }
  return w.error;
}

char* BufferedReserve(BufferedWriter& w, size_t size) {
  if (size > w.capacity + w.room - w.length) BufferedFlush(w);
  return BufferedEnd(w);
}

int BufferedCommitBlocks(BufferedWriter& w, size_t count) {
  w.length += count;
  if (w.length <= w.capacity) return w.error;
  const size_t rest = w.length - w.capacity;
  w.length = w.capacity;
  BufferedFlush(w);
  std::memmove(w.buffer, w.buffer + w.capacity, rest);
  w.length = rest;
  return w.error;
}
