// GIF pictures, still and animated, through giflib, read record by record:
// each image of the file is one frame, drawn over the canvas the frames
// before it left (the logical screen, transparent at first), where its
// transparent colour leaves the canvas as it was; the frame's disposal
// then readies the canvas for the next one (none or 1: kept; 2: its
// rectangle cleared to transparent, the background browsers show; 3: its
// rectangle put back as it was before the frame). Each composed canvas
// becomes a map exactly as a still picture of the same pixels does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "depthmap/depth_grid.h"
#include "depthmap/map_sizing.h"
#include "support/byte_source.h"

// The work a GIF may ask for: the pixels its frames decode plus those of
// the canvas turned into a map once per frame, over all its frames (a
// 640 x 480 canvas for about 430 frames, 320 x 240 for about 1700). The
// largest canvas a picture may have is then read for a frame or two, in
// about a second at the most.
constexpr uint64_t kMaxGifWork = uint64_t{1} << 28;

// Reads the GIF in `source` and appends one map per frame to `frames`.
// `several`: the maps are frames of a map with others besides this
// picture's. A map of several frames has at most kMaxFrameRows rows a
// frame: the rows from the aspect are held to that, and rows set past it
// are refused with `rows_refused` set. False with the reason: damage
// ("corrupt GIF", "truncated"), "too large" (the canvas past the pixel
// limits of every picture), "too much work" (more than kMaxFrames frames,
// or past kMaxGifWork), "out of memory".
// `work_limit` stands in for kMaxGifWork where a caller must bound the work
// tighter (a fuzzer's run, whose instrumented build is many times slower).
bool ReadGif(ByteSource& source, const MapSizing& sizing, bool several, std::vector<DepthGrid>& frames,
             std::string& error, bool& rows_refused, uint64_t work_limit = kMaxGifWork);
