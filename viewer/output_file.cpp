// Output files replaced in one rename.
#include "viewer/output_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Opens an output, and at the end puts it in its target's place or drops it. OutputOpen sets the
// stream on the descriptor; once all is written, the caller ends with OutputCommit, or with
// OutputAbandon after an error elsewhere.
std::string Reason(int error) { return std::strerror(error); }

}  // namespace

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
    BufferedOpen(file.stream, STDOUT_FILENO, kOutputBuffer);
    return true;
  }
  if (int status = ReplacingFileOpen(target, file.file); status != 0) {
    *error = target + ": " + ReplacingFileReason(status, file.file);
    return false;
  }
  BufferedOpen(file.stream, file.file.fd, kOutputBuffer);
  return true;
}

bool OutputCommit(OutputFile& file, std::string* error) {
  // The last bytes must be out before the replacement, and a failed flush gives up the new file.
  int reason = BufferedFlush(file.stream);
  if (reason == 0) {
    reason = ReplacingFileCommit(file.file);
  } else {
    ReplacingFileAbandon(file.file);
  }
  // The system may give a closed descriptor's number to another file, so the stream lets go of it.
  file.stream.fd = -1;
  if (reason != 0) *error = file.name + ": " + Reason(reason);
  return reason == 0;
}

void OutputAbandon(OutputFile& file) {
  ReplacingFileAbandon(file.file);
  file.stream.fd = -1;
}
