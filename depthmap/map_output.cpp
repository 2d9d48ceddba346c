// Writing the finished map in one replacement of the target.
#include "depthmap/map_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/replacing_file.h"

bool WriteFileReplacing(const std::string& path, const std::string& contents, std::string& error) {
  ReplacingFile file;
  if (int status = ReplacingFileOpen(path, file); status != 0) {
    error = ReplacingFileReason(status, file);
    return false;
  }
  size_t done = 0;
  while (done < contents.size()) {
    ssize_t n = write(file.fd, contents.data() + done, contents.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = std::strerror(n < 0 ? errno : EIO);
      ReplacingFileAbandon(file);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  // A map on a disk that cannot take it must fail here, not later.
  if (fsync(file.fd) != 0 && errno != EINVAL) {
    error = std::strerror(errno);
    ReplacingFileAbandon(file);
    return false;
  }
  if (int status = ReplacingFileCommit(file); status != 0) {
    error = std::strerror(status);
    return false;
  }
  return true;
}
