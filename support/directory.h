// File names as the program takes them. Relative names mean what they mean
// to the shell that started the program: the program never changes its
// working directory. Only a depth map's name is looked for further: when
// the working directory holds no such file, the bundled maps' places are
// tried, beside the program file and in the data folder of an installation
// (../share/zemta from the program's bin folder).
//
// Paths are kept whole and in their own letter case: Linux names are case
// sensitive and often long, and a cut or re-cased path would name another
// file, or none.
#pragma once

#include <string>

// The program file's full path: the real path of the running executable;
// when the system cannot report it (for instance when the file was deleted
// after it was started), the real path of `argv0` if that names a file by
// a path, else `argv0` itself.
std::string ProgramPath(const char* argv0);

// A path split at its last "/": `directory` is everything up to that slash
// and the slash itself (an empty text for a bare name), `name` everything
// after it (an empty text for a path that ends in "/"). The two joined
// give the path back.
struct PathParts {
  std::string directory;
  std::string name;
};
PathParts SplitPath(const std::string& path);

// The directory part of a path: everything before its last "/"; "/" for a
// file in the root; an empty text for a bare name.
std::string DirectoryPart(const std::string& path);

// Whether a name of zemta's stands for the standard input or output: "-",
// and the empty name (the menu's).
inline bool NamesStandardStream(const std::string& name) { return name.empty() || name == "-"; }

// On a file system that tells letter cases apart, a map named MAP.RAW may
// have been saved as map.raw: the path of the entry in the directory of
// `path` whose name matches its last part ignoring case (of several, the
// smallest name, so that the choice is stable), or an empty text when none
// does. The directory part must match exactly.
std::string FindIgnoringCase(const std::string& path);

// The name to open the depth map `name` under. A name that stands for the
// standard input is kept. Any other is taken in the working directory as
// it is, or there ignoring letter case. A relative name found in neither
// way is looked for, the same two ways, beside the program file
// `program_path` and then in the data folder ../share/zemta from there; a
// directory in those two places is passed over. An absolute name is never
// looked for elsewhere, and neither is one out of reach in the working
// directory (a path through a file, a directory without search
// permission): its open tells why. Gives the name as given when it is
// found nowhere.
std::string FindMapFile(const std::string& name, const std::string& program_path);
