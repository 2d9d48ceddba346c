// The stereogram generator: reads a depth map line by line and writes the
// ANSI picture, drawing its rows on the console as they are written.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "generation/settings.h"
#include "support/picture_geometry.h"

class RandomSource;
struct ByteSource;

enum GenerateResult {
  kGenerateWritten = 0,  // the whole picture was written
  kGenerateFailed = 1,   // a file could not be opened, read or written
  kGenerateStopped = 2,  // stopped on request before the end of the map
};

// The separation a picture starts every row with: 12 columns, or, for a
// custom message, its length up to kMaxStartSeparation.
int StartSeparation(bool custom, int message_length);

// What one picture is made with. The pointers must stay valid for the call.
struct PictureSettings {
  int view_width = 79;
  int save_width = 79;
  bool fusion_marks = false;
  const Palette* palette = nullptr;
  const CharacterSet* set = nullptr;  // may be empty: blanks are drawn then
  bool custom = false;                // the set is a custom message
  // Drawn for crossed eyes: the separation grows where the surface rises,
  // S0 + depth, at most the view width less one.
  bool cross_eyed = false;
  RandomSource* random = nullptr;
  // A frame map's frames all drawn from the same strip: the random source
  // starts every frame where it stood at the picture's start.
  bool steady = false;
  bool one_thread = false;  // make, write and hand on the rows on the caller's thread
  // What follows a complete picture in its file (a SAUCE record, say),
  // made from the picture's size in bytes, its lines on the screen (the
  // blank line the header leaves, the focusing marks and the rows; of a
  // map of several frames, the tallest frame's rows) and its frames. It goes
  // into the file before the file takes its name, so a file of that name
  // holds the picture with it or not at all.
  std::function<std::string(uint64_t picture_bytes, int lines, int frames)> trailer;
  // A look at the map before its first line is read, once the map and the
  // file are open: it may read the map's first bytes and put a text map in
  // its place (ByteSourceUseText), made for the rows' view width and
  // starting separation. It returns 0, or an error number with what was
  // wrong in `reason`: the picture then fails as a line that could not be
  // read. A map that may block is looked at on a thread of its own, so that
  // a stop wakes a read that waits there as it wakes the row maker's.
  std::function<int(ByteSource& map, int view_width, int separation, std::string& reason)> prepare_map;
};

// What can go wrong with a picture, each with its error number.
enum PictureFailure {
  kInputOpenFailed,
  kOutputOpenFailed,
  kEndTestFailed,   // the map could not be read any further: it ends there
  kLineReadFailed,  // a line could not be read whole: its row still comes;
                    // or the map's frames are refused (the reason says why)
  kWriteFailed,     // the first write that failed: the picture stops there
};

// Where a picture goes besides its file: the rows for the screen and the
// failures, in the order one thread making, writing and drawing the picture
// column by column would meet them. All calls come on the caller's thread.
class PictureSink {
 public:
  virtual ~PictureSink() = default;
  // The fusion line (FusionLine's marks), before any row.
  virtual void FusionMarks(const std::string& line) = 0;
  // `count` more cells of the current row, in palette colours 0 to 15.
  virtual void Cells(const uint8_t* characters, const uint8_t* colours, int count) = 0;
  // The row is complete.
  virtual void RowEnd() = 0;
  // A frame after the first starts (a frame map, support/frame_map.h): the
  // drawing goes back to the top of the screen, where the header line and
  // the frame's rows are drawn again over the frame before.
  virtual void FrameStart() = 0;
  // `reason` says what went wrong where an error number cannot (a picture
  // given as the map that is truncated, say); empty otherwise.
  virtual void Failure(PictureFailure failure, const std::string& path, int error, const std::string& reason) = 0;
  // Asked between rows: a true answer stops the picture.
  virtual bool StopRequested() = 0;
};

// The fusion line's text for a starting separation S0 and a view width:
// as many X as fit in the width, at most four and at least two, S0 columns
// apart (one apart for a separation of 0 or below), the group centred over
// the width, the blanks before it rounded down. The eyes are set best over
// the middle of the picture, where the marks stand.
std::string FusionLine(int separation, int view_width);

// Makes one picture from the depth map at `input_path` into `output_path`
// ("-" or an empty name means the standard input or output). A frame map
// makes an ANSImation: after the first frame, every frame starts with the
// cursor home and the header line again, and blanks the rows a taller
// frame before it left below it. The output is
// complete and closed when this returns: written means it is in place.
// Failed and stopped pictures leave no partial file behind a regular name.
GenerateResult GeneratePicture(const PictureSettings& settings, const std::string& input_path,
                               const std::string& output_path, PictureSink& sink);
