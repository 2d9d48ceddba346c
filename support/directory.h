// The program's directory: the one that holds the program file, made
// current for the run so that relative names (the default depth map and
// output among them) resolve beside the program.
//
// Paths are kept whole and in their own letter case: Linux names are case
// sensitive and often long, and a cut or re-cased path would name another
// directory, or none.
#pragma once

#include <string>

// The directory record of a run: empty until its first lookup, then kept
// until the program ends.
struct Directories {
  std::string program_directory;
};

// The program file's full path: the real path of the running executable, or
// `argv0` when the system cannot report it (for instance when the file was
// deleted after it was started).
std::string ProgramPath(const char* argv0);

// The directory part of a path: everything before its last "/"; "/" for a
// file in the root; an empty text for a bare name, which then changes
// nothing.
std::string DirectoryPart(const std::string& path);

// The directory of the program file, found on the first call; `argv0` is
// only read then.
const std::string& ProgramDirectory(Directories& directories, const char* argv0);

// Makes a directory current. An empty path changes nothing. Returns 0, or
// the system's error number.
int ChangeDirectory(const std::string& path);
