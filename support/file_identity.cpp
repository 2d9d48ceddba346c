// Telling whether two names are one file.
#include "support/file_identity.h"

#include <sys/stat.h>

namespace {

FileIdentity IdentityOf(const struct stat& st) {
  FileIdentity identity;
  identity.regular = S_ISREG(st.st_mode);
  identity.device = st.st_dev;
  identity.inode = st.st_ino;
  return identity;
}

}  // namespace

FileIdentity IdentityOfName(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? IdentityOf(st) : FileIdentity{};
}

FileIdentity IdentityOfDescriptor(int fd) {
  struct stat st;
  // Asks the open file itself, so the answer holds even after its name was changed or removed.
  return fstat(fd, &st) == 0 ? IdentityOf(st) : FileIdentity{};
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  // Two failed look-ups both carry device 0 and inode 0, so without the `regular` tests they would
  // compare equal.
  return a.regular && b.regular && a.device == b.device && a.inode == b.inode;
}
