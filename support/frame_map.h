// Frame maps: a text depth map that holds the frames of a moving picture,
// one after another, each ended by a line that holds a form feed and
// nothing else (its line end as the map's other lines). A map without such
// a line is one frame, a still picture, and has no limit on its rows; a
// frame of a map with several has at most kMaxFrameRows rows, the screen
// below the picture's header line. zemta reads them, zemta-map and
// zemta-view --reveal=map write them: the three agree through this header.
#pragma once

constexpr char kFrameBreak = '\f';
constexpr int kMaxFrameRows = 24;

// Whether a map line (without its line end) ends a frame.
constexpr bool IsFrameBreak(const char* line, int length) { return length == 1 && line[0] == kFrameBreak; }
