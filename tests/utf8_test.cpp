// The UTF-8 decoder and encoder that every reader of outside text uses: the
// well-formed characters at the edges of each form, and the bytes that are
// no UTF-8 (over-long forms, surrogates, values past U+10FFFF, stray and
// missing continuation bytes, characters cut short).
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

std::string Hex(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    char two[4];
    std::snprintf(two, sizeof two, "%02x ", c);
    out += two;
  }
  return out;
}

const char* KindName(Utf8Kind kind) {
  switch (kind) {
    case Utf8Kind::kCharacter: return "character";
    case Utf8Kind::kMalformed: return "malformed";
    case Utf8Kind::kCutShort: return "cut short";
  }
  return "?";
}

struct DecodeCase {
  std::string bytes;
  Utf8Kind kind;
  char32_t code;
  size_t length;
};

constexpr Utf8Kind kChar = Utf8Kind::kCharacter;
constexpr Utf8Kind kBad = Utf8Kind::kMalformed;
constexpr Utf8Kind kCut = Utf8Kind::kCutShort;

TEST(DecodeUtf8, WellFormedAndMalformedSequences) {
  const DecodeCase cases[] = {
      // One byte: every ASCII code, NUL and DEL too; anything after it is
      // not looked at.
      {std::string(1, '\0'), kChar, 0, 1},
      {"A\x80", kChar, 'A', 1},
      {"\x7f", kChar, 0x7F, 1},
      // The first and last of each length, and the edges around the
      // surrogates.
      {"\xc2\x80", kChar, 0x80, 2},
      {"\xc3\xa9", kChar, 0xE9, 2},
      {"\xdf\xbf", kChar, 0x7FF, 2},
      {"\xe0\xa0\x80", kChar, 0x800, 3},
      {"\xed\x9f\xbf", kChar, 0xD7FF, 3},
      {"\xee\x80\x80", kChar, 0xE000, 3},
      {"\xef\xbf\xbd", kChar, 0xFFFD, 3},
      {"\xef\xbf\xbf", kChar, 0xFFFF, 3},
      {"\xf0\x90\x80\x80", kChar, 0x10000, 4},
      {"\xf0\x9f\x98\x80", kChar, 0x1F600, 4},
      {"\xf4\x8f\xbf\xbf", kChar, 0x10FFFF, 4},
      {"\xe2\x96\x88z", kChar, 0x2588, 3},
      // Over-long forms.
      {"\xc0\xaf", kBad, 0, 1},
      {"\xc1\xbf", kBad, 0, 1},
      {"\xe0\x80\xaf", kBad, 0, 1},
      {"\xe0\x9f\xbf", kBad, 0, 1},
      {"\xf0\x80\x80\xaf", kBad, 0, 1},
      {"\xf0\x8f\xbf\xbf", kBad, 0, 1},
      // Surrogates, alone and as a pair.
      {"\xed\xa0\x80", kBad, 0, 1},
      {"\xed\xbf\xbf", kBad, 0, 1},
      {"\xed\xa0\xbd\xed\xb8\x80", kBad, 0, 1},
      // Past U+10FFFF, and the bytes no form begins with.
      {"\xf4\x90\x80\x80", kBad, 0, 1},
      {"\xf5\x80\x80\x80", kBad, 0, 1},
      {"\xf7\xbf\xbf\xbf", kBad, 0, 1},
      {"\xf8\x88\x80\x80\x80", kBad, 0, 1},
      {"\xfe", kBad, 0, 1},
      {"\xff", kBad, 0, 1},
      // Continuation bytes where a character should start.
      {"\x80", kBad, 0, 1},
      {"\xbf\xbf", kBad, 0, 1},
      // A character broken off by a byte that cannot continue it.
      {"\xc3z", kBad, 0, 1},
      {"\xc3\xc3\xa9", kBad, 0, 1},
      {"\xe2\x82z", kBad, 0, 1},
      {"\xe2\x28\xa1", kBad, 0, 1},
      {"\xf0\x9f\x98z", kBad, 0, 1},
      {"\xf0\x9f\x98\xc0", kBad, 0, 1},
      // Cut short by the end of the text: the start of a character the
      // right bytes would complete.
      {"\xc3", kCut, 0, 1},
      {"\xe2\x82", kCut, 0, 2},
      {"\xe0", kCut, 0, 1},
      {"\xed\x9f", kCut, 0, 2},
      {"\xf0\x9f\x98", kCut, 0, 3},
      {"\xf4\x8f", kCut, 0, 2},
      // ... and not when the bytes so far already rule one out.
      {"\xe0\x9f", kBad, 0, 1},
      {"\xed\xa0", kBad, 0, 1},
      {"\xf0\x8f", kBad, 0, 1},
      {"\xf4\x90", kBad, 0, 1},
  };
  for (const DecodeCase& c : cases) {
    const Utf8Char got = DecodeUtf8(c.bytes, 0);
    EXPECT_STREQ(KindName(got.kind), KindName(c.kind)) << Hex(c.bytes);
    EXPECT_EQ(got.code, c.code) << Hex(c.bytes);
    EXPECT_EQ(got.length, c.length) << Hex(c.bytes);
  }
}

TEST(DecodeUtf8, ReadsAtThePlaceGiven) {
  const std::string text = "ab\xc3\xa9\xe2\x96";
  EXPECT_EQ(DecodeUtf8(text, 1).code, U'b');
  const Utf8Char e = DecodeUtf8(text, 2);
  EXPECT_EQ(e.kind, kChar);
  EXPECT_EQ(e.code, 0xE9u);
  EXPECT_EQ(e.length, 2u);
  EXPECT_EQ(DecodeUtf8(text, 3).kind, kBad);  // inside the é
  const Utf8Char cut = DecodeUtf8(text, 4);
  EXPECT_EQ(cut.kind, kCut);
  EXPECT_EQ(cut.length, 2u);
}

// Every code point the encoder takes comes back from the decoder, in the
// length its range gives.
TEST(EncodeUtf8, EveryCodePointRoundTrips) {
  for (char32_t code = 0; code <= 0x10FFFF; ++code) {
    if (code == 0xD800) code = 0xE000;
    const std::string bytes = EncodeUtf8(code);
    const size_t length = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    ASSERT_EQ(bytes.size(), length) << std::hex << static_cast<uint32_t>(code);
    const Utf8Char back = DecodeUtf8(bytes, 0);
    ASSERT_EQ(back.kind, kChar) << std::hex << static_cast<uint32_t>(code);
    ASSERT_EQ(back.code, code) << std::hex << static_cast<uint32_t>(code);
    ASSERT_EQ(back.length, length) << std::hex << static_cast<uint32_t>(code);
  }
  EXPECT_EQ(EncodeUtf8(0xE9), "\xc3\xa9");
  EXPECT_EQ(EncodeUtf8(0x2591), "\xe2\x96\x91");
  EXPECT_EQ(EncodeUtf8(0x1F600), "\xf0\x9f\x98\x80");
}

}  // namespace
