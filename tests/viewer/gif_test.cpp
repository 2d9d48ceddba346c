// zemta-view --gif, read back with giflib: an ANSImation's frames, their
// delays and the loop, the pixels in the VGA colours and libansilove's
// font; a still picture's one image, pixel for pixel its PNG.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <memory>

#include "sauce/sauce.h"
#include "support/view_test_support.h"
#include "viewer/gif_writer.h"

namespace {

struct GifCloser {
  void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using Gif = std::unique_ptr<GifFileType, GifCloser>;

Gif ReadGif(const std::string& path) {
  int error = 0;
  Gif gif(DGifOpenFileName(path.c_str(), &error));
  EXPECT_TRUE(gif) << path << ": " << GifErrorString(error);
  if (gif && DGifSlurp(gif.get()) != GIF_OK) {
    ADD_FAILURE() << path << ": " << GifErrorString(gif->Error);
    return nullptr;
  }
  return gif;
}

// The colour of pixel (x, y) of image `index` as 0xRRGGBB.
uint32_t Pixel(const GifFileType* gif, int index, int x, int y) {
  const SavedImage& image = gif->SavedImages[index];
  const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
  int at = image.RasterBits[y * image.ImageDesc.Width + x];
  const GifColorType& c = map->Colors[at];
  return (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue;
}

// Whether the file loops for ever: NETSCAPE2.0 with a loop count of 0.
bool LoopsForEver(const GifFileType* gif) {
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    for (int e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& app = image.ExtensionBlocks[e];
      const ExtensionBlock& data = image.ExtensionBlocks[e + 1];
      if (app.Function == APPLICATION_EXT_FUNC_CODE && app.ByteCount == 11 &&
          std::string(reinterpret_cast<const char*>(app.Bytes), 11) == "NETSCAPE2.0" &&
          data.Function == CONTINUE_EXT_FUNC_CODE && data.ByteCount == 3 && data.Bytes[0] == 1)
        return data.Bytes[1] == 0 && data.Bytes[2] == 0;
    }
  }
  return false;
}

// Three frames of full blocks (character 219) drawn over each other from
// the cursor home, and a fourth after a clear: red, green and blue words
// on two rows, then yellow on one.
const std::string kAnimation =
    "\x1b[2J\x1b[31m\xdb\xdb\xdb RED\r\n\xdb\x1b[H"
    "\x1b[32m\xdb\xdb\xdb GREEN\r\n\xdb\x1b[1;1H"
    "\x1b[34m\xdb\xdb\xdb BLUE\r\n\xdb"
    "\x1b[2J\x1b[1;33m\xdb\xdb\xdb YELLOW";

TEST(Gif, AnimationFramesDelaysLoopAndColours) {
  ScratchDir dir;
  WriteBytes(dir.File("anim.ans"), kAnimation);
  struct Run {
    int fps;
    bool full;
  };
  for (const Run& r : {Run{10, false}, Run{4, true}}) {
    SCOPED_TRACE("fps " + std::to_string(r.fps) + (r.full ? ", --full" : ""));
    std::string gif_path = dir.File("anim-" + std::to_string(r.fps) + ".gif");
    std::vector<std::string> argv{ViewPath(), dir.File("anim.ans"), "--gif", gif_path, "--fps", std::to_string(r.fps)};
    if (r.full) argv.push_back("--full");
    RunResult run = RunProgram(argv);
    ASSERT_EQ(run.status, 0) << run.err;
    Gif gif = ReadGif(gif_path);
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->ImageCount, 4);
    // As wide as the PNG: the widest row drawn (YELLOW's 10 cells) of 8
    // pixels, or all 80 cells; the most rows a frame holds (2) of 16.
    const int width = r.full ? 640 : 80;
    EXPECT_EQ(gif->SWidth, width);
    EXPECT_EQ(gif->SHeight, 32);
    EXPECT_TRUE(LoopsForEver(gif.get()));
    const uint32_t colours[4] = {kVga[4], kVga[2], kVga[1], kVga[14]};
    for (int i = 0; i < 4; ++i) {
      GraphicsControlBlock control;
      ASSERT_EQ(DGifSavedExtensionToGCB(gif.get(), i, &control), GIF_OK);
      EXPECT_EQ(control.DelayTime, 100 / r.fps) << "frame " << i;
      const GifImageDesc& desc = gif->SavedImages[i].ImageDesc;
      EXPECT_EQ(desc.Width, width);
      EXPECT_EQ(desc.Height, 32);
      // The middle of the first cell is the frame's colour, the cell after
      // the three blocks black.
      EXPECT_EQ(Pixel(gif.get(), i, 4, 8), colours[i]) << "frame " << i;
      EXPECT_EQ(Pixel(gif.get(), i, 3 * 8 + 4, 8), 0u) << "frame " << i;
    }
    // The second row's block stays through the homes and goes with the clear.
    EXPECT_EQ(Pixel(gif.get(), 2, 4, 16 + 8), kVga[1]);
    EXPECT_EQ(Pixel(gif.get(), 3, 4, 16 + 8), 0u);
  }
}

// A still picture's GIF is one image with exactly its PNG's pixels: the
// same cells in the same font and colours, blinking or not.
TEST(Gif, StillPictureIsItsPng) {
  std::string art = "\x1b[2J";
  for (int colour = 0; colour < 16; ++colour) {
    static const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    art += std::string("\x1b[0") + (colour >= 8 ? ";1" : "") + ";3" + std::to_string(kAnsi[colour & 7]) + ";4" +
           std::to_string(kAnsi[(colour + 3) & 7]) + "m";
    for (int code = 0; code < 16; ++code) {
      int c = colour * 16 + code;
      // Codes the replay acts on are drawn as others.
      art += static_cast<char>(c == 7 || c == 8 || c == 10 || c == 13 || c == 26 || c == 27 ? '#' : c);
    }
    art += "\r\n";
  }
  // Blinking cells on each background: a still picture draws the cell's own
  // background, black included.
  for (int background = 0; background < 8; ++background) art += "\x1b[0;5;4" + std::to_string(background) + "mB\xdb ";
  ScratchDir dir;
  WriteBytes(dir.File("still.ans"), art);
  RunResult run =
      RunProgram({ViewPath(), dir.File("still.ans"), "--gif", dir.File("still.gif"), "--png", dir.File("still.png")});
  ASSERT_EQ(run.status, 0) << run.err;
  Gif gif = ReadGif(dir.File("still.gif"));
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->ImageCount, 1);
  EXPECT_FALSE(LoopsForEver(gif.get()));
  RgbImage png;
  ASSERT_TRUE(DecodePng(ReadBytes(dir.File("still.png")), &png));
  ASSERT_EQ(gif->SWidth, png.width);
  ASSERT_EQ(gif->SHeight, png.height);
  ASSERT_EQ(png.height, 17 * 16);
  int differing = 0;
  for (int y = 0; y < png.height; ++y)
    for (int x = 0; x < png.width; ++x) differing += Pixel(gif.get(), 0, x, y) != png.At(x, y);
  EXPECT_EQ(differing, 0);
  // The blank after the first blinking block is black, as on the console.
  EXPECT_EQ(png.At(2 * 8 + 4, 16 * 16 + 8), 0u);
}

// The width of a SAUCE record sets the GIF's, as the PNG's.
TEST(Gif, WidthOfTheSauceRecord) {
  std::string picture = "\x1b[31m\xdb\x1b[Hx\x1b[H\x1b[32m\xdb";
  SauceFields fields{"t", "", "", "20260101", static_cast<uint32_t>(picture.size()), 40, 1};
  ScratchDir dir;
  WriteBytes(dir.File("narrow.ans"), picture + SauceAppendix(fields));
  RunResult run = RunProgram({ViewPath(), dir.File("narrow.ans"), "--gif", dir.File("narrow.gif")});
  ASSERT_EQ(run.status, 0) << run.err;
  Gif gif = ReadGif(dir.File("narrow.gif"));
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->ImageCount, 3);
  EXPECT_EQ(gif->SWidth, 320);
  EXPECT_EQ(gif->SHeight, 16);
  EXPECT_EQ(Pixel(gif.get(), 2, 4, 8), kVga[2]);
}

TEST(Gif, DelaysAddUpToTheFrameRate) {
  struct Case {
    int fps;
    std::vector<int> delays;
  };
  for (const Case& c : std::vector<Case>{
           {10, {10, 10, 10}}, {1, {100, 100}}, {30, {3, 4, 3, 3, 4, 3}}, {50, {2, 2, 2}}, {60, {2, 2, 2}}}) {
    std::vector<int> got;
    for (size_t i = 0; i < c.delays.size(); ++i) got.push_back(GifFrameDelay(i, c.fps));
    EXPECT_EQ(got, c.delays) << c.fps << " fps";
  }
}

}  // namespace
