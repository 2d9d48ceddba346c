// Code page 437: the character set of the PC text screen. Every byte the
// program puts on its screen model is a code page 437 code; this table turns
// each into the Unicode glyph a terminal can draw, so that control bytes
// never reach the terminal and box lines, shades and blocks look like the
// PC's.
#pragma once

#include <cstdint>
#include <string>

// The UTF-8 text of the glyph shown for a code (code 0 and 255 show a blank).
const char* Cp437Glyph(uint8_t code);

// A glyph's UTF-8 text as a writer copies it: its `length` bytes (1..3)
// first in `bytes`, zeros after them, so that all four may be copied at
// once.
struct Cp437GlyphText {
  char bytes[4];
  uint8_t length;
};

// The glyph texts of the 256 codes, in code order.
const Cp437GlyphText* Cp437GlyphTable();

// The Unicode code point of the glyph shown for a code.
char32_t Cp437CodePoint(uint8_t code);

// The code whose glyph is this code point, or -1 when code page 437 has none.
// Codes 32..126 map to themselves.
int Cp437FromCodePoint(char32_t code_point);

// A text of code page 437 bytes as UTF-8.
std::string Cp437ToUtf8(const std::string& text);
