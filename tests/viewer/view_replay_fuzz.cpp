// Fuzz target: any bytes through the replay, in two pieces split where the
// first byte says, and every row handed on through the text and page
// writers. The replay must hand on rows of its width only, each row's text
// must hold no control byte but its colour sequences, and the same bytes in
// one piece must give the same rows. The frames too: at least one, each
// within the screen, the same in one piece, in two and a frame at a time
// (ReplayFeedFrame, which stops at each frame's end), and each frame's page
// free of control bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/buffered_writer.h"
#include "viewer/frames.h"
#include "viewer/html_writer.h"
#include "viewer/replay.h"
#include "viewer/text_writer.h"

namespace {

struct Collected {
  std::string cells;
  std::string frames;  // each frame's rows count, then its cells
  uint64_t frame_count = 0;
  int width;
  BufferedWriter* text;
};

// No control byte but ESC and LF from `from` on.
void CheckClean(const BufferedWriter& out, size_t from) {
  for (size_t i = from; i < out.length; ++i) {
    unsigned char b = static_cast<unsigned char>(out.buffer[i]);
    if (b < 0x20 && b != 27 && b != '\n') std::abort();
  }
}

void TakeFrame(void* context, const Screen& screen, int width, int rows) {
  auto& c = *static_cast<Collected*>(context);
  if (width != c.width || rows < 0 || rows > kScreenRows) std::abort();
  ++c.frame_count;
  Frame frame;
  FrameCopy(frame, screen, rows);
  c.frames += static_cast<char>(rows);
  for (int row = 0; row < kScreenRows; ++row) {
    c.frames.append(reinterpret_cast<const char*>(frame.chars[row]), width);
    c.frames.append(reinterpret_cast<const char*>(frame.attrs[row]), width);
  }
  if (c.text) {
    size_t before = c.text->length;
    HtmlWriteFrame(*c.text, frame, width, c.frame_count == 1);
    CheckClean(*c.text, before);
    c.text->length = before;
  }
}

void Take(void* context, const uint8_t* chars, const uint8_t* attrs, int width) {
  auto& c = *static_cast<Collected*>(context);
  if (width != c.width) std::abort();
  c.cells.append(reinterpret_cast<const char*>(chars), width);
  c.cells.append(reinterpret_cast<const char*>(attrs), width);
  if (c.text) {
    size_t before = c.text->length;
    TextWriteRow(*c.text, chars, attrs, width);
    HtmlWriteRow(*c.text, chars, attrs, width);
    CheckClean(*c.text, before);
    c.text->length = before;
  }
}

// The rows, then the frames, of a replay in two pieces split at `split`,
// or a frame at a time when `by_frames`.
std::string Run(const uint8_t* data, size_t size, int width, size_t split, BufferedWriter* text, bool by_frames) {
  Collected c;
  c.width = width;
  c.text = text;
  Replay replay;
  ReplayStart(replay, width);
  RowSink sink{Take, &c, TakeFrame};
  if (by_frames) {
    size_t at = 0;
    while (at < size) {
      uint64_t before = c.frame_count;
      at += ReplayFeedFrame(replay, data + at, size - at, sink);
      if (c.frame_count != before + (replay.frame_ended ? 1 : 0)) std::abort();
      if (!replay.frame_ended) break;
    }
  } else {
    ReplayFeed(replay, data, split, sink);
    ReplayFeed(replay, data + split, size - split, sink);
  }
  ReplayFinish(replay, sink);
  if (c.frame_count == 0 || c.frame_count != replay.frames) std::abort();
  return c.cells + '|' + c.frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  int width = data[0] % 2 ? 80 : 1 + data[0] % 80;
  size_t split = size > 2 ? data[1] % (size - 1) : 0;
  data += 2;
  size -= 2;
  if (split > size) split = size;
  BufferedWriter text;
  BufferedOpen(text, -1, 1 << 16);
  std::string pieces = Run(data, size, width, split, &text, false);
  std::string whole = Run(data, size, width, size, nullptr, false);
  std::string frames = Run(data, size, width, size, nullptr, true);
  if (pieces != whole || frames != whole) std::abort();
  return 0;
}
