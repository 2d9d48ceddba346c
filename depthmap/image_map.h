// A picture file to a depth map: the one entry that both zemta-map and
// zemta use, so that a picture read by either gives the same map.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "depthmap/depth_grid.h"
#include "depthmap/image_format.h"
#include "depthmap/map_sizing.h"
#include "support/byte_source.h"

// Reads the picture in `source` (told by its first bytes) and appends its
// maps to `frames`: one for a still picture, one per frame for an animated
// GIF. `several`: they are frames of a map with others besides these; the
// rows of each are then held to a frame's (kMaxFrameRows), and rows set
// past that are refused with `rows_refused` set. Returns false with the
// reason in `error` when it is no picture or cannot be read whole.
bool ImageToFrames(ByteSource& source, const MapSizing& sizing, bool several, std::vector<DepthGrid>& frames,
                   std::string& error, bool* rows_refused = nullptr);

// The same from a file ("-" is the standard input); the reason then also
// covers a file that cannot be opened.
bool ImageFileToFrames(const std::string& path, const MapSizing& sizing, bool several, std::vector<DepthGrid>& frames,
                       std::string& error, bool* rows_refused = nullptr);

// One picture into one map; an animated GIF of several frames is refused.
bool ImageToMap(ByteSource& source, const MapSizing& sizing, DepthGrid& grid, std::string& error);

// The same from a file ("-" is the standard input); the reason then also
// covers a file that cannot be opened.
bool ImageFileToMap(const std::string& path, const MapSizing& sizing, DepthGrid& grid, std::string& error);

// The text of a frame map: each frame's digits, a form feed line between
// frames; one frame is the plain map.
std::string FrameMapText(const std::vector<DepthGrid>& frames);

// The digit map `zemta-map IMAGE` writes for the picture in `source` (the
// frame map of an animated GIF), made
// for a picture of view_width columns starting with separation S (12, or
// the message length up to 20), as text with CR LF line ends. The source is
// read to its end, not closed (its first bytes may already be waiting,
// looked at).
bool ImageSourceToDigitMap(ByteSource& source, int view_width, int separation, std::string& text, std::string& error);
