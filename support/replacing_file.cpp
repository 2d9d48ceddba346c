// Replacing a file through a temporary one and a rename.
#include "support/replacing_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "support/directory.h"

namespace {

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The folder of `path` as a message names it: "." for a name without one.
std::string FolderName(const std::string& path) {
  std::string folder = SplitPath(path).directory;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder.empty() ? "." : folder;
}

// Whether the name lies in /proc, also through a directory that is a link
// there (/dev/fd): a descriptor the program holds (its link names a file
// that may be gone or one of another mount) or a file of the kernel's. Such
// a name is written to, never replaced.
bool UnderProc(const std::string& path) {
  if (StartsWith(path, "/proc/")) return true;
  const std::string directory = SplitPath(path).directory;
  char resolved[PATH_MAX];
  if (realpath(directory.empty() ? "." : directory.c_str(), resolved) == nullptr) return false;
  return std::strcmp(resolved, "/proc") == 0 || StartsWith(resolved, "/proc/");
}

// The file a name stands for once its symbolic links are followed (a link
// may point at a file not yet made), stopping at a name in /proc. Gives the
// name itself when it is no link, and an empty text for a loop of links.
std::string FollowLinks(std::string path) {
  for (int depth = 0; depth < 40; ++depth) {
    if (UnderProc(path)) return path;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char target[4096];
    ssize_t n = readlink(path.c_str(), target, sizeof(target) - 1);
    if (n < 0) return path;
    target[n] = '\0';
    if (target[0] == '/') {
      path = target;
    } else {
      path = SplitPath(path).directory + target;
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

// The name of the temporary file for `target`: ".NAME.XXXXXX" in its
// directory, NAME cut short where the whole would pass the longest name a
// directory holds.
std::string TemporaryPattern(const std::string& target) {
  const PathParts parts = SplitPath(target);
  std::string name = parts.name;
  constexpr size_t kAround = sizeof(".") - 1 + sizeof(".XXXXXX") - 1;
  if (name.size() + kAround > NAME_MAX) name.resize(NAME_MAX - kAround);
  return parts.directory + "." + name + ".XXXXXX";
}

// A file without a name in the directory of `target`, so that nothing of
// the picture is left should the program end before the picture is
// complete, however it ends. Naming it later goes through /proc. Returns -1
// where the system or the file system cannot make one.
int CreateUnnamed(const std::string& target) {
  if (access("/proc/self/fd", X_OK) != 0) return -1;
  const std::string directory = SplitPath(target).directory;
  return open(directory.empty() ? "." : directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
}

// Gives the unnamed file `fd` the temporary name for `target`, its
// XXXXXX drawn at random until a name is free. Returns 0 or the error.
int NameUnnamed(int fd, const std::string& target, std::string& temporary) {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  std::string name = TemporaryPattern(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char draws[6];
    if (getrandom(draws, sizeof draws, 0) != static_cast<ssize_t>(sizeof draws)) return errno != 0 ? errno : EIO;
    for (size_t i = 0; i < sizeof draws; ++i) name[name.size() - 6 + i] = kLetters[draws[i] % (sizeof kLetters - 1)];
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      temporary = name;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// Makes the temporary file for `target`: unnamed where it can be, else
// named ".NAME.XXXXXX" at once. Returns the descriptor, or -1 with errno set.
int CreateTemporary(const std::string& target, bool& unnamed, std::string& temporary) {
  int fd = CreateUnnamed(target);
  unnamed = fd >= 0;
  if (unnamed) return fd;
  std::string pattern = TemporaryPattern(target);
  fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  temporary = pattern;
  return fd;
}

// Gives the temporary file the owner, group and mode the file it replaces
// has (`old`, or a new file's mode). Returns 0 or the error; `owner` tells
// that the owner or the group could not be kept.
int TakeOver(int fd, const struct stat* old, mode_t new_mode, bool& owner) {
  owner = false;
  if (old != nullptr) {
    struct stat st;
    if (fstat(fd, &st) != 0) return errno;
    if ((st.st_uid != old->st_uid || st.st_gid != old->st_gid) && fchown(fd, old->st_uid, old->st_gid) != 0) {
      owner = true;
      return errno;
    }
  }
  // After the owner: a change of owner clears the set-user and group bits.
  return fchmod(fd, old != nullptr ? old->st_mode & 07777 : new_mode) == 0 ? 0 : errno;
}

// Refuses a file that could be written but not replaced: writing it in
// place would leave part of the new content in it should the run fail.
int Refuse(ReplacingFile& file, int error, const std::string& why) {
  file.refusal = "cannot be replaced safely: " + why;
  return error;
}

}  // namespace

int ReplacingFileOpen(const std::string& path, ReplacingFile& file) {
  file = ReplacingFile{};
  struct stat st;
  const bool exists = stat(path.c_str(), &st) == 0;
  // A device, a pipe, a FIFO or a socket is no file to replace.
  bool direct = exists && !S_ISREG(st.st_mode);
  std::string target;
  if (!direct) {
    target = FollowLinks(path);
    if (target.empty()) return ELOOP;
    direct = UnderProc(target);
  }
  if (direct) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return errno;
    file.fd = fd;
    file.in_place = true;
    return 0;
  }
  // A file the program may not write is not replaced either, though its
  // directory would allow it.
  if (exists && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return errno;
  int fd = CreateTemporary(target, file.unnamed, file.temporary);
  if (fd < 0) {
    const int error = errno;
    if (exists && (error == EACCES || error == EPERM)) {
      return Refuse(file, error, "its folder " + FolderName(target) + " is not writable");
    }
    return error;
  }
  bool owner = false;
  if (int error = TakeOver(fd, exists ? &st : nullptr, exists ? 0 : NewFileMode(), owner); error != 0) {
    close(fd);
    if (!file.temporary.empty()) unlink(file.temporary.c_str());
    file.unnamed = false;
    file.temporary.clear();
    if (owner) return Refuse(file, error, "its owner and group cannot be kept");
    return error;
  }
  file.fd = fd;
  file.target = target;
  return 0;
}

std::string ReplacingFileReason(int status, const ReplacingFile& file) {
  return file.refusal.empty() ? std::string(std::strerror(status)) : file.refusal;
}

int ReplacingFileCommit(ReplacingFile& file) {
  int status = 0;
  // The complete file gets its temporary name first: a file cannot be
  // renamed over another without one.
  if (file.unnamed) status = NameUnnamed(file.fd, file.target, file.temporary);
  file.unnamed = false;
  if (file.fd >= 0 && close(file.fd) != 0 && status == 0) status = errno;
  file.fd = -1;
  if (!file.in_place && !file.target.empty()) {
    if (status == 0 && rename(file.temporary.c_str(), file.target.c_str()) != 0) status = errno;
    if (status != 0 && !file.temporary.empty()) unlink(file.temporary.c_str());
  }
  file.temporary.clear();
  file.target.clear();
  return status;
}

void ReplacingFileAbandon(ReplacingFile& file) {
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
  file.unnamed = false;
  if (!file.temporary.empty()) unlink(file.temporary.c_str());
  file.temporary.clear();
  file.target.clear();
}
