// Writing the finished map in one replacement of the target.
#include "depthmap/map_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/buffered_writer.h"
#include "support/replacing_file.h"

bool WriteFileReplacing(const std::string& path, const std::string& contents, std::string& error) {
  ReplacingFile file;
  if (int status = ReplacingFileOpen(path, file); status != 0) {
    error = ReplacingFileReason(status, file);
    return false;
  }
  if (int status = WriteAll(file.fd, contents.data(), contents.size()); status != 0) {
    error = std::strerror(status);
    ReplacingFileAbandon(file);
    return false;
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
