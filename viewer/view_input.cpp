// The picture zemta-view reads: a regular file read where it stands, any
// other input kept whole first, and the SAUCE record found at the end of
// either.
#include "viewer/view_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sauce/sauce.h"
#include "support/buffered_writer.h"

namespace {

// What a record tells the viewer, from the last `tail_size` bytes of an
// input of `size` bytes.
void TakeRecord(const uint8_t* tail, size_t tail_size, uint64_t size, ViewInput& input) {
  SauceRecord record;
  uint64_t end = 0;
  if (!SauceRead(tail, tail_size, size, &record, &end)) return;
  input.columns = SauceColumns(record);
  input.title = record.title;
  input.left = end;
}

// Reads the last bytes of a file of `size` bytes at `fd` and what its
// record says. A file that cannot be read there is taken as one without a
// record; its read fails again, and is told, when the picture is read.
void ReadRecordAtEnd(int fd, uint64_t size, ViewInput& input) {
  const size_t tail_size = static_cast<size_t>(std::min<uint64_t>(size, kSauceLongestTail));
  std::vector<uint8_t> tail(tail_size);
  size_t done = 0;
  while (done < tail_size) {
    ssize_t n = ::pread(fd, tail.data() + done, tail_size - done, static_cast<off_t>(size - tail_size + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
  TakeRecord(tail.data(), tail_size, size, input);
}

// An unnamed file for the kept picture in $TMPDIR (or the system's folder
// for temporary files), gone once closed however the program ends; -1 with
// the reason.
int OpenTemporary(std::string* error) {
  const char* variable = std::getenv("TMPDIR");
  const std::string folder = variable != nullptr && *variable != 0 ? variable : P_tmpdir;
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EISDIR || errno == EOPNOTSUPP || errno == EINVAL)) {
    // A file system without nameless files: a named one, unlinked at once.
    std::string name = folder + "/zemta-view-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.c_str());
  }
  if (fd < 0) *error = "cannot keep the picture in a temporary file in " + folder + ": " + std::strerror(errno);
  return fd;
}

// Reads a piped input to its end into `input`: in memory while it fits the
// bound, then in a temporary file, which becomes the input's fd.
bool KeepWhole(int fd, const ViewKeptBounds& bounds, ViewInput& input, std::string* error) {
  std::vector<uint8_t> chunk(1 << 20);
  int kept_file = -1;
  uint64_t total = 0;
  auto fail = [&](const std::string& reason) {
    *error = reason;
    if (kept_file >= 0) ::close(kept_file);
    return false;
  };
  for (;;) {
    ssize_t n = ::read(fd, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(std::strerror(errno));
    if (n == 0) break;
    total += static_cast<uint64_t>(n);
    if (total > bounds.most) {
      return fail("more than " + std::to_string(bounds.most >> 20) + " MiB that is not a regular file: give it as one");
    }
    if (kept_file < 0 && input.kept.size() + static_cast<size_t>(n) <= bounds.memory) {
      input.kept.insert(input.kept.end(), chunk.data(), chunk.data() + n);
      continue;
    }
    if (kept_file < 0) {
      kept_file = OpenTemporary(error);
      if (kept_file < 0) return fail(*error);
      const char* kept = reinterpret_cast<const char*>(input.kept.data());
      if (int status = WriteAll(kept_file, kept, input.kept.size()); status != 0)
        return fail(std::string("cannot keep the picture in a temporary file: ") + std::strerror(status));
      std::vector<uint8_t>().swap(input.kept);
    }
    const char* bytes = reinterpret_cast<const char*>(chunk.data());
    if (int status = WriteAll(kept_file, bytes, static_cast<size_t>(n)); status != 0)
      return fail(std::string("cannot keep the picture in a temporary file: ") + std::strerror(status));
  }
  input.left = total;
  if (kept_file < 0) {
    const size_t tail_size = std::min(input.kept.size(), kSauceLongestTail);
    TakeRecord(input.kept.data() + input.kept.size() - tail_size, tail_size, total, input);
    return true;
  }
  ReadRecordAtEnd(kept_file, total, input);
  if (::lseek(kept_file, 0, SEEK_SET) != 0) return fail(std::strerror(errno));
  input.fd = kept_file;
  input.owned = true;
  return true;
}

}  // namespace

bool ViewInputOpen(int fd, bool regular, uint64_t size, const ViewKeptBounds& bounds, ViewInput& input,
                   std::string* error) {
  input = ViewInput{};
  if (!regular) return KeepWhole(fd, bounds, input, error);
  input.fd = fd;
  ReadRecordAtEnd(fd, size, input);
  return true;
}

ssize_t ViewInputRead(ViewInput& input, uint8_t* buffer, size_t size) {
  const size_t want = static_cast<size_t>(std::min<uint64_t>(size, input.left));
  if (want == 0) return 0;
  if (input.fd < 0) {
    const size_t n = std::min(want, input.kept.size() - input.kept_read);
    if (n == 0) return 0;
    std::memcpy(buffer, input.kept.data() + input.kept_read, n);
    input.kept_read += n;
    input.left -= n;
    return static_cast<ssize_t>(n);
  }
  for (;;) {
    ssize_t n = ::read(input.fd, buffer, want);
    if (n < 0 && errno == EINTR) continue;
    if (n > 0) input.left -= static_cast<uint64_t>(n);
    return n;
  }
}

void ViewInputClose(ViewInput& input) {
  if (input.owned && input.fd >= 0) ::close(input.fd);
  input.fd = -1;
  input.owned = false;
}
