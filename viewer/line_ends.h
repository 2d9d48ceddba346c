// Plain text ends its lines with LF alone, which on the PC console only
// moves the cursor down. Read as text, a picture's bare LF starts the next
// line: a CR is put before it. A LF after a CR (the console's own line end)
// stays as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct LineEnds {
  bool after_cr = false;  // the last byte of the piece before was a CR
};

// `size` bytes into `out` (replacing what it held), a CR before every LF
// that has none. The bytes may come in pieces of any size.
void LineEndsConvert(LineEnds& ends, const uint8_t* data, size_t size, std::vector<uint8_t>& out);
