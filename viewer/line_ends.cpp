// Bare line feeds as text line ends.
#include "viewer/line_ends.h"

// Puts a CR before each bare LF; ends.after_cr carries over, so a CR LF split between two pieces
// stays whole.
void LineEndsConvert(LineEnds& ends, const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
  out.clear();
  out.reserve(size + size / 8);
  bool after_cr = ends.after_cr;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t c = data[i];
    if (c == '\n' && !after_cr) out.push_back('\r');
    out.push_back(c);
    after_cr = c == '\r';
  }
  ends.after_cr = after_cr;
}
