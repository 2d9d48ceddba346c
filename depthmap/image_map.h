// A picture file to a depth map: the one entry that both zemta-map and
// zemta use, so that a picture read by either gives the same map.
#pragma once

#include <cstdio>
#include <string>

#include "depthmap/depth_grid.h"
#include "depthmap/image_format.h"
#include "depthmap/map_sizing.h"
#include "support/byte_source.h"

// Reads the picture in `source` (told by its first bytes) into a map.
// Returns false with the reason in `error` when it is no picture or cannot
// be read whole.
bool ImageToMap(ByteSource& source, const MapSizing& sizing, DepthGrid& grid, std::string& error);

// The same from a file ("-" is the standard input); the reason then also
// covers a file that cannot be opened.
bool ImageFileToMap(const std::string& path, const MapSizing& sizing, DepthGrid& grid, std::string& error);

// The digit map `zemta-map IMAGE` writes for the picture in `source`, made
// for a picture of view_width columns starting with separation S (12, or
// the message length up to 20), as text with CR LF line ends. The source is
// read to its end, not closed (its first bytes may already be waiting,
// looked at).
bool ImageSourceToDigitMap(ByteSource& source, int view_width, int separation, std::string& text, std::string& error);
