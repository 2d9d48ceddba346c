// Buffered output of the ANSI file.
#include "generation/ansi_writer.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/directory.h"

namespace {

// Waits until the output takes bytes or the picture is stopped. Returns 0,
// ECANCELED or the error of the wait.
int WaitWritable(const AnsiWriter& w) {
  for (;;) {
    pollfd watch[2] = {{w.fd, POLLOUT, 0}, {w.cancel_fd, POLLIN, 0}};
    if (poll(watch, 2, -1) >= 0) return watch[1].revents != 0 ? ECANCELED : 0;
    if (errno != EINTR) return errno;
  }
}

}  // namespace

int AnsiCreate(AnsiWriter& w, const std::string& path, const FileIdentity& input) {
  w.length = 0;
  w.sent = 0;
  w.cancel_fd = -1;
  w.may_block = false;
  w.file = ReplacingFile{};
  struct stat st;
  // A terminal is no picture file: the picture would be written over the
  // screen the program draws on.
  if (NamesStandardStream(path)) {
    if (isatty(STDOUT_FILENO)) return ENOTTY;
    if (SameFile(IdentityOfDescriptor(STDOUT_FILENO), input)) return EEXIST;
    w.fd = STDOUT_FILENO;
    w.owns_fd = false;
    w.may_block = fstat(STDOUT_FILENO, &st) != 0 || !S_ISREG(st.st_mode);
    return 0;
  }
  // Writing over the depth map before it is read would destroy it.
  if (SameFile(IdentityOfName(path), input)) return EEXIST;
  if (int status = ReplacingFileOpen(path, w.file); status != 0) return status;
  const int fd = w.file.fd;
  if (isatty(fd)) {
    ReplacingFileAbandon(w.file);
    return ENOTTY;
  }
  w.fd = fd;
  w.owns_fd = true;
  w.may_block = fstat(fd, &st) != 0 || !S_ISREG(st.st_mode);
  return 0;
}

int AnsiFlush(AnsiWriter& w) {
  size_t done = 0;
  int status = 0;
  while (done < w.length) {
    size_t count = w.length - done;
    if (w.may_block && w.cancel_fd >= 0) {
      // A pipe nobody reads must not keep a stopped picture from ending:
      // wait for room, or the stop, then send no more than a pipe holds.
      status = WaitWritable(w);
      if (status != 0) break;
      count = count < (1 << 16) ? count : (1 << 16);
    }
    ssize_t n = write(w.fd, w.buffer + done, count);
    if (n > 0) {
      done += static_cast<size_t>(n);
      w.sent += static_cast<uint64_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      status = n < 0 ? errno : EIO;
      break;
    }
  }
  w.length = 0;
  return status;
}

int AnsiWriteBlocks(AnsiWriter& w, const char* bytes, size_t count) {
  int status = 0;
  while (count > 0) {
    if (w.length == kAnsiBlock) {
      int s = AnsiFlush(w);
      if (s != 0) status = s;
    }
    size_t room = kAnsiBlock - w.length;
    size_t n = count < room ? count : room;
    std::memcpy(w.buffer + w.length, bytes, n);
    w.length += n;
    bytes += n;
    count -= n;
  }
  return status;
}

int AnsiCommitBlocks(AnsiWriter& w, size_t count) {
  w.length += count;
  if (w.length <= kAnsiBlock) return 0;
  const size_t rest = w.length - kAnsiBlock;
  w.length = kAnsiBlock;
  int status = AnsiFlush(w);
  std::memmove(w.buffer, w.buffer + kAnsiBlock, rest);
  w.length = rest;
  return status;
}

int AnsiFinish(AnsiWriter& w) {
  int status = AnsiFlush(w);
  if (w.owns_fd) {
    w.owns_fd = false;
    if (status == 0) {
      status = ReplacingFileCommit(w.file);
    } else {
      ReplacingFileAbandon(w.file);
    }
  }
  return status;
}

void AnsiAbandon(AnsiWriter& w) {
  w.length = 0;
  if (w.owns_fd) {
    w.owns_fd = false;
    ReplacingFileAbandon(w.file);
  }
}
