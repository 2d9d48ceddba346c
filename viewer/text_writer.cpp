// UTF-8 text rows with colour sequences.
#include "viewer/text_writer.h"

#include <algorithm>
#include <cstring>

#include "support/cp437.h"
#include "support/pc_colours.h"

namespace {

// Writes one or two digits and no terminator, so `value` must lie in 0 to 99; the colour codes
// passed here end at 97.
inline char* PutNumber(char* p, int value) {
  if (value >= 10) *p++ = static_cast<char>('0' + value / 10);
  *p++ = static_cast<char>('0' + value % 10);
  return p;
}

inline int ForegroundCode(uint8_t attribute) {
  int colour = AttributeForeground(attribute);
  return (ColourBright(colour) ? 90 : 30) + AnsiColour(colour);
}

inline int BackgroundCode(uint8_t attribute) { return 40 + AnsiColour(AttributeBackground(attribute)); }

// The colours of a line's first cell, from the terminal's defaults.
char* PutFullColours(char* p, uint8_t attribute) {
  // The leading 0 clears a blink left from before, so blink needs a code only when it is on.
  std::memcpy(p, "\x1b[0;", 4);
  p = PutNumber(p + 4, ForegroundCode(attribute));
  *p++ = ';';
  p = PutNumber(p, BackgroundCode(attribute));
  if (AttributeBlinks(attribute)) {
    *p++ = ';';
    *p++ = '5';
  }
  *p++ = 'm';
  return p;
}

// What changes from one cell's colours to the next.
char* PutChangedColours(char* p, uint8_t from, uint8_t to) {
  *p++ = '\x1b';
  *p++ = '[';
  bool first = true;
  auto separate = [&] {
    if (!first) *p++ = ';';
    first = false;
  };
  // The XOR leaves a bit set wherever the two attributes differ: 0x07 to 0x17 gives 0x10, so only
  // ESC[44m is written. Equal attributes must not come here: they would give ESC[m, which resets
  // everything.
  const uint8_t changed = from ^ to;
  if (changed & kForegroundBits) {
    separate();
    p = PutNumber(p, ForegroundCode(to));
  }
  if (changed & kBackgroundBits) {
    separate();
    p = PutNumber(p, BackgroundCode(to));
  }
  if (changed & kBlinkBit) {
    separate();
    if (AttributeBlinks(to)) {
      *p++ = '5';
    } else {
      *p++ = '2';
      *p++ = '5';
    }
  }
  *p++ = 'm';
  return p;
}

}  // namespace

void TextWriteCells(BufferedWriter& out, const uint8_t* chars, const uint8_t* attrs, int width) {
  if (width <= 0) return;
  const Cp437GlyphText* glyphs = Cp437GlyphTable();
  // Per cell at most a full colour change (13 bytes) and a glyph (4).
  size_t most = static_cast<size_t>(width) * 17 + 16;
  // The Put functions check no bounds and rely on this reservation. The 16 bytes past the cells
  // hold the opening colours (at most 12, as in ESC[0;97;47;5m) and the closing reset of 4.
  char* start = BufferedReserve(out, most);
  char* p = start;
  uint8_t current = attrs[0];
  p = PutFullColours(p, current);
  for (int x = 0; x < width; ++x) {
    uint8_t attribute = attrs[x];
    if (attribute != current) {
      p = PutChangedColours(p, current, attribute);
      current = attribute;
    }
    const Cp437GlyphText& g = glyphs[chars[x]];
    // Four bytes are copied whatever the glyph's length; `p` moves by the length alone, so the
    // next write covers the surplus.
    std::memcpy(p, g.bytes, 4);
    p += g.length;
  }
  std::memcpy(p, "\x1b[0m", 4);
  p += 4;
  BufferedCommit(out, static_cast<size_t>(p - start));
}

void TextWriteRow(BufferedWriter& out, const uint8_t* chars, const uint8_t* attrs, int width) {
  TextWriteCells(out, chars, attrs, width);
  // The line end follows the reset, so no background colour spills past the row. A `width` of 0
  // still gives an empty line.
  BufferedWrite(out, "\n", 1);
}

namespace {

// Starting from 0 drops the bold and blink of the cell before. Attribute 0x9C becomes
// ESC[0;1;5;31;44m, the longest case at 14 bytes.
char* PutConsoleColours(char* p, uint8_t attribute) {
  const int foreground = AttributeForeground(attribute);
  std::memcpy(p, "\x1b[0;", 4);
  p += 4;
  if (ColourBright(foreground)) p = std::copy_n("1;", 2, p);
  if (AttributeBlinks(attribute)) p = std::copy_n("5;", 2, p);
  p = PutNumber(p, 30 + AnsiColour(foreground));
  *p++ = ';';
  p = PutNumber(p, 40 + AnsiColour(AttributeBackground(attribute)));
  *p++ = 'm';
  return p;
}

}  // namespace

void ConsoleWriteCells(BufferedWriter& out, const uint8_t* chars, const uint8_t* attrs, int width) {
  if (width <= 0) return;
  // Per cell at most its colours in full (14 bytes) and its code.
  char* start = BufferedReserve(out, static_cast<size_t>(width) * 15);
  char* p = start;
  for (int x = 0; x < width; ++x) {
    // Testing `x == 0` first keeps attrs[-1] from being read.
    if (x == 0 || attrs[x] != attrs[x - 1]) p = PutConsoleColours(p, attrs[x]);
    *p++ = static_cast<char>(chars[x]);
  }
  BufferedCommit(out, static_cast<size_t>(p - start));
}
