// zemta-view --reveal of ANSImations: zemta's still pictures of a plateau
// that moves from one to the next, joined into frames as an ANSImation
// draws them (the first whole, each further one after a cursor home: its
// header line again and its rows). Each frame must reveal as its still
// picture does, read from its own cells: the frame map, the shaded text,
// the GIF's images and the PNG.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "support/depth_compare.h"
#include "support/view_test_support.h"

namespace {

constexpr int kFrames = 4;
const std::string kSeparator = "\f\r\n";

// A map of `rows` rows, 66 columns: the far plane with a plateau of depth
// 3, eight columns wide, that starts 12 columns farther right each frame.
std::string PlateauMap(int rows, int frame) {
  std::string map;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < 66; ++c)
      map += r >= 2 && r < rows - 2 && c >= 6 + 12 * frame && c < 14 + 12 * frame ? '3' : '0';
    map += "\r\n";
  }
  return map;
}

// The stills joined as frames: each further one from its clear on, the
// clear turned into a cursor home.
std::string JoinAsFrames(const std::vector<std::string>& stills) {
  std::string joined = stills[0];
  for (size_t i = 1; i < stills.size(); ++i) {
    const size_t clear = stills[i].find("\x1b[2J");
    EXPECT_NE(clear, std::string::npos);
    joined += "\x1b[H" + stills[i].substr(clear + 4);
  }
  return joined;
}

std::vector<std::string> Split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + separator.size())
    parts.push_back(text.substr(from, at - from));
  parts.push_back(text.substr(from));
  return parts;
}

struct Setting {
  const char* name;
  std::vector<std::string> options;  // zemta's; --cross-eyed goes to the reveal too
  int width;                         // the view width
  int rows;                          // 24 fill the screen below the header line, which then scrolls off
  int separation;
};

const Setting kSettings[] = {
    {"default", {}, 79, 24, 12},
    {"marks, width 60", {"-fy", "-w60"}, 60, 24, 12},
    {"cross-eyed, short frames", {"--cross-eyed"}, 79, 10, 12},
};

// The maps, the still pictures and the ANSImation of a setting.
struct Made {
  std::vector<std::string> maps, stills;  // stills: the files' paths
  std::string animation;
  std::vector<std::string> reveal_options;
};

Made MakeFrames(const ScratchDir& dir, const Setting& s) {
  Made made;
  std::vector<std::string> pictures;
  for (int f = 0; f < kFrames; ++f) {
    const std::string map = dir.File("map" + std::to_string(f) + ".raw");
    made.maps.push_back(PlateauMap(s.rows, f));
    WriteBytes(map, made.maps.back());
    made.stills.push_back(dir.File("still" + std::to_string(f) + ".3d"));
    std::vector<std::string> options = s.options;
    options.insert(options.end(), {"--seed", std::to_string(11 + f)});
    MakePicture(map, made.stills.back(), options);
    pictures.push_back(ReadBytes(made.stills.back()));
  }
  made.animation = dir.File("anim.3d");
  WriteBytes(made.animation, JoinAsFrames(pictures));
  for (const std::string& o : s.options)
    if (o == "--cross-eyed") made.reveal_options.push_back(o);
  return made;
}

RunResult Reveal(const std::string& picture, const std::vector<std::string>& how, const Made& made) {
  std::vector<std::string> argv{ViewPath(), picture};
  argv.insert(argv.end(), how.begin(), how.end());
  argv.insert(argv.end(), made.reveal_options.begin(), made.reveal_options.end());
  RunResult r = RunProgram(argv);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  return r;
}

TEST(RevealFrames, FrameMapHoldsEachFramesDepth) {
  for (const Setting& s : kSettings) {
    SCOPED_TRACE(s.name);
    ScratchDir dir;
    const Made made = MakeFrames(dir, s);
    const std::string map = Reveal(made.animation, {"--reveal=map"}, made).out;
    // Frames between form feed lines, none after the last, CR LF throughout.
    const std::vector<std::string> frames = Split(map, kSeparator);
    ASSERT_EQ(frames.size(), static_cast<size_t>(kFrames)) << map;
    for (int f = 0; f < kFrames; ++f) {
      SCOPED_TRACE("frame " + std::to_string(f + 1));
      EXPECT_EQ(frames[f].find('\f'), std::string::npos);
      ASSERT_GE(frames[f].size(), 2u);
      EXPECT_EQ(frames[f].substr(frames[f].size() - 2), "\r\n");
      // Read from its own cells, as its still picture is.
      EXPECT_EQ(frames[f], Reveal(made.stills[f], {"--reveal=map"}, made).out);
      const std::vector<std::string> rows = MapRows(frames[f]);
      EXPECT_EQ(rows.size(), static_cast<size_t>(s.rows));
      const int carried = s.width - s.separation;
      // Crossed eyes leave the first map columns out, as a still's reveal does.
      const int skipped = made.reveal_options.empty() ? 0 : 5;
      std::vector<std::string> want = MapRows(made.maps[f]), got = rows;
      for (std::string& row : want) row.erase(0, skipped);
      for (std::string& row : got) row.erase(0, std::min<size_t>(row.size(), skipped));
      const DepthAgreement a = CompareDepths(want, got, carried - skipped);
      EXPECT_GE(a.Share(), kLeastShare) << a.Describe();
      EXPECT_GT(a.cells, 400);
    }
  }
}

TEST(RevealFrames, ShadedTextDrawsEachFrameFromTheTop) {
  const Setting& s = kSettings[1];
  ScratchDir dir;
  const Made made = MakeFrames(dir, s);
  Reveal(made.animation, {"--reveal", "--text", dir.File("anim.txt")}, made);
  const std::string text = ReadBytes(dir.File("anim.txt"));
  const std::vector<std::string> frames = Split(text, "\x1b[H");
  ASSERT_EQ(frames.size(), static_cast<size_t>(kFrames));
  for (int f = 0; f < kFrames; ++f) {
    SCOPED_TRACE("frame " + std::to_string(f + 1));
    EXPECT_EQ(frames[f], Reveal(made.stills[f], {"--reveal"}, made).out);
  }
  // On the standard output the same.
  EXPECT_EQ(Reveal(made.animation, {"--reveal"}, made).out, text);
}

struct GifCloser {
  void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};

uint32_t GifPixel(const GifFileType* gif, int index, int x, int y) {
  const SavedImage& image = gif->SavedImages[index];
  const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
  const GifColorType& c = map->Colors[image.RasterBits[y * image.ImageDesc.Width + x]];
  return (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue;
}

RgbImage Png(const std::string& path) {
  RgbImage image;
  EXPECT_TRUE(DecodePng(ReadBytes(path), &image)) << path;
  return image;
}

// The GIF's images are the PNGs of the stills' reveals, pixel for pixel;
// the PNG is the first frame's; the page plays every frame.
TEST(RevealFrames, GifPngAndPageShowTheShadedFrames) {
  const Setting& s = kSettings[0];
  ScratchDir dir;
  const Made made = MakeFrames(dir, s);
  Reveal(made.animation,
         {"--reveal", "--gif", dir.File("anim.gif"), "--png", dir.File("anim.png"), "--html", dir.File("anim.html")},
         made);
  int error = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpenFileName(dir.File("anim.gif").c_str(), &error));
  ASSERT_TRUE(gif) << GifErrorString(error);
  ASSERT_EQ(DGifSlurp(gif.get()), GIF_OK) << GifErrorString(gif->Error);
  ASSERT_EQ(gif->ImageCount, kFrames);
  for (int f = 0; f < kFrames; ++f) {
    SCOPED_TRACE("frame " + std::to_string(f + 1));
    const std::string png = dir.File("still" + std::to_string(f) + ".png");
    Reveal(made.stills[f], {"--reveal", "--png", png}, made);
    const RgbImage still = Png(png);
    const GifImageDesc& desc = gif->SavedImages[f].ImageDesc;
    ASSERT_EQ(desc.Width, still.width);
    ASSERT_EQ(desc.Height, still.height);
    EXPECT_EQ(still.height, 16 * s.rows);
    int differing = 0;
    for (int y = 0; y < still.height; ++y)
      for (int x = 0; x < still.width; ++x) differing += GifPixel(gif.get(), f, x, y) != still.At(x, y);
    EXPECT_EQ(differing, 0);
    if (f == 0) {
      EXPECT_EQ(Png(dir.File("anim.png")).pixels, still.pixels) << "the PNG is the first frame";
    }
  }
  const std::string page = ReadBytes(dir.File("anim.html"));
  EXPECT_EQ(Split(page, "<pre class=\"picture frame").size() - 1, static_cast<size_t>(kFrames));
}

TEST(RevealFrames, AFrameThatHidesNothingIsNamed) {
  ScratchDir dir;
  const Made made = MakeFrames(dir, kSettings[0]);
  std::string animation = ReadBytes(made.animation);
  // A frame of one word on a cleared screen after the first: no row of a
  // stereogram.
  const size_t second = animation.find("\x1b[H");
  ASSERT_NE(second, std::string::npos);
  animation.insert(second, "\x1b[2J\r\nIntermission\r\n");
  WriteBytes(dir.File("words.3d"), animation);
  const RunResult r = RunProgram({ViewPath(), dir.File("words.3d"), "--reveal=map", "--text", dir.File("words.raw")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("words.3d: frame 2: no repeating pattern"), std::string::npos) << r.err;
  EXPECT_FALSE(std::ifstream(dir.File("words.raw")).good()) << "no map is left behind";
}

// A still picture taller than the screen, ended by a cursor home: one
// frame, read from all its rows as before, those that scrolled off too.
TEST(RevealFrames, TallStillEndedByACursorHomeIsOnePicture) {
  ScratchDir dir;
  WriteBytes(dir.File("tall.raw"), PlateauMap(40, 1));
  MakePicture(dir.File("tall.raw"), dir.File("tall.3d"), {"--seed", "3"});
  const Made none;
  const std::string still = Reveal(dir.File("tall.3d"), {"--reveal=map"}, none).out;
  EXPECT_EQ(MapRows(still).size(), 40u);
  WriteBytes(dir.File("homed.3d"), ReadBytes(dir.File("tall.3d")) + "\x1b[H");
  EXPECT_EQ(Reveal(dir.File("homed.3d"), {"--reveal=map"}, none).out, still);
}

}  // namespace
