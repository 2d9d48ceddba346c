// Frame maps from zemta-map: several pictures in order, the frames of an
// animated GIF as the GIF shows them (disposal, transparency, local colour
// maps, interlacing), and words that scroll or rise; each checked frame by
// frame in the text the program writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "depthmap_test_support.h"
#include "image_fixtures.h"

namespace {

using Frame = std::vector<std::string>;

// The frames of a map's text: the rows between form feed lines. Every line
// must end with CR LF, and no frame may be empty.
std::vector<Frame> SplitFrames(const std::string& text) {
  std::vector<Frame> frames(1);
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "a line without CR LF at byte " << start;
      break;
    }
    const std::string line = text.substr(start, end - start);
    EXPECT_EQ(line.find_first_not_of(line == "\f" ? "\f" : "0123456789"), std::string::npos) << line;
    if (line == "\f") {
      EXPECT_FALSE(frames.back().empty()) << "an empty frame before " << frames.size() + 1;
      frames.emplace_back();
    } else {
      frames.back().push_back(line);
    }
    start = end + 2;
  }
  EXPECT_FALSE(frames.back().empty()) << "the map ends with a separator";
  return frames;
}

std::string Path(const std::string& name) { return ScratchDirectory() + "/" + name; }

std::string Written(const std::string& name, const std::string& bytes) {
  WriteBytes(Path(name), bytes);
  return Path(name);
}

// A block of `width` x `height` cells of one index.
GifImage Block(int left, int top, int width, int height, unsigned char index) {
  GifImage image;
  image.left = left;
  image.top = top;
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<size_t>(width) * height, index);
  return image;
}

// Every cell of the rectangle holds `digit`.
void ExpectBlock(const Frame& frame, int left, int top, int width, int height, char digit, const std::string& what) {
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      ASSERT_EQ(frame[y][x], digit) << what << " at column " << x << ", row " << y;
    }
  }
}

// How many cells are raised.
int Raised(const Frame& frame) {
  int count = 0;
  for (const std::string& row : frame)
    count += static_cast<int>(std::count_if(row.begin(), row.end(), [](char c) { return c != '0'; }));
  return count;
}

// The depths added up.
int Total(const Frame& frame) {
  int total = 0;
  for (const std::string& row : frame) {
    for (char c : row) total += c - '0';
  }
  return total;
}

char Deepest(const Frame& frame) {
  char most = '0';
  for (const std::string& row : frame) most = std::max(most, *std::max_element(row.begin(), row.end()));
  return most;
}

// A canvas of 40 x 20 pixels, one pixel a cell (--columns 40 --rows 20), in
// black, white and mid grey (depths 0, 5 and 3 once stretched over 0..5).
// Frame 1 is the whole canvas, black with a white and a grey square; frame
// 2 a white square disposed of to the background; frame 3, with a local map
// whose index 0 is white and 1 black (transparent), a square white on its
// right half only, put back as it was afterwards; frame 4 interlaced
// stripes, white on even rows.
TEST(FrameMap, AnimatedGifFramesAreComposedAsTheGifShowsThem) {
  const std::vector<unsigned char> palette = {0, 0, 0, 255, 255, 255, 128, 128, 128};
  GifImage first = Block(0, 0, 40, 20, 0);
  for (int y = 2; y < 10; ++y) std::fill_n(first.pixels.begin() + y * 40 + 2, 8, 1);
  for (int y = 12; y < 20; ++y) std::fill_n(first.pixels.begin() + y * 40 + 20, 8, 2);
  first.disposal = 1;
  GifImage second = Block(20, 2, 8, 8, 1);
  second.disposal = 2;
  GifImage third = Block(20, 12, 8, 8, 1);
  for (int y = 0; y < 8; ++y) std::fill_n(third.pixels.begin() + y * 8 + 4, 4, 0);
  third.palette = {255, 255, 255, 0, 0, 0};
  third.transparent = 1;
  third.disposal = 3;
  GifImage fourth = Block(30, 4, 6, 10, 0);
  for (int y = 0; y < 10; y += 2) std::fill_n(fourth.pixels.begin() + y * 6, 6, 1);
  fourth.interlaced = true;
  const std::string gif = Written("composed.gif", EncodeGif(40, 20, palette, {first, second, third, fourth}));
  RunResult run = RunMap({gif, "--columns", "40", "--rows", "20"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\f'), 3);
  const std::vector<Frame> frames = SplitFrames(run.out);
  ASSERT_EQ(frames.size(), 4u);
  for (const Frame& frame : frames) {
    ASSERT_EQ(frame.size(), 20u);
    for (const std::string& row : frame) ASSERT_EQ(row.size(), 40u);
  }
  // Frame 1: the two squares on black.
  ExpectBlock(frames[0], 2, 2, 8, 8, '5', "the white square");
  ExpectBlock(frames[0], 20, 12, 8, 8, '3', "the grey square");
  EXPECT_EQ(Raised(frames[0]), 128);
  // Frame 2 adds its square over what frame 1 left.
  ExpectBlock(frames[1], 2, 2, 8, 8, '5', "frame 1's square, kept");
  ExpectBlock(frames[1], 20, 2, 8, 8, '5', "frame 2's square");
  EXPECT_EQ(Raised(frames[1]), 192);
  // Frame 3: frame 2's square cleared to transparent, far; its own
  // transparent half shows the grey beneath, its other half is white in
  // its own colour map (black in the global one).
  ExpectBlock(frames[2], 20, 2, 8, 8, '0', "frame 2's square, disposed of");
  ExpectBlock(frames[2], 20, 12, 4, 8, '3', "the grey through the transparent half");
  ExpectBlock(frames[2], 24, 12, 4, 8, '5', "the local colour map's white");
  // Frame 4: frame 3's square back to the grey before it, and the
  // interlaced stripes on their rows.
  ExpectBlock(frames[3], 20, 12, 8, 8, '3', "the grey, put back");
  ExpectBlock(frames[3], 20, 2, 8, 8, '0', "frame 2's square, still gone");
  ExpectBlock(frames[3], 2, 2, 8, 8, '5', "frame 1's square, still kept");
  for (int y = 0; y < 10; ++y) ExpectBlock(frames[3], 30, 4 + y, 6, 1, y % 2 == 0 ? '5' : '0', "a stripe");
}

// A grey ramp as a still GIF and as a PNG.
TEST(FrameMap, AStillGifIsOneMapAsThePngIs) {
  const TestImage image = MakeImage(48, 90, 1, [](int x, int y) { return ((x * 5 + y * 3) % 256) / 255.0; });
  std::vector<unsigned char> greys;
  for (int v = 0; v < 256; ++v) greys.insert(greys.end(), 3, static_cast<unsigned char>(v));
  GifImage pixels = Block(0, 0, 48, 90, 0);
  for (int y = 0; y < 90; ++y) {
    for (int x = 0; x < 48; ++x) pixels.pixels[y * 48 + x] = static_cast<unsigned char>((x * 5 + y * 3) % 256);
  }
  const std::string gif = Written("still.gif", EncodeGif(48, 90, greys, {pixels}));
  const std::string png = Written("still.png", EncodePng(image, 0, 8, false));
  RunResult from_gif = RunMap({gif});
  RunResult from_png = RunMap({png});
  ASSERT_EQ(from_gif.status, 0) << from_gif.err;
  ASSERT_EQ(from_png.status, 0) << from_png.err;
  EXPECT_EQ(from_gif.out, from_png.out);
  // One frame of the picture's own shape, past 24 rows: no separator.
  EXPECT_EQ(from_gif.out.find('\f'), std::string::npos);
  EXPECT_EQ(SplitFrames(from_gif.out)[0].size(), 62u);  // round(66 * 90 / 48 / 2)
  // The same GIF through the standard input.
  EXPECT_EQ(RunMap({"-"}, gif).out, from_png.out);
}

TEST(FrameMap, SeveralPicturesAreFramesInTheirOrder) {
  // A tall PNG with a bright left half, a JPEG with a bright right half, a
  // GIF of two frames whose square moves down.
  const std::string left =
      Written("left.png", EncodePng(MakeImage(40, 80, 1, [](int x, int) { return x < 20; }), 0, 8, false));
  const std::string right =
      Written("right.jpg", EncodeJpeg(MakeImage(64, 32, 1, [](int x, int) { return x >= 32; }), false, 95));
  const std::vector<unsigned char> palette = {0, 0, 0, 255, 255, 255};
  GifImage top = Block(0, 0, 40, 20, 0);
  std::fill_n(top.pixels.begin() + 2 * 40 + 10, 20, 1);
  GifImage low = Block(10, 15, 20, 1, 1);
  const std::string moving = Written("moving.gif", EncodeGif(40, 20, palette, {top, low}));
  RunResult run = RunMap({left, right, moving, "--columns", "40"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<Frame> frames = SplitFrames(run.out);
  ASSERT_EQ(frames.size(), 4u);
  // The tall picture's 40 rows are held to a frame's 24; the others keep
  // their shape: round(40 * 32 / 64 / 2) and round(40 * 20 / 40 / 2).
  EXPECT_EQ(frames[0].size(), 24u);
  EXPECT_EQ(frames[1].size(), 10u);
  EXPECT_EQ(frames[2].size(), 10u);
  EXPECT_EQ(frames[3].size(), 10u);
  EXPECT_EQ(frames[0][5].substr(1, 39), std::string(19, '5') + std::string(20, '0'));
  EXPECT_EQ(frames[1][5].substr(1, 14), std::string(14, '0'));  // away from the JPEG's edge
  EXPECT_EQ(frames[1][5].substr(25, 14), std::string(14, '5'));
  // The GIF's line at pixel row 2, then a second at row 15 beside it.
  EXPECT_EQ(frames[2][1].substr(10, 20), std::string(20, '5'));
  EXPECT_EQ(frames[2][7], std::string(40, '0'));
  EXPECT_EQ(frames[3][1].substr(10, 20), std::string(20, '5'));
  EXPECT_EQ(frames[3][7].substr(10, 20), std::string(20, '5'));
  // Alone, the PNG is the plain map of its own shape, as ever.
  RunResult alone = RunMap({left, "--columns", "40"});
  ASSERT_EQ(alone.status, 0) << alone.err;
  EXPECT_EQ(alone.out.find('\f'), std::string::npos);
  EXPECT_EQ(SplitFrames(alone.out)[0].size(), 40u);
}

TEST(FrameMap, RowsPastAFramesAreRefused) {
  const std::string png = Written("rows.png", EncodePng(MakeImage(8, 8, 1, [](int, int) { return 1.0; }), 0, 8, false));
  const std::vector<unsigned char> palette = {0, 0, 0, 255, 255, 255};
  const std::string gif = Written("rows.gif", EncodeGif(8, 8, palette, {Block(0, 0, 8, 8, 1), Block(0, 0, 4, 4, 0)}));
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string reason;
  };
  const Case cases[] = {
      {{png, png, "--rows", "25"}, 2, "--rows 25: a map of several frames has at most 24 rows a frame"},
      {{gif, "--rows", "30"}, 2, "--rows 30: a map of several frames has at most 24 rows a frame"},
      {{"--text", "HI", "--scroll", "--rows", "25"}, 2, "at most 24 rows a frame"},
      {{"--text", "HI", "--frames", "10"}, 1, "--frames is for --text with --scroll or --rise"},
      {{png, "--rise"}, 1, "--rise is for --text"},
      {{"--text", "HI", "--rise", "--frames", "2"}, 1, "--frames 2: out of range (3..10000)"},
      {{"--text", "HI", "--rise", "--frames", "10001"}, 1, "out of range (3..10000)"},
  };
  for (const Case& c : cases) {
    RunResult run = RunMap(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.reason;
    EXPECT_TRUE(run.out.empty());
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
  }
  // 24 rows fit, and a still picture alone may have more.
  EXPECT_EQ(SplitFrames(RunMap({png, png, "--rows", "24"}).out).size(), 2u);
  EXPECT_EQ(SplitFrames(RunMap({png, "--rows", "30"}).out)[0].size(), 30u);
}

// Frame k + 1 is frame k moved one column to the left, inside the border.
void ExpectMovedLeft(const Frame& before, const Frame& after, size_t k) {
  ASSERT_EQ(before.size(), after.size());
  for (size_t y = 0; y < before.size(); ++y) {
    const std::string& row = before[y];
    ASSERT_EQ(after[y].substr(1, row.size() - 3), row.substr(2, row.size() - 3)) << "frame " << k + 1 << ", row " << y;
  }
}

TEST(FrameMap, ScrollingWordsTravelAColumnAFrame) {
  for (const std::vector<std::string>& font :
       {std::vector<std::string>{}, std::vector<std::string>{"--font", "standard.flf"}}) {
    std::vector<std::string> arguments = {"--text", "HELLO", "--scroll"};
    arguments.insert(arguments.end(), font.begin(), font.end());
    SCOPED_TRACE(font.empty() ? "outline font" : "FIGlet font");
    RunResult run = RunMap(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<Frame> frames = SplitFrames(run.out);
    ASSERT_GT(frames.size(), 66u);
    for (size_t k = 0; k + 1 < frames.size(); ++k) ExpectMovedLeft(frames[k], frames[k + 1], k);
    // It enters at the right edge and leaves at the left, the border
    // columns always far, and once on the way it shows all five letters.
    auto column_raised = [](const Frame& frame, size_t column) {
      return std::any_of(frame.begin(), frame.end(), [&](const std::string& row) { return row[column] != '0'; });
    };
    const size_t columns = frames[0][0].size();
    EXPECT_TRUE(column_raised(frames.front(), columns - 2));
    for (size_t c = 0; c + 2 < columns; ++c) EXPECT_FALSE(column_raised(frames.front(), c)) << c;
    EXPECT_TRUE(column_raised(frames.back(), 1));
    for (size_t c = 2; c < columns; ++c) EXPECT_FALSE(column_raised(frames.back(), c)) << c;
    bool whole = false;
    for (const Frame& frame : frames) whole = whole || RaisedParts(frame).size() == 5;
    EXPECT_TRUE(whole);
    for (const Frame& frame : frames) EXPECT_FALSE(column_raised(frame, 0) || column_raised(frame, columns - 1));
  }
  // Set frames spread the same way: the first and last as before.
  RunResult all = RunMap({"--text", "HELLO", "--scroll"});
  RunResult five = RunMap({"--text", "HELLO", "--scroll", "--frames", "5"});
  ASSERT_EQ(five.status, 0) << five.err;
  const std::vector<Frame> every = SplitFrames(all.out), few = SplitFrames(five.out);
  ASSERT_EQ(few.size(), 5u);
  EXPECT_EQ(few.front(), every.front());
  EXPECT_EQ(few.back(), every.back());
}

TEST(FrameMap, RisingWordsComeUpAndGoBack) {
  RunResult run = RunMap({"--text", "HELLO", "--rise"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<Frame> frames = SplitFrames(run.out);
  ASSERT_EQ(frames.size(), 24u);
  // Flat at both ends, the whole depth in the middle, up then down, the
  // fall the rise backwards; the words never move.
  EXPECT_EQ(Deepest(frames.front()), '0');
  EXPECT_EQ(Deepest(frames.back()), '0');
  EXPECT_EQ(Deepest(frames[11]), '5');
  EXPECT_LT(Total(frames[3]), Total(frames[8]));
  EXPECT_LT(Total(frames[8]), Total(frames[11]));
  RunResult still = RunMap({"--text", "HELLO"});
  EXPECT_EQ(frames[11], SplitFrames(still.out)[0]);
  for (size_t k = 0; k < frames.size(); ++k) {
    EXPECT_EQ(frames[k], frames[frames.size() - 1 - k]) << k;
    if (k > 0 && k <= 11) {
      EXPECT_GE(Total(frames[k]), Total(frames[k - 1])) << k;
    }
  }
  // Both at once: travelling as it rises and falls.
  RunResult both = RunMap({"--text", "HI", "--scroll", "--rise", "--frames", "9"});
  ASSERT_EQ(both.status, 0) << both.err;
  const std::vector<Frame> moving = SplitFrames(both.out);
  ASSERT_EQ(moving.size(), 9u);
  EXPECT_EQ(Deepest(moving.front()), '0');
  EXPECT_EQ(Deepest(moving[4]), '5');
  EXPECT_EQ(Deepest(moving.back()), '0');
}

}  // namespace
