// The SAUCE record zemta can put after a picture (--title, --author,
// --group): character 26 and the 128 bytes ANSI art archives and viewers
// read for the picture's title, author, group, date and size. Without those
// options nothing is added and the file is the picture alone.
#pragma once

#include <string>

struct PictureRecord {
  bool wanted = false;  // any one of the three options was given
  std::string title, author, group;
};

// Appends the record to the finished picture at `output_path` (the
// standard output when empty): its size is the file's size before the
// record, `lines` its lines on the screen, 80 columns, today's date.
// Returns 0, or the error number of what failed.
int AppendPictureRecord(const std::string& output_path, const PictureRecord& record, int lines);
