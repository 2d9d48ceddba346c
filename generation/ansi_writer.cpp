// Buffered output of the ANSI file.
#include "generation/ansi_writer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool SameFile(const struct stat& st, bool have_input, unsigned long device, unsigned long inode) {
  return have_input && S_ISREG(st.st_mode) && static_cast<unsigned long>(st.st_dev) == device &&
         static_cast<unsigned long>(st.st_ino) == inode;
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The file a name stands for once its symbolic links are followed (a link
// may point at a file not yet made). Gives the name itself when it is no
// link, and an empty text for a loop of links.
std::string FollowLinks(std::string path) {
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char target[4096];
    ssize_t n = readlink(path.c_str(), target, sizeof(target) - 1);
    if (n < 0) return path;
    target[n] = '\0';
    if (target[0] == '/') {
      path = target;
    } else {
      size_t slash = path.rfind('/');
      path = slash == std::string::npos ? std::string(target) : path.substr(0, slash + 1) + target;
    }
  }
  return {};
}

// The permission bits a new file gets: 0666 less the process's umask, read
// without changing it (the umask call would, for a moment, for every thread).
mode_t NewFileMode() {
  mode_t mask = 022;
  if (FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[128];
    while (std::fgets(line, sizeof(line), status) != nullptr) {
      unsigned value = 0;
      if (std::sscanf(line, "Umask: %o", &value) == 1) {
        mask = static_cast<mode_t>(value);
        break;
      }
    }
    std::fclose(status);
  }
  return 0666 & ~mask;
}

// Makes the temporary file for `target` in its directory. Returns the
// descriptor, or -1 with errno set.
int CreateTemporary(const std::string& target, mode_t mode, std::string& temporary) {
  size_t slash = target.rfind('/');
  std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string pattern = directory + "." + name + ".XXXXXX";
  int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  if (fchmod(fd, mode) != 0) {
    int error = errno;
    close(fd);
    unlink(pattern.c_str());
    errno = error;
    return -1;
  }
  temporary = pattern;
  return fd;
}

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

int AnsiCreate(AnsiWriter& w, const std::string& path, bool have_input, unsigned long device,
               unsigned long inode) {
  w.length = 0;
  w.cancel_fd = -1;
  w.may_block = false;
  w.target.clear();
  w.temporary.clear();
  struct stat st;
  // A terminal is no picture file: the picture would be written over the
  // screen the program draws on.
  if (path.empty()) {
    if (isatty(STDOUT_FILENO)) return ENOTTY;
    if (fstat(STDOUT_FILENO, &st) == 0 && SameFile(st, have_input, device, inode)) return EEXIST;
    w.fd = STDOUT_FILENO;
    w.owns_fd = false;
    w.may_block = fstat(STDOUT_FILENO, &st) != 0 || !S_ISREG(st.st_mode);
    return 0;
  }
  // Writing over the depth map before it is read would destroy it.
  const bool exists = stat(path.c_str(), &st) == 0;
  if (exists && SameFile(st, have_input, device, inode)) return EEXIST;
  const bool direct = StartsWith(path, "/dev/") || StartsWith(path, "/proc/") || (exists && !S_ISREG(st.st_mode));
  if (!direct) {
    std::string target = FollowLinks(path);
    if (target.empty()) return ELOOP;
    const mode_t mode = exists ? (st.st_mode & 07777) : NewFileMode();
    int fd = CreateTemporary(target, mode, w.temporary);
    if (fd >= 0) {
      w.fd = fd;
      w.owns_fd = true;
      w.target = target;
      return 0;
    }
    // A directory the program may not add to can still hold a file it may
    // write: that file is then written in place, as it always was.
    if (errno != EACCES && errno != EPERM && errno != EROFS) return errno;
  }
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return errno;
  if (isatty(fd)) {
    close(fd);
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
    if (close(w.fd) != 0 && status == 0) status = errno;
  }
  if (!w.temporary.empty()) {
    if (status == 0 && rename(w.temporary.c_str(), w.target.c_str()) != 0) status = errno;
    if (status != 0) unlink(w.temporary.c_str());
    w.temporary.clear();
  }
  return status;
}

void AnsiAbandon(AnsiWriter& w) {
  w.length = 0;
  if (w.owns_fd) {
    w.owns_fd = false;
    close(w.fd);
  }
  if (!w.temporary.empty()) {
    unlink(w.temporary.c_str());
    w.temporary.clear();
  }
}
