// Buffered output of the ANSI file.
#include "generation/ansi_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

bool SameFile(const struct stat& st, bool have_input, unsigned long device, unsigned long inode) {
  return have_input && S_ISREG(st.st_mode) && static_cast<unsigned long>(st.st_dev) == device &&
         static_cast<unsigned long>(st.st_ino) == inode;
}

}  // namespace

int AnsiCreate(AnsiWriter& w, const std::string& path, bool have_input, unsigned long device,
               unsigned long inode) {
  w.length = 0;
  struct stat st;
  if (path.empty()) {
    if (fstat(STDOUT_FILENO, &st) == 0 && SameFile(st, have_input, device, inode)) return EEXIST;
    w.fd = STDOUT_FILENO;
    w.owns_fd = false;
    return 0;
  }
  // Truncating the depth map before it is read would destroy it.
  if (stat(path.c_str(), &st) == 0 && SameFile(st, have_input, device, inode)) return EEXIST;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  w.fd = fd;
  w.owns_fd = true;
  return 0;
}

int AnsiFlush(AnsiWriter& w) {
  size_t done = 0;
  int status = 0;
  while (done < w.length) {
    ssize_t n = write(w.fd, w.buffer + done, w.length - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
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

int AnsiClose(AnsiWriter& w) {
  int status = AnsiFlush(w);
  if (w.owns_fd) {
    w.owns_fd = false;
    if (close(w.fd) != 0 && status == 0) status = errno;
  }
  return status;
}
