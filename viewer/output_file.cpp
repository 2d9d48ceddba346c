// Buffered output streams and output files replaced in one rename.
#include "viewer/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

std::string Reason(int error) { return std::strerror(error); }

// The directory part of a path ("." for a bare name) and the name part.
void SplitPath(const std::string& path, std::string* directory, std::string* name) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    *directory = ".";
    *name = path;
  } else {
    *directory = slash == 0 ? "/" : path.substr(0, slash);
    *name = path.substr(slash + 1);
  }
}

}  // namespace

void StreamOpen(OutputStream& s, int fd, size_t capacity) {
  s.fd = fd;
  s.buffer.assign(capacity, 0);
  s.used = 0;
  s.error = 0;
}

bool StreamFlush(OutputStream& s) {
  size_t done = 0;
  while (done < s.used && s.error == 0) {
    ssize_t n = ::write(s.fd, s.buffer.data() + done, s.used - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      s.error = errno;
    } else {
      done += static_cast<size_t>(n);
    }
  }
  s.used = 0;
  return s.error == 0;
}

char* StreamReserve(OutputStream& s, size_t size) {
  if (s.buffer.size() - s.used < size) StreamFlush(s);
  return s.buffer.data() + s.used;
}

void StreamWrite(OutputStream& s, const char* data, size_t size) {
  while (size > 0) {
    if (s.used == s.buffer.size()) StreamFlush(s);
    size_t n = std::min(size, s.buffer.size() - s.used);
    std::memcpy(s.buffer.data() + s.used, data, n);
    s.used += n;
    data += n;
    size -= n;
  }
}

bool OutputOpen(const std::string& target, OutputFile& file, std::string* error) {
  file.target = target;
  file.temporary.clear();
  struct stat info;
  if (target.empty()) {
    *error = "'': " + Reason(ENOENT);
    return false;
  }
  if (::stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
      *error = target + ": " + Reason(errno);
      return false;
    }
    StreamOpen(file.stream, fd);
    return true;
  }
  std::string directory, name;
  SplitPath(target, &directory, &name);
  std::string pattern = directory + "/." + name + ".XXXXXX";
  std::vector<char> path(pattern.begin(), pattern.end());
  path.push_back('\0');
  int fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) {
    *error = target + ": " + Reason(errno);
    return false;
  }
  ::fchmod(fd, 0644 & ~[] { mode_t m = ::umask(0); ::umask(m); return m; }());
  file.temporary = path.data();
  StreamOpen(file.stream, fd);
  return true;
}

bool OutputCommit(OutputFile& file, std::string* error) {
  bool ok = StreamFlush(file.stream);
  int reason = file.stream.error;
  if (::close(file.stream.fd) != 0 && ok) {
    ok = false;
    reason = errno;
  }
  file.stream.fd = -1;
  if (ok && !file.temporary.empty() && ::rename(file.temporary.c_str(), file.target.c_str()) != 0) {
    ok = false;
    reason = errno;
  }
  if (!ok) {
    if (!file.temporary.empty()) ::unlink(file.temporary.c_str());
    *error = file.target + ": " + Reason(reason);
  }
  return ok;
}

void OutputAbandon(OutputFile& file) {
  if (file.stream.fd >= 0) ::close(file.stream.fd);
  file.stream.fd = -1;
  if (!file.temporary.empty()) ::unlink(file.temporary.c_str());
}
