// A file written as the whole new content of a name, so that the name holds
// the old content or the new, never part of the new. A regular file (or a
// name not yet taken) is written to a temporary file in the same directory
// (nameless where the file system allows, so that nothing is left behind
// however the program ends), which takes the old file's owner, group and
// mode and is renamed over it only once complete. A symbolic link is
// followed: the file it points to is replaced and the link kept. Devices,
// pipes, FIFOs and names under /dev and /proc are written straight to, and
// so is a file the program may write but not replace (its directory takes
// no new file, or it belongs to another owner).
#pragma once

#include <string>

struct ReplacingFile {
  int fd = -1;
  bool in_place = false;  // written straight to its name
  bool unnamed = false;   // the temporary file has no name yet
  std::string target;     // the file the name stands for, its links followed
  std::string temporary;  // the temporary file's name, once it has one
};

// Opens `path` for its new content. A file the program may not write is
// refused, though its directory would let it be replaced. Returns 0 or the
// error number.
int ReplacingFileOpen(const std::string& path, ReplacingFile& file);

// Closes the file and, when it went through a temporary file, puts it in
// the target's place. Returns 0 or the error number; on an error the
// temporary file is removed and the target is left as it was.
int ReplacingFileCommit(ReplacingFile& file);

// Closes the file of content that is not to be kept: a temporary file is
// removed, so that the target is left as it was.
void ReplacingFileAbandon(ReplacingFile& file);
