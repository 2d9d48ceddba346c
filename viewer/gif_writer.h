// The picture as a GIF through giflib: 8x16 pixels a cell in the 16 VGA
// colours and the code page 437 font libansilove draws its PNGs in (the
// font data the library exports), so that a GIF and the PNG of the same
// cells have the same pixels.
//
// A still picture is one image of all its rows, as its PNG; an ANSImation is
// an animated GIF of its frames, looping for ever (the NETSCAPE2.0
// extension), each frame the screen as it ended, down to the lowest row any
// frame holds. The picture is as wide as the replay: its width in cells
// times 8 pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "viewer/output_file.h"
#include "viewer/png_writer.h"
#include "viewer/replay.h"

// A GIF is at most 65535 pixels a side: 4095 rows of 16 pixels.
constexpr uint64_t kGifMaxRows = 4095;
// Longer ANSImations are refused: their frames are kept until the end,
// when the GIF's height is known, and each takes 4 KB.
constexpr uint64_t kGifMaxFrames = 10000;

struct GifCells {
  PngCells still;             // every row, as a still picture's image
  std::vector<Frame> frames;  // the frames kept, up to kGifMaxFrames
  uint64_t frame_count = 0;   // frames of the picture, kept or not
  int width = 0;              // columns, from the first frame
};

// Keeps one row of the picture (for a still picture's image).
void GifAddRow(GifCells& cells, const uint8_t* chars, const uint8_t* attrs, int width);

// Keeps one frame.
void GifAddFrame(GifCells& cells, const Frame& frame, int width);

// The delay of frame `index` (from 0) at `fps` frames a second, in the
// GIF's hundredths of a second: the delays add up to the time the frames
// take (at 30 fps: 3, 3, 4, 3, 3, 4 ...). Browsers slow a delay below 2, so
// none is shorter: past 50 fps every frame takes 2.
int GifFrameDelay(uint64_t index, int fps);

// Writes the GIF of the picture (one image for one frame, an animation at
// `fps` frames a second for more) to `out`, or returns false and the reason.
bool GifEncode(const GifCells& cells, int fps, OutputStream& out, std::string* error);
