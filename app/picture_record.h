// The SAUCE record zemta can put after a picture (--title, --author,
// --group): character 26 and the 128 bytes ANSI art archives and viewers
// read for the picture's title, author, group, date and size. Without those
// options nothing is added and the file is the picture alone.
#pragma once

#include <cstdint>
#include <string>

struct PictureRecord {
  bool wanted = false;  // any one of the three options was given
  std::string title, author, group;
};

// The bytes that follow the picture: character 26 and the record, for a
// picture of `picture_bytes` bytes and `lines` lines on the screen, 80
// columns, today's date. A picture of more than one frame is an ANSiMation
// whose frames are `lines` lines high.
std::string PictureRecordBytes(const PictureRecord& record, uint64_t picture_bytes, int lines, int frames);
