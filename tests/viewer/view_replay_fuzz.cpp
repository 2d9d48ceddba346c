// Fuzz target: any bytes through the replay, in two pieces split where the
// first byte says, and every row handed on through the text and page
// writers. The replay must hand on rows of its width only, each row's text
// must hold no control byte but its colour sequences, and the same bytes in
// one piece must give the same rows.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/buffered_writer.h"
#include "viewer/html_writer.h"
#include "viewer/replay.h"
#include "viewer/text_writer.h"

namespace {

struct Collected {
  std::string cells;
  int width;
  BufferedWriter* text;
};

void Take(void* context, const uint8_t* chars, const uint8_t* attrs, int width) {
  auto& c = *static_cast<Collected*>(context);
  if (width != c.width) std::abort();
  c.cells.append(reinterpret_cast<const char*>(chars), width);
  c.cells.append(reinterpret_cast<const char*>(attrs), width);
  if (c.text) {
    size_t before = c.text->length;
    TextWriteRow(*c.text, chars, attrs, width);
    HtmlWriteRow(*c.text, chars, attrs, width);
    for (size_t i = before; i < c.text->length; ++i) {
      unsigned char b = static_cast<unsigned char>(c.text->buffer[i]);
      if (b < 0x20 && b != 27 && b != '\n') std::abort();
    }
    c.text->length = before;
  }
}

std::string Run(const uint8_t* data, size_t size, int width, size_t split, BufferedWriter* text) {
  Collected c{{}, width, text};
  Replay replay;
  ReplayStart(replay, width);
  RowSink sink{Take, &c};
  ReplayFeed(replay, data, split, sink);
  ReplayFeed(replay, data + split, size - split, sink);
  ReplayFinish(replay, sink);
  return c.cells;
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
  std::string pieces = Run(data, size, width, split, &text);
  std::string whole = Run(data, size, width, size, nullptr);
  if (pieces != whole) std::abort();
  return 0;
}
