// A minimal ANSI art viewer for tests: replays a picture file on an
// 80-column grid that grows downwards, the way a viewer that wraps after
// column 80 shows it. It understands exactly what the picture files use:
// ESC[<n>m colours and bold, ESC[2J, ESC[A, ESC[<n>C, CR and LF.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ViewedCell {
  int colour;  // 0..15, bold adding 8; -1 where nothing was drawn
  uint8_t character;
};

struct ViewedPicture {
  std::vector<std::vector<ViewedCell>> rows;  // each 80 wide
  std::string error;                          // empty when every byte was understood
};

ViewedPicture ViewAnsi(const std::string& bytes);
