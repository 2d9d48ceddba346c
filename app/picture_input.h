// A picture given as the depth map. When the map's first bytes are those
// of a PNG, JPEG or Netpbm picture, the picture is made into a digit map
// exactly as zemta-map makes it for the same view width and starting
// separation (the depthmap library does it for both), and the rows are
// then read from that map. A text map is read as it always was. This is the
// look the generator takes at every map of the program's pictures
// (PictureSettings::prepare_map): the generator itself reads text maps only.
#pragma once

#include <string>

#include "support/byte_source.h"

// Returns 0, or the error code when a picture could not be read whole (EIO,
// with what was wrong with it in `reason`) or its map could not be set up.
// A map that cannot be read at all is left to the row loop to report, as
// before. A read stopped through the map's cancel descriptor gives up too
// (the picture is stopped then, and the result is of no account).
int ReadPictureAsMap(ByteSource& map, int view_width, int separation, std::string& reason);
