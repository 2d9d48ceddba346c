// Frames copied from the screen and kept.
#include "viewer/frames.h"

#include <algorithm>
#include <cstring>
#include <string>

void FrameCopy(Frame& frame, const Screen& screen, int rows) {
  for (int row = 1; row <= kScreenRows; ++row) {
    std::memcpy(frame.chars[row - 1], ScreenRowChars(screen, row), kScreenColumns);
    std::memcpy(frame.attrs[row - 1], ScreenRowAttrs(screen, row), kScreenColumns);
  }
  frame.rows = rows;
}

void FrameKeep(FrameStore& store, const Screen& screen, int rows) {
  ++store.count;
  store.rows = std::max(store.rows, rows);
  if (store.kept.size() >= kMaxFrames) return;
  store.kept.emplace_back();
  FrameCopy(store.kept.back(), screen, rows);
}

std::string FramesTooMany(const FrameStore& store, const char* what) {
  return "the ANSImation has " + std::to_string(store.count) + " frames, " + what + " at most " +
         std::to_string(kMaxFrames);
}
