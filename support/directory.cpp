// Looking up and changing the program's directories.
#include "support/directory.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

std::string ProgramPath(const char* argv0) {
  char* real = realpath("/proc/self/exe", nullptr);
  if (real == nullptr) return argv0 != nullptr ? argv0 : "";
  std::string path = real;
  std::free(real);
  return path;
}

std::string DirectoryPart(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

const std::string& ProgramDirectory(Directories& d, const char* argv0) {
  if (d.program_directory.empty()) d.program_directory = DirectoryPart(ProgramPath(argv0));
  return d.program_directory;
}

int ChangeDirectory(const std::string& path) {
  if (path.empty()) return 0;
  if (chdir(path.c_str()) == 0) return 0;
  return errno != 0 ? errno : EIO;
}
