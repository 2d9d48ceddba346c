// The code page 437 glyph table the terminal draws with: every code a
// single-width picture, no control character, and the reverse look-up used
// for typed characters.
#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <set>
#include <string>

#include "support/cp437.h"

namespace {

struct GlyphCase {
  int code;
  char32_t code_point;
};

// Known glyphs from each region of the table.
const GlyphCase kGlyphCases[] = {
    {1, 0x263A},   {2, 0x263B},   {3, 0x2665},   {4, 0x2666},   {7, 0x2022},   {8, 0x25D8},   {9, 0x25CB},
    {10, 0x25D9},  {13, 0x266A},  {16, 0x25BA},  {24, 0x2191},  {27, 0x2190},  {31, 0x25BC},  {65, 'A'},
    {126, '~'},    {127, 0x2302}, {128, 0x00C7}, {130, 0x00E9}, {154, 0x00DC}, {156, 0x00A3}, {158, 0x20A7},
    {159, 0x0192}, {168, 0x00BF}, {171, 0x00BD}, {174, 0x00AB}, {175, 0x00BB}, {176, 0x2591}, {177, 0x2592},
    {178, 0x2593}, {179, 0x2502}, {186, 0x2551}, {187, 0x2557}, {188, 0x255D}, {196, 0x2500}, {197, 0x253C},
    {200, 0x255A}, {201, 0x2554}, {205, 0x2550}, {206, 0x256C}, {218, 0x250C}, {219, 0x2588}, {220, 0x2584},
    {221, 0x258C}, {222, 0x2590}, {223, 0x2580}, {224, 0x03B1}, {225, 0x00DF}, {227, 0x03C0}, {228, 0x03A3},
    {230, 0x00B5}, {236, 0x221E}, {241, 0x00B1}, {248, 0x00B0}, {251, 0x221A}, {253, 0x00B2}, {254, 0x25A0},
};

TEST(TerminalGlyphs, KnownGlyphs) {
  for (const GlyphCase& c : kGlyphCases) {
    EXPECT_EQ(Cp437CodePoint(static_cast<uint8_t>(c.code)), c.code_point) << "code " << c.code;
  }
  EXPECT_EQ(Cp437CodePoint(0), U' ');
  EXPECT_EQ(Cp437CodePoint(255), U' ');
}

// No byte of the screen model may reach the terminal as a control
// character, and each glyph must take one column, or the 80x25 grid breaks.
TEST(TerminalGlyphs, EveryCodeIsOnePrintableColumn) {
  std::string previous = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  for (int code = 0; code < 256; ++code) {
    char32_t cp = Cp437CodePoint(static_cast<uint8_t>(code));
    EXPECT_GE(cp, 0x20u) << "code " << code;
    EXPECT_FALSE(cp >= 0x7F && cp < 0xA0) << "code " << code << " is a control character";
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(cp)), 1) << "code " << code;
  }
  std::setlocale(LC_CTYPE, previous.c_str());
}

// Shades, box lines and blocks (176..223) come from the box-drawing and
// block-element ranges; the letters and symbols around them do not.
TEST(TerminalGlyphs, BoxAndBlockRegion) {
  for (int code = 128; code < 255; ++code) {
    char32_t cp = Cp437CodePoint(static_cast<uint8_t>(code));
    bool box_or_block = cp >= 0x2500 && cp <= 0x259F;
    EXPECT_EQ(box_or_block, code >= 176 && code <= 223) << "code " << code;
  }
}

TEST(TerminalGlyphs, GlyphTextIsTheUtf8OfTheCodePoint) {
  for (int code = 0; code < 256; ++code) {
    char32_t cp = Cp437CodePoint(static_cast<uint8_t>(code));
    std::string expected;
    if (cp < 0x80) {
      expected = std::string(1, static_cast<char>(cp));
    } else if (cp < 0x800) {
      expected = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
    } else {
      expected = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                  static_cast<char>(0x80 | (cp & 0x3F))};
    }
    EXPECT_EQ(std::string(Cp437Glyph(static_cast<uint8_t>(code))), expected) << "code " << code;
    // The writers' form: the same bytes, then zeros to the fourth.
    const Cp437GlyphText& text = Cp437GlyphTable()[code];
    EXPECT_EQ(std::string(text.bytes, text.length), expected) << "code " << code;
    EXPECT_EQ(std::string(text.bytes + text.length, 4 - text.length), std::string(4 - text.length, '\0'))
        << "code " << code;
  }
}

// Codes 1..254 have distinct glyphs, so typed characters map back exactly.
TEST(TerminalGlyphs, ReverseLookUpRoundTrips) {
  std::set<char32_t> seen;
  for (int code = 1; code < 255; ++code) {
    char32_t cp = Cp437CodePoint(static_cast<uint8_t>(code));
    EXPECT_TRUE(seen.insert(cp).second) << "code " << code << " repeats a glyph";
    EXPECT_EQ(Cp437FromCodePoint(cp), code) << "code " << code;
  }
  EXPECT_EQ(Cp437FromCodePoint(0x20AC), -1);  // euro sign
  EXPECT_EQ(Cp437FromCodePoint(0x00A0), -1);
  EXPECT_EQ(Cp437FromCodePoint(0x4E2D), -1);
}

}  // namespace
