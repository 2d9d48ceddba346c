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

// Sends the first kAnsiBlock bytes of the buffer and makes the other buffer
// the one being filled, with nothing in it. Returns the outcome of the block
// sent before (through the background writer) or of this one (without).
int SendBlock(AnsiWriter& w) {
  if (!w.background && !w.background_tried) {
    w.background_tried = true;
    w.background = StartBackgroundWriter(w.fd);
  }
  char* full = w.buffer;
  w.buffer = full == w.blocks[0] ? w.blocks[1] : w.blocks[0];
  w.length = 0;
  if (w.background) return BackgroundSend(*w.background, full, kAnsiBlock);
  return WriteAll(w.fd, full, kAnsiBlock);
}

}  // namespace

int AnsiCreate(AnsiWriter& w, const std::string& path, bool have_input, unsigned long device,
               unsigned long inode) {
  w.length = 0;
  w.buffer = w.blocks[0];
  w.background.reset();
  w.background_tried = false;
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
  int status = w.background ? BackgroundWait(*w.background) : 0;
  int last = WriteAll(w.fd, w.buffer, w.length);
  w.length = 0;
  return status != 0 ? status : last;
}

int AnsiWriteBlocks(AnsiWriter& w, const char* bytes, size_t count) {
  int status = 0;
  while (count > 0) {
    if (w.length == kAnsiBlock) {
      int s = SendBlock(w);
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
  const char* past = w.buffer + kAnsiBlock;
  int status = SendBlock(w);
  std::memcpy(w.buffer, past, rest);
  w.length = rest;
  return status;
}

int AnsiClose(AnsiWriter& w) {
  int status = AnsiFlush(w);
  w.background.reset();
  if (w.owns_fd) {
    w.owns_fd = false;
    if (close(w.fd) != 0 && status == 0) status = errno;
  }
  return status;
}
