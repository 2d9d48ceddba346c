// The words to render: UTF-8 decoded into lines of code points, split at
// line breaks (a real one, or the two characters \n as typed in a shell).
#pragma once

#include <string>
#include <vector>

// Each byte that is no UTF-8 becomes one U+FFFD (so does each byte of an
// over-long form or a surrogate); tabs become blanks; CR, the other
// controls below U+0020 and DEL are dropped.
std::vector<std::u32string> SplitTextLines(const std::string& utf8);

// Whether any line holds something other than blanks.
bool HasVisibleText(const std::vector<std::u32string>& lines);

// The blanks: space, no-break space, the ideographic space and the other
// spaces of Unicode's Zs class.
bool IsBlankLetter(char32_t c);

// Unicode's default-ignorable code points (joiners, variation selectors,
// bidirectional marks, the soft hyphen, tags, ...): never drawn, and
// needing no font.
bool IsDefaultIgnorable(char32_t c);

// The distinct code points of the lines, in order of first appearance,
// without the default-ignorable ones.
std::vector<char32_t> DistinctLetters(const std::vector<std::u32string>& lines);

// Letters named for a message: "U+00C9 (É), U+E000 ()", each as its code
// and itself (escaped for a terminal), at most `most` of them and then
// how many more.
std::string NameLetters(const std::vector<char32_t>& letters, size_t most = 8);

// A picture of letters: coverage 0..1 per map cell, row by row.
struct Coverage {
  int width = 0;
  int height = 0;
  std::vector<float> value;

  float at(int x, int y) const { return value[static_cast<size_t>(y) * width + x]; }
};

// The smallest part of `c` that holds every covered cell.
Coverage CropToInk(const Coverage& c);
