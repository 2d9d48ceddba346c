// The picture as a GIF through giflib: 8x16 pixels a cell in the 16 VGA
// colours and the code page 437 font libansilove draws its PNGs in (the
// font data the library exports), so that a GIF and the PNG of the same
// cells have the same pixels.
//
// A still picture is one image of the rows its PNG holds, as wide; an
// ANSImation is an animated GIF of its frames, looping for ever (the
// NETSCAPE2.0 extension), each frame the screen as it ended, as wide as the
// PNG and down to the lowest row any frame holds.
#pragma once

#include <cstdint>
#include <string>

#include "support/buffered_writer.h"
#include "viewer/frames.h"
#include "viewer/png_writer.h"

// A GIF is at most 65535 pixels a side: 4095 rows of 16 pixels.
constexpr uint64_t kGifMaxRows = 4095;

// The delay of frame `index` (from 0) at `fps` frames a second, in the
// GIF's hundredths of a second: the delays add up to the time the frames
// take (at 30 fps: 3, 4, 3, 3, 4, 3 ...). Browsers slow a delay below 2, so
// none is shorter: past 50 fps every frame takes 2.
int GifFrameDelay(uint64_t index, int fps);

// Writes the GIF of a still picture's rows (PngAddRow's cells) to `out`, or
// returns false and the reason.
bool GifEncodeStill(const PngCells& rows, BufferedWriter& out, std::string* error);

// Writes the GIF of an ANSImation's frames, `width` columns of each (1..80),
// at `fps` frames a second, or returns false and the reason.
bool GifEncodeFrames(const FrameStore& frames, int width, int fps, BufferedWriter& out, std::string* error);
