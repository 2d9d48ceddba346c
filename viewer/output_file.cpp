// Buffered output streams and output files replaced in one rename.
#include "viewer/output_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

std::string Reason(int error) { return std::strerror(error); }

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
  file.name = target;
  if (target.empty()) {
    *error = "'': " + Reason(ENOENT);
    return false;
  }
  if (target == "-") {
    // The standard output is written as it is, never replaced nor closed.
    file.name = "standard output";
    file.file = ReplacingFile{};
    StreamOpen(file.stream, STDOUT_FILENO);
    return true;
  }
  if (int status = ReplacingFileOpen(target, file.file); status != 0) {
    *error = target + ": " + ReplacingFileReason(status, file.file);
    return false;
  }
  StreamOpen(file.stream, file.file.fd);
  return true;
}

bool OutputCommit(OutputFile& file, std::string* error) {
  int reason = StreamFlush(file.stream) ? 0 : file.stream.error;
  if (reason == 0) {
    reason = ReplacingFileCommit(file.file);
  } else {
    ReplacingFileAbandon(file.file);
  }
  file.stream.fd = -1;
  if (reason != 0) *error = file.name + ": " + Reason(reason);
  return reason == 0;
}

void OutputAbandon(OutputFile& file) {
  ReplacingFileAbandon(file.file);
  file.stream.fd = -1;
}
