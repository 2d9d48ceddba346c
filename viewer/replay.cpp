// The replay of an ANSI picture on the console model: a parser that keeps
// its place between pieces of the file, and the PC console's way of putting
// characters, moving the cursor and scrolling.
#include "viewer/replay.h"

#include <algorithm>

#include "support/pc_colours.h"

namespace {

void UpdateAttribute(Replay& r) {
  r.screen.attribute = MakeAttribute(r.foreground | (r.bold ? kBrightBit : 0), r.background, r.blink);
}

// Cursor one row down; on the last row the top row leaves the screen, is
// handed on, and the screen scrolls.
void LineFeed(Replay& r, const RowSink& sink) {
  Screen& s = r.screen;
  if (s.row < kScreenRows) {
    ++s.row;
    return;
  }
  sink.row(sink.context, ScreenRowChars(s, 1), ScreenRowAttrs(s, 1), r.width);
  ScreenScroll(s);
  if (r.lowest > 0) --r.lowest;
}

// Shows a glyph at the cursor in the current colours; after the last column
// the cursor goes on to the start of the next row at once.
inline void PutGlyph(Replay& r, uint8_t code, const RowSink& sink) {
  Screen& s = r.screen;
  int index = ScreenRowIndex(s, s.row);
  s.chars[index][s.column - 1] = code;
  s.attrs[index][s.column - 1] = s.attribute;
  r.drawn = true;
  if (s.row > r.lowest) r.lowest = s.row;
  if (s.column > r.widest) r.widest = s.column;
  if (s.column < r.width) {
    ++s.column;
  } else {
    s.column = 1;
    LineFeed(r, sink);
  }
}

void SelectGraphicRendition(Replay& r) {
  int count = std::min(r.parameter_count, kReplayMaxParameters);
  for (int i = 0; i < count; ++i) {
    int p = r.parameters[i];
    if (p == 0) {
      r.foreground = 7;
      r.background = 0;
      r.bold = false;
      r.blink = false;
    } else if (p == 1) {
      r.bold = true;
    } else if (p == 5) {
      r.blink = true;
    } else if (p >= 30 && p <= 37) {
      r.foreground = static_cast<uint8_t>(PcColour(p - 30));
    } else if (p >= 40 && p <= 47) {
      r.background = static_cast<uint8_t>(PcColour(p - 40));
    }
  }
  UpdateAttribute(r);
}

// The screen as it stands ends a frame, when something was drawn on it
// since the last one ended.
void EndFrame(Replay& r, const RowSink& sink) {
  if (!r.drawn) return;
  if (sink.frame) sink.frame(sink.context, r.screen, r.width, r.lowest);
  ++r.frames;
  r.drawn = false;
  r.frame_ended = true;
}

// ESC[J: blanks from the cursor to the end of the screen, in the current
// colours; the cursor stays.
void EraseBelow(Replay& r) {
  Screen& s = r.screen;
  const int row = s.row;
  const int column = s.column;
  ScreenClearToLineEnd(s);
  s.column = 1;
  for (s.row = row + 1; s.row <= kScreenRows; ++s.row) ScreenClearToLineEnd(s);
  s.row = row;
  s.column = column;
  const int kept = column > 1 ? row : row - 1;
  if (r.lowest > kept) r.lowest = kept;
}

void ExecuteControlSequence(Replay& r, uint8_t final, const RowSink& sink) {
  Screen& s = r.screen;
  int first = r.parameters[0];
  int count = first > 0 ? first : 1;
  switch (final) {
    case 'H':
    case 'f': {
      // Row and column from 1; a missing or 0 parameter is 1.
      int second = r.parameter_count >= 2 && r.parameters[1] > 0 ? r.parameters[1] : 1;
      if (count == 1 && second == 1) EndFrame(r, sink);
      ScreenMoveCursor(s, std::min(second, r.width), count);
      break;
    }
    case 'A': s.row = std::max(1, s.row - count); break;
    case 'C': s.column = std::min(r.width, s.column + count); break;
    case 'J':
      if (first == 2) {
        EndFrame(r, sink);
        ScreenClear(s);
        r.lowest = 0;
      } else if (first == 0) {
        EraseBelow(r);
      }
      break;
    case 'm': SelectGraphicRendition(r); break;
    default: break;
  }
}

// A byte read outside any escape sequence.
inline void TextByte(Replay& r, uint8_t c, const RowSink& sink) {
  switch (c) {
    case 7:  // the bell shows nothing
      return;
    case 8:
      if (r.screen.column > 1) --r.screen.column;
      return;
    case 10: LineFeed(r, sink); return;
    case 13: r.screen.column = 1; return;
    case 26: r.mode = ReplayMode::kEnded; return;
    case 27: r.mode = ReplayMode::kEscape; return;
    default: PutGlyph(r, c, sink); return;
  }
}

void StartControlSequence(Replay& r) {
  r.mode = ReplayMode::kCsi;
  r.csi_ignored = false;
  r.parameter_count = 1;
  r.parameters[0] = 0;
}

// One byte in any mode but text.
void SequenceByte(Replay& r, uint8_t c, const RowSink& sink) {
  if (c == 26) {
    r.mode = ReplayMode::kEnded;
    return;
  }
  switch (r.mode) {
    case ReplayMode::kEscape:
      if (c == '[') {
        StartControlSequence(r);
      } else if (c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_') {
        r.mode = ReplayMode::kString;
      } else if (c >= 0x20 && c <= 0x2F) {
        r.mode = ReplayMode::kIntermediate;
      } else if (c == 27) {
        // a new escape starts
      } else if (c >= 0x30 && c <= 0x7E) {
        r.mode = ReplayMode::kText;  // a two-byte sequence, dropped
      } else {
        r.mode = ReplayMode::kText;  // not a sequence: the byte stands for itself
        TextByte(r, c, sink);
      }
      return;
    case ReplayMode::kIntermediate:
      if (c >= 0x20 && c <= 0x2F) return;
      r.mode = ReplayMode::kText;
      if (c == 27) {
        r.mode = ReplayMode::kEscape;
      } else if (c < 0x30 || c > 0x7E) {
        TextByte(r, c, sink);
      }
      return;
    case ReplayMode::kCsi:
      if (c >= '0' && c <= '9') {
        int& p = r.parameters[std::min(r.parameter_count, kReplayMaxParameters) - 1];
        p = std::min(p * 10 + (c - '0'), kReplayParameterLimit);
      } else if (c == ';') {
        if (r.parameter_count < kReplayMaxParameters) {
          r.parameters[r.parameter_count++] = 0;
        } else {
          // Parameters past the last kept one are read and dropped.
          r.parameter_count = kReplayMaxParameters + 1;
        }
      } else if (c >= 0x40 && c <= 0x7E) {
        r.mode = ReplayMode::kText;
        if (!r.csi_ignored && r.parameter_count <= kReplayMaxParameters) ExecuteControlSequence(r, c, sink);
      } else if ((c >= 0x20 && c <= 0x2F) || (c >= 0x3A && c <= 0x3F)) {
        r.csi_ignored = true;  // intermediate bytes or a private marker
      } else if (c == 27) {
        r.mode = ReplayMode::kEscape;
      } else {
        r.mode = ReplayMode::kText;  // the sequence is broken off
        TextByte(r, c, sink);
      }
      return;
    case ReplayMode::kString:
      if (c == 7 || c == 0x18) {
        r.mode = ReplayMode::kText;
      } else if (c == 27) {
        r.mode = ReplayMode::kStringEscape;
      }
      return;
    case ReplayMode::kStringEscape:
      if (c == '\\') {
        r.mode = ReplayMode::kText;
      } else {
        r.mode = ReplayMode::kEscape;
        SequenceByte(r, c, sink);
      }
      return;
    case ReplayMode::kText:
    case ReplayMode::kEnded: return;
  }
}

}  // namespace

void ReplayStart(Replay& r, int width) {
  ScreenReset(r.screen);
  r.width = width >= 1 && width <= kScreenColumns ? width : kScreenColumns;
  r.lowest = 0;
  r.widest = 0;
  r.frames = 0;
  r.drawn = false;
  r.frame_ended = false;
  r.mode = ReplayMode::kText;
  r.csi_ignored = false;
  r.parameter_count = 0;
  std::fill(r.parameters, r.parameters + kReplayMaxParameters, 0);
  r.foreground = 7;
  r.background = 0;
  r.bold = false;
  r.blink = false;
  UpdateAttribute(r);
}

namespace {

// Replays bytes until the end, or until a frame ends when `stop_at_frame`.
// Returns how many it took.
inline size_t Feed(Replay& r, const uint8_t* data, size_t size, const RowSink& sink, bool stop_at_frame) {
  const uint8_t* p = data;
  const uint8_t* end = data + size;
  while (p < end) {
    if (r.mode == ReplayMode::kText) {
      // The common case first: a colour sequence of one or two digits.
      if (p[0] == 27 && end - p >= 5 && p[1] == '[' && p[2] >= '0' && p[2] <= '9') {
        if (p[3] == 'm') {
          r.parameter_count = 1;
          r.parameters[0] = p[2] - '0';
          SelectGraphicRendition(r);
          p += 4;
          continue;
        }
        if (p[3] >= '0' && p[3] <= '9' && p[4] == 'm') {
          r.parameter_count = 1;
          r.parameters[0] = (p[2] - '0') * 10 + (p[3] - '0');
          SelectGraphicRendition(r);
          p += 5;
          continue;
        }
      }
      TextByte(r, *p++, sink);
    } else if (r.mode == ReplayMode::kEnded) {
      break;
    } else {
      SequenceByte(r, *p++, sink);
      // Only a sequence ends a frame.
      if (stop_at_frame && r.frame_ended) break;
    }
  }
  return static_cast<size_t>(p - data);
}

}  // namespace

void ReplayFeed(Replay& r, const uint8_t* data, size_t size, const RowSink& sink) { Feed(r, data, size, sink, false); }

size_t ReplayFeedFrame(Replay& r, const uint8_t* data, size_t size, const RowSink& sink) {
  r.frame_ended = false;
  return Feed(r, data, size, sink, true);
}

void ReplayFinish(Replay& r, const RowSink& sink) {
  if (r.frames == 0) r.drawn = true;  // a picture is at least one frame, blank or not
  EndFrame(r, sink);
  for (int row = 1; row <= r.lowest; ++row)
    sink.row(sink.context, ScreenRowChars(r.screen, row), ScreenRowAttrs(r.screen, row), r.width);
  r.lowest = 0;
}
