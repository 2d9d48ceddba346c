// Buffered output of the ANSI file.
#include "generation/ansi_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "support/directory.h"

int AnsiCreate(AnsiWriter& w, const std::string& path, const FileIdentity& input) {
  w.owns_fd = false;
  w.file = ReplacingFile{};
  // A terminal is no picture file: the picture would be written over the
  // screen the program draws on.
  if (NamesStandardStream(path)) {
    if (isatty(STDOUT_FILENO)) return ENOTTY;
    if (SameFile(IdentityOfDescriptor(STDOUT_FILENO), input)) return EEXIST;
    BufferedOpen(w.stream, STDOUT_FILENO, kAnsiBlock, kAnsiLineRoom);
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
  w.owns_fd = true;
  BufferedOpen(w.stream, fd, kAnsiBlock, kAnsiLineRoom);
  return 0;
}

int AnsiFinish(AnsiWriter& w) {
  int status = BufferedFlush(w.stream);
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
  w.stream.length = 0;
  if (w.owns_fd) {
    w.owns_fd = false;
    ReplacingFileAbandon(w.file);
  }
}
