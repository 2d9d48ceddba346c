// Frames copied from the screen and kept.
#include "viewer/frames.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "support/pc_colours.h"

// Copies screens into frames and keeps them up to a limit. FrameKeep gets an empty slot from
// FrameAdd and fills it through FrameCopy, which copies the whole screen whatever `rows` says.
void FrameCopy(Frame& frame, const Screen& screen, int rows) {
  for (int row = 1; row <= kScreenRows; ++row) {
    std::memcpy(frame.chars[row - 1], ScreenRowChars(screen, row), kScreenColumns);
    std::memcpy(frame.attrs[row - 1], ScreenRowAttrs(screen, row), kScreenColumns);
  }
  frame.rows = rows;
}

Frame* FrameAdd(FrameStore& store, int rows) {
  // Counted before the limit is checked, so that FramesTooMany can name the full number.
  ++store.count;
  store.rows = std::max(store.rows, rows);
  if (store.kept.size() >= kMaxFrames) return nullptr;
  // The pointer returned lasts only until the next FrameAdd, which may move the vector's frames.
  Frame& frame = store.kept.emplace_back();
  std::memset(frame.chars, ' ', sizeof frame.chars);
  std::memset(frame.attrs, kDefaultAttribute, sizeof frame.attrs);
  frame.rows = rows;
  return &frame;
}

void FrameKeep(FrameStore& store, const Screen& screen, int rows) {
  if (Frame* frame = FrameAdd(store, rows)) FrameCopy(*frame, screen, rows);
}

std::string FramesTooMany(const FrameStore& store, const char* what) {
  return "the ANSImation has " + std::to_string(store.count) + " frames, " + what + " at most " +
         std::to_string(kMaxFrames);
}
