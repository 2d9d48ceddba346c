// Appending the SAUCE record to a finished picture.
#include "app/picture_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "viewer/sauce.h"

namespace {

std::string Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof(text), "%Y%m%d", &local);
  return text;
}

}  // namespace

int AppendPictureRecord(const std::string& output_path, const PictureRecord& record, int lines) {
  int fd = output_path.empty() ? STDOUT_FILENO
                               : open(output_path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno;
  // A pipe has no size: the record then gives 0.
  struct stat info;
  uint32_t size = 0;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) size = static_cast<uint32_t>(info.st_size);
  SauceFields fields;
  fields.title = record.title;
  fields.author = record.author;
  fields.group = record.group;
  fields.date = Today();
  fields.file_size = size;
  fields.columns = 80;
  fields.lines = static_cast<uint16_t>(lines < 0 ? 0 : lines > 65535 ? 65535 : lines);
  const std::string bytes = SauceAppendix(fields);
  int error = 0;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (fd != STDOUT_FILENO && close(fd) != 0 && error == 0) error = errno;
  return error;
}
