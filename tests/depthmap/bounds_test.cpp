// zemta-map and zemta on hostile pictures, fonts and words, each run with
// its address space held to 512 MB and killed after 20 seconds: every one
// ends with status 1 and its reason on the standard error, never by a
// signal, or (for input that only looks large) makes its map within those
// bounds. Beside them, valid pictures that are large but ordinary (a
// 24-megapixel progressive photo) are read within the same bounds, and a
// valid picture that does not fit in the memory given is refused as out
// of memory, never as corrupt.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "depthmap/font_lookup.h"
#include "depthmap_test_support.h"
#include "image_fixtures.h"

namespace {

constexpr size_t kMemoryMb = 512;
constexpr int kSeconds = 20;

std::string Path(const std::string& name) { return ScratchDirectory() + "/" + name; }

std::string Repeat(const std::string& text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

// A FIGlet font whose letters are `width` columns wide and `height` rows
// tall, except the letter `big`, which is `big_width` columns wide.
std::string FigletFont(int height, int width, char big, size_t big_width) {
  std::string font = "flf2a$ " + std::to_string(height) + " 1 " + std::to_string(big_width + 2) + " 0 0\n";
  for (int c = 32; c <= 126; ++c) {
    const size_t w = c == big ? big_width : static_cast<size_t>(width);
    const std::string ink(w, c == ' ' ? ' ' : '#');
    for (int r = 0; r < height; ++r) font += ink + (r + 1 < height ? "@\n" : "@@\n");
  }
  return font;
}

// Gradients and a checkerboard, different in every channel, so that every
// scan has coefficients to carry.
double Sample(int x, int y, int c) { return ((x * (3 + c) + y * 5) % 200 + (((x ^ y) >> 3) & 1) * 55) / 255.0; }

std::string SmallJpeg(bool progressive, bool colour = false) {
  JpegOptions options;
  options.progressive = progressive;
  options.colour = colour;
  return EncodeJpegRows(64, 48, options, Sample);
}

// Only a JPEG's header: the start, a frame header of `marker` (C1: 12-bit
// extended, C3: lossless) and precision, and a scan header.
std::string JpegHeader(unsigned char marker, int precision) {
  std::string jpeg("\xFF\xD8", 2);
  jpeg += std::string("\xFF", 1) + static_cast<char>(marker) + std::string("\x00\x0B", 2) +
          static_cast<char>(precision) + std::string("\x00\x10\x00\x10\x01\x01\x11\x00", 8);
  jpeg += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);
  jpeg += std::string(64, '\0') + std::string("\xFF\xD9", 2);
  return jpeg;
}

// GIFs: a screen descriptor declaring a canvas, the frames of
// `frames` images of 1 x 1 pixels on it, or one image of the whole canvas.
std::string GifScreen(int width, int height) {
  std::string gif = "GIF89a";
  gif += static_cast<char>(width & 0xFF);
  gif += static_cast<char>(width >> 8);
  gif += static_cast<char>(height & 0xFF);
  gif += static_cast<char>(height >> 8);
  gif += std::string("\x80\x00\x00", 3) + std::string("\x00\x00\x00\xFF\xFF\xFF", 6);  // black, white
  return gif;
}
std::string GifOfDots(int width, int height, int frames) {
  std::string gif = GifScreen(width, height);
  // A 1 x 1 image at (0, 0): code size 2, clear, index 1, end.
  const std::string dot("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x4C\x01\x00", 15);
  for (int i = 0; i < frames; ++i) gif += dot;
  return gif + ";";
}
std::string SmallGif() {
  const std::vector<unsigned char> palette = {0, 0, 0, 255, 255, 255};
  GifImage image;
  image.width = 64;
  image.height = 48;
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) image.pixels.push_back(static_cast<unsigned char>(((x ^ y) >> 2) & 1));
  }
  return EncodeGif(64, 48, palette, {image, image});
}
// The GIF with its image data from `at` on replaced by `bytes`.
std::string Damaged(std::string gif, size_t at, const std::string& bytes) {
  return gif.replace(at, bytes.size(), bytes);
}

struct Case {
  std::string name;
  std::string program;  // ZEMTA_MAP_BINARY or ZEMTA_BINARY
  std::vector<std::string> arguments;
  std::string reason;  // empty: the run must succeed
};

// The test files, each made the first time it is asked for.
std::string Fixture(const std::string& name) {
  const std::string path = Path(name);
  if (std::filesystem::exists(path)) return path;
  JpegOptions photo;
  photo.colour = true;
  photo.progressive = true;
  JpegOptions bomb;
  bomb.scans = ManyScans();
  if (name == "wide.flf") WriteBytes(path, FigletFont(2, 3, 'W', 1000000));
  if (name == "tall.flf") WriteBytes(path, "flf2a$ 3000 1 4 0 0\n#@\n");
  if (name == "huge.flf") WriteBytes(path, "flf2a$ 1 1 4 0 0\n" + std::string(size_t{17} << 20, 'x'));
  if (name == "large.flf") WriteBytes(path, FigletFont(256, 2, 'A', 999));
  if (name == "tall256.flf") WriteBytes(path, FigletFont(256, 2, '\0', 2));
  if (name == "bomb.jpg") WriteBytes(path, EncodeJpegRows(4000, 4000, bomb, Sample));
  if (name == "huge.jpg") WriteBytes(path, WithJpegSize(SmallJpeg(false), 65535, 65535));
  if (name == "wide.jpg") WriteBytes(path, WithJpegSize(SmallJpeg(false), 20000, 10000));
  if (name == "coefficients.jpg") WriteBytes(path, WithJpegSize(SmallJpeg(true, true), 12000, 10000));
  if (name == "twelve.jpg") WriteBytes(path, JpegHeader(0xC1, 12));
  if (name == "lossless.jpg") WriteBytes(path, JpegHeader(0xC3, 8));
  if (name == "small.jpg") WriteBytes(path, SmallJpeg(true));
  if (name == "huge.gif") WriteBytes(path, GifOfDots(65535, 65535, 1));
  if (name == "frames.gif") WriteBytes(path, GifOfDots(1, 1, 10001));
  // A small canvas and an image declared 65535 x 65535 on it.
  if (name == "work.gif") {
    WriteBytes(path,
               GifScreen(64, 64) + std::string("\x2C\x00\x00\x00\x00\xFF\xFF\xFF\xFF\x00\x02\x02\x4C\x01\x00;", 16));
  }
  if (name == "truncated.gif") WriteBytes(path, SmallGif().substr(0, 400));
  // Past the image descriptor (at 13 + 6 + 8 + 10) and its code size: codes
  // 511, never defined, in the 9 bits the first codes take.
  if (name == "lzw.gif") WriteBytes(path, Damaged(SmallGif(), 13 + 6 + 8 + 10 + 2, std::string(40, '\xFF')));
  if (name == "dots.gif") WriteBytes(path, GifOfDots(1, 1, 10000));
  if (name == "photo420.jpg") WriteBytes(path, EncodeJpegRows(6000, 4000, photo, Sample));
  photo.full_chroma = true;
  if (name == "photo444.jpg") WriteBytes(path, EncodeJpegRows(6000, 4000, photo, Sample));
  return path;
}

void ExpectWithinBounds(const Case& c) {
  SCOPED_TRACE(c.name);
  BoundedRun run = RunBounded(c.program, c.arguments, kMemoryMb, kSeconds);
  EXPECT_FALSE(run.out_of_time) << "still running after " << kSeconds << " s";
  EXPECT_EQ(run.signal, 0) << "ended by signal " << run.signal << ": " << run.err;
  if (c.reason.empty()) {
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.err.empty()) << run.err;
    return;
  }
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(c.reason), std::string::npos) << "says " << c.reason << ": " << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
}

TEST(Bounds, HostileFontsWordsAndPicturesAreRefusedWithTheirReason) {
  const std::string map = ZEMTA_MAP_BINARY;
  const std::vector<Case> cases = {
      {"a letter a million columns wide",
       map,
       {"--text", Repeat("W", 2200), "--font", Fixture("wide.flf")},
       "a letter 1000000 columns wide is too large (at most 1000)"},
      {"letters 3000 rows tall",
       map,
       {"--text", "HI", "--font", Fixture("tall.flf")},
       "letters 3000 rows tall are too large (at most 256)"},
      {"a FIGlet font of 17 MB", map, {"--text", "HI", "--font", Fixture("huge.flf")}, "too large"},
      {"words drawn too large in a FIGlet font",
       map,
       {"--text", Repeat("A", 1000), "--font", Fixture("large.flf")},
       "too large: in this font the words are 999000 x 256 characters"},
      {"lines drawn too tall in a FIGlet font",
       map,
       {"--text", Repeat("A\\n", 300), "--font", Fixture("large.flf")},
       "too large"},
      {"5000 letters", map, {"--text", Repeat("W", 5000)}, "too long: 5000 letters (at most 4096)"},
      {"4000 letters in a narrow room",
       map,
       {"--text", Repeat("il", 2000), "--columns", "3", "--rows", "10000"},
       "do not fit"},
      {"a letter no font has", map, {"--text", "A\uE000"}, "no installed font has U+E000"},
      {"694 scans over 4000 x 4000", map, {Fixture("bomb.jpg")}, "too much work"},
      {"694 scans, in zemta", ZEMTA_BINARY, {Fixture("bomb.jpg"), Path("bomb.3d")}, "too much work"},
      {"a JPEG declaring 65535 x 65535", map, {Fixture("huge.jpg")}, "too large"},
      {"a JPEG declaring 20000 x 10000 with the data of 64 x 48", map, {Fixture("wide.jpg")}, "corrupt"},
      {"a progressive colour JPEG declaring 12000 x 10000",
       map,
       {Fixture("coefficients.jpg")},
       "too large: a progressive JPEG of 12000 x 10000 pixels holds 343 MB of coefficients"},
      {"the same, in zemta", ZEMTA_BINARY, {Fixture("coefficients.jpg"), Path("coefficients.3d")}, "too large"},
      {"a 12-bit JPEG", map, {Fixture("twelve.jpg")}, "not supported (12-bit JPEG)"},
      {"a lossless JPEG", map, {Fixture("lossless.jpg")}, "not supported (lossless JPEG)"},
      {"a GIF declaring 65535 x 65535", map, {Fixture("huge.gif")}, "too large: 65535 x 65535 pixels"},
      {"a GIF of 10001 frames", map, {Fixture("frames.gif")}, "too much work: more than 10000 frames"},
      {"10000 frames and a picture after them",
       map,
       {Fixture("dots.gif"), Fixture("small.jpg")},
       "too much work: more than 10000 frames"},
      {"a GIF image of 65535 x 65535 on a small canvas",
       map,
       {Fixture("work.gif")},
       "too much work: the frames decode and compose more than 268435456 pixels in all"},
      {"a GIF cut short", map, {Fixture("truncated.gif")}, "truncated"},
      {"a GIF with codes never defined", map, {Fixture("lzw.gif")}, "corrupt GIF"},
      {"a GIF of codes, in zemta", ZEMTA_BINARY, {Fixture("lzw.gif"), Path("lzw.3d")}, "corrupt GIF"},
  };
  for (const Case& c : cases) ExpectWithinBounds(c);
}

TEST(Bounds, LargeButOrdinaryInputIsMadeWithinTheBounds) {
  const std::string map = ZEMTA_MAP_BINARY;
  const std::vector<Case> cases = {
      {"a 24-megapixel progressive colour photo (4:2:0)", map, {Fixture("photo420.jpg")}, ""},
      {"a 24-megapixel progressive colour photo (4:4:4)", map, {Fixture("photo444.jpg")}, ""},
      {"the photo in zemta", ZEMTA_BINARY, {Fixture("photo420.jpg"), Path("photo.3d")}, ""},
      {"HELLO in 10000 rows", map, {"--text", "HELLO", "--rows", "10000"}, ""},
      {"WWWW in 255 columns", map, {"--text", "WWWW", "--columns", "255"}, ""},
      {"WWWW in 255 columns and 10000 rows", map, {"--text", "WWWW", "--columns", "255", "--rows", "10000"}, ""},
      {"letters 256 rows tall", map, {"--text", "HI", "--font", Fixture("tall256.flf")}, ""},
      {"a FIGlet drawing at its limit", map, {"--text", Repeat("A", 262), "--font", Fixture("large.flf")}, ""},
      {"a GIF of 10000 frames", map, {Fixture("dots.gif")}, ""},
  };
  for (const Case& c : cases) ExpectWithinBounds(c);
  // What they make: the photo's map of 66 columns and round(66 * 4000 /
  // 6000 / 2) rows, and the words as large as without the extra rows.
  BoundedRun photo = RunBounded(map, {Fixture("photo420.jpg")}, kMemoryMb, kSeconds);
  EXPECT_EQ(photo.out.size(), 22u * 68) << photo.err;
  BoundedRun tall = RunBounded(map, {"--text", "HELLO", "--rows", "10000"}, kMemoryMb, kSeconds);
  BoundedRun plain = RunBounded(map, {"--text", "HELLO"}, kMemoryMb, kSeconds);
  std::vector<std::string> tall_rows, plain_rows;
  for (const auto& [text, rows] : {std::pair{&tall.out, &tall_rows}, std::pair{&plain.out, &plain_rows}}) {
    for (size_t start = 0, end; (end = text->find("\r\n", start)) != std::string::npos; start = end + 2) {
      rows->push_back(text->substr(start, end - start));
    }
  }
  ASSERT_EQ(tall_rows.size(), 10000u);
  ASSERT_GT(plain_rows.size(), 2u);
  // The raised rows of both maps are the same rows of digits.
  auto raised = [](const std::vector<std::string>& rows) {
    std::vector<std::string> kept;
    for (const auto& row : rows) {
      if (row.find_first_not_of('0') != std::string::npos) kept.push_back(row);
    }
    return kept;
  };
  EXPECT_EQ(raised(tall_rows), raised(plain_rows));
  EXPECT_EQ(RaisedParts(plain_rows).size(), 5u);
}

TEST(Bounds, RunningOutOfMemoryIsSaidSo) {
  if (!MemoryLimitApplies()) GTEST_SKIP() << "the address space cannot be limited in a sanitizer build";
  // 128 MB leave room for the program and a small picture, not for the
  // 144 MB of coefficients of the 4:4:4 photo: a valid picture, refused as
  // out of memory, never as corrupt.
  BoundedRun fits = RunBounded(ZEMTA_MAP_BINARY, {Fixture("small.jpg")}, 128, kSeconds);
  EXPECT_EQ(fits.status, 0) << fits.err;
  BoundedRun photo = RunBounded(ZEMTA_MAP_BINARY, {Fixture("photo444.jpg")}, 128, kSeconds);
  EXPECT_EQ(photo.status, 1);
  EXPECT_EQ(photo.err, "zemta-map: " + Fixture("photo444.jpg") + ": out of memory\n");
  // Memory that runs out in the program's own work: the smallest address
  // space that HI fits in, and a map of 2.5 million cells beyond it.
  size_t least = 16;
  while (least < kMemoryMb && RunBounded(ZEMTA_MAP_BINARY, {"--text", "HI"}, least, kSeconds).status != 0) least += 4;
  BoundedRun cells =
      RunBounded(ZEMTA_MAP_BINARY, {"--text", "WWWW", "--columns", "255", "--rows", "10000"}, least + 4, kSeconds);
  EXPECT_EQ(cells.status, 1);
  EXPECT_EQ(cells.err, "zemta-map: --text: out of memory\n");
  // A font file larger than the address space left: the default font
  // with 600 MB of nothing after it, which FreeType reads as the font.
  FontChoice choice;
  std::string error;
  ASSERT_TRUE(FindFont("", choice, error)) << error;
  const std::string padded = Path("padded.ttf");
  std::filesystem::copy_file(choice.path, padded, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::resize_file(padded, size_t{600} << 20);
  BoundedRun unlimited = RunBounded(ZEMTA_MAP_BINARY, {"--text", "HI", "--font", padded}, 4096, kSeconds);
  EXPECT_EQ(unlimited.status, 0) << unlimited.err;
  BoundedRun font = RunBounded(ZEMTA_MAP_BINARY, {"--text", "HI", "--font", padded}, kMemoryMb, kSeconds);
  EXPECT_EQ(font.status, 1);
  EXPECT_NE(font.err.find(": out of memory"), std::string::npos) << font.err;
  std::filesystem::remove(padded);
}

}  // namespace
