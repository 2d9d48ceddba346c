// A file written as the whole new content of a name, so that the name holds
// the old content or the new, never part of the new. What is done is told
// by what the name is, its symbolic links followed (stat), not by where it
// lies: a regular file anywhere (/dev/shm too), or a name not yet taken, is
// written to a temporary file in the same directory (nameless where the
// file system allows, so that nothing is left behind however the program
// ends), which takes the old file's owner, group and mode and is renamed
// over it only once complete. A symbolic link is followed: the file it
// points to is replaced and the link kept. Devices, pipes, FIFOs and
// sockets are written straight to, and so is a name that leads into /proc
// (/dev/stdout, /dev/fd/N, /proc/self/fd/N: a descriptor the program holds,
// or a file of the kernel's). A regular file that cannot be replaced so
// (its directory takes no new file, or its owner and group cannot be given
// to the new one) is refused, never written in place.
#pragma once

#include <string>

struct ReplacingFile {
  int fd = -1;
  bool in_place = false;  // written straight to its name
  bool unnamed = false;   // the temporary file has no name yet
  std::string target;     // the file the name stands for, its links followed
  std::string temporary;  // the temporary file's name, once it has one
  std::string refusal;    // why a file that could be written was refused
};

// Opens `path` for its new content. A file the program may not write is
// refused, though its directory would let it be replaced. Returns 0 or the
// error number; for a file refused because it cannot be replaced safely
// (EACCES for its directory, EPERM for its owner) `refusal` says why.
int ReplacingFileOpen(const std::string& path, ReplacingFile& file);

// The reason for the error ReplacingFileOpen returned, for a message after
// the file's name: "cannot be replaced safely: its folder x is not
// writable", or the system's text for the error number.
std::string ReplacingFileReason(int status, const ReplacingFile& file);

// Closes the file and, when it went through a temporary file, puts it in
// the target's place. Returns 0 or the error number; on an error the
// temporary file is removed and the target is left as it was.
int ReplacingFileCommit(ReplacingFile& file);

// Closes the file of content that is not to be kept: a temporary file is
// removed, so that the target is left as it was.
void ReplacingFileAbandon(ReplacingFile& file);
