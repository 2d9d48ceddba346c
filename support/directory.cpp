// The program's place, and where a depth map's name is found.
#include "support/directory.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

namespace {

// A real path, or an empty text when there is none.
std::string RealPath(const char* path) {
  char* real = realpath(path, nullptr);
  if (real == nullptr) return {};
  std::string whole = real;
  std::free(real);
  return whole;
}

// `name` in `directory`, a directory's path.
std::string Join(const std::string& directory, const std::string& name) {
  return !directory.empty() && directory.back() == '/' ? directory + name : directory + "/" + name;
}

// Where `path` is found: as it is, or ignoring letter case; an empty text
// when it is not. `absent` then tells whether it is simply not there,
// rather than out of reach (a path through a file, a directory without
// search permission).
std::string Found(const std::string& path, bool& absent) {
  struct stat st;
  absent = false;
  if (stat(path.c_str(), &st) == 0) return path;
  if (errno != ENOENT) return {};
  std::string other = FindIgnoringCase(path);
  absent = other.empty();
  return other;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string ProgramPath(const char* argv0) {
  std::string path = RealPath("/proc/self/exe");
  if (!path.empty()) return path;
  if (argv0 == nullptr) return {};
  // A bare name was found on the PATH: the working directory says nothing
  // of where.
  const std::string given = argv0;
  if (given.find('/') == std::string::npos) return given;
  path = RealPath(argv0);
  return path.empty() ? given : path;
}

PathParts SplitPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {{}, path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

std::string DirectoryPart(const std::string& path) {
  std::string directory = SplitPath(path).directory;
  // The slash that ends it goes, but for the root's own.
  if (directory.size() > 1) directory.pop_back();
  return directory;
}

std::string FindIgnoringCase(const std::string& path) {
  const PathParts parts = SplitPath(path);
  const std::string& name = parts.name;
  if (name.empty()) return {};
  DIR* dir = opendir(parts.directory.empty() ? "." : parts.directory.c_str());
  if (dir == nullptr) return {};
  std::string best;
  while (dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, name.c_str()) != 0) continue;
    if (best.empty() || best > entry->d_name) best = entry->d_name;
  }
  closedir(dir);
  if (best.empty()) return {};
  return parts.directory + best;
}

std::string FindMapFile(const std::string& name, const std::string& program_path) {
  if (NamesStandardStream(name)) return name;
  bool absent = false;
  const std::string here = Found(name, absent);
  if (!here.empty()) return here;
  if (!absent || name[0] == '/') return name;
  // The bundled maps' places, from the program file's real place only: a
  // relative one would depend on the working directory.
  const std::string bin = DirectoryPart(program_path);
  if (bin.empty() || bin[0] != '/') return name;
  for (const std::string& folder : {bin, Join(DirectoryPart(bin), "share/zemta")}) {
    const std::string there = Found(Join(folder, name), absent);
    if (!there.empty() && !IsDirectory(there)) return there;
  }
  return name;
}
