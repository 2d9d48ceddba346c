// The frames of an ANSImation as the replay ends them (viewer/replay.h),
// copied from the screen, and kept for the outputs that show them all: the
// GIF and the web page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "screen/screen.h"

// One frame as it was shown: the screen's rows 1..25 in order.
struct Frame {
  uint8_t chars[kScreenRows][kScreenColumns];
  uint8_t attrs[kScreenRows][kScreenColumns];
  int rows;  // the lowest row holding a glyph, 0 when none
};

// Copies the screen a RowSink's `frame` was given.
void FrameCopy(Frame& frame, const Screen& screen, int rows);

// Longer ANSImations are refused by the GIF and the page: their frames are
// kept until the picture's width is known, at its end, 4 KB each.
constexpr uint64_t kMaxFrames = 10000;

struct FrameStore {
  std::vector<Frame> kept;  // the first kMaxFrames frames
  uint64_t count = 0;       // frames of the picture, kept or not
  int rows = 0;             // the most rows a frame holds
};

// Counts a frame, and keeps it while fewer than kMaxFrames are kept.
void FrameKeep(FrameStore& store, const Screen& screen, int rows);

// Counts a frame of `rows` rows made by other means than the replay (the
// reveal's shaded frames), and returns where to put its cells: a frame of
// blanks, or nullptr once kMaxFrames are kept.
Frame* FrameAdd(FrameStore& store, int rows);

// "the ANSImation has N frames, a GIF at most 10000" for `what` "a GIF".
std::string FramesTooMany(const FrameStore& store, const char* what);
