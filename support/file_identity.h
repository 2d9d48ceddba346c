// Telling whether two names (or open files) are one file: by its device and
// inode once symbolic links are followed, so that a second name, a hard
// link or another spelling of the path ("./a", "dir/../a") is the same
// file. An output that is the program's input is refused with this before
// anything is written: writing it would destroy what is being read.
#pragma once

#include <sys/types.h>

#include <string>

struct FileIdentity {
  bool regular = false;  // a regular file that could be looked at
  dev_t device = 0;
  ino_t inode = 0;
};

// The file a name stands for, its links followed; not regular when the
// name cannot be looked at (no such file yet) or is no regular file.
FileIdentity IdentityOfName(const std::string& path);

// The same for an open descriptor (the standard streams among them).
FileIdentity IdentityOfDescriptor(int fd);

// Whether both are the same regular file. Devices, pipes and terminals
// never count: reading one and writing it destroys no file.
bool SameFile(const FileIdentity& a, const FileIdentity& b);

// The reason given for an output that is the input.
constexpr char kOutputIsTheInput[] = "it is the input file";
