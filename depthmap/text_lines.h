// The words to render: UTF-8 decoded into lines of code points, split at
// line breaks (a real one, or the two characters \n as typed in a shell).
#pragma once

#include <string>
#include <vector>

// Bytes that are no UTF-8 become U+FFFD; tabs become blanks; CR is dropped.
std::vector<std::u32string> SplitTextLines(const std::string& utf8);

// Whether any line holds something other than blanks.
bool HasVisibleText(const std::vector<std::u32string>& lines);

// A picture of letters: coverage 0..1 per map cell, row by row.
struct Coverage {
  int width = 0;
  int height = 0;
  std::vector<float> value;

  float at(int x, int y) const { return value[static_cast<size_t>(y) * width + x]; }
};

// The smallest part of `c` that holds every covered cell.
Coverage CropToInk(const Coverage& c);
