// One picture as the person at the console sees it.
#include "app/picture_screen.h"

#include <cerrno>
#include <cstring>

#include "app/picture_input.h"
#include "app/program.h"
#include "console/widgets.h"
#include "support/directory.h"
#include "support/file_identity.h"
#include "support/text.h"

namespace {

constexpr const char* kInputOpenError = "ERROR: Unable to Open Input file.";
constexpr const char* kOutputOpenError = "ERROR: Unable to Open Output file.";
constexpr const char* kWriteError = "ERROR: Unable to write to Output file.";
constexpr const char* kEndTestError = "ERROR: Reading Input  file.";
constexpr const char* kReadError = "ERROR: Unable to read from Input file.";

constexpr const char* kSavedSuffix = " successfully saved.  Press Any Key...";
// The success box: white on blue, on row 22.
constexpr uint8_t kSavedBoxBackground = 1;
constexpr uint8_t kSavedBoxForeground = 15;
constexpr uint8_t kSavedBoxRow = 22;

// The name a message gives: the standard stream for "-" and the empty
// name, any other as it was opened (a relative one is in the working
// directory, the shell's).
std::string ShownName(const std::string& path, const char* standard_stream) {
  return NamesStandardStream(path) ? standard_stream : path;
}

// The rows and failures of one picture, drawn on the console.
class PictureScreen final : public PictureSink {
 public:
  explicit PictureScreen(Console& console) : console_(console) {}

  void FusionMarks(const std::string& line) override {
    marks_ = line;
    PutText(console_, line);
    // A frame's marks may come over a row of the frame before, which a
    // frame as tall as the screen moved up there.
    ClearToLineEnd(console_);
    NewLine(console_);
  }

  void Cells(const uint8_t* characters, const uint8_t* colours, int count) override {
    // Cells hold palette colours, 0 to 15; their console attributes are
    // those colours on the current background, as SetForeground makes them.
    // On black (as a picture is drawn) those are the colours themselves.
    count = count < kScreenColumns ? count : kScreenColumns;
    const uint8_t* attributes = colours;
    uint8_t on_background[kScreenColumns];
    if (ForegroundAttribute(console_, 0) != 0) {
      for (int x = 0; x < count; ++x) on_background[x] = ForegroundAttribute(console_, colours[x] & 15);
      attributes = on_background;
    }
    ConsoleWriteCells(console_, characters, attributes, count);
    columns_ += count;
  }

  void RowEnd() override {
    // At full width the console wraps by itself.
    if (columns_ < kScreenColumns) NewLine(console_);
    columns_ = 0;
    ++frame_rows_;
  }

  void FrameStart() override {
    EndFrame();
    MoveCursor(console_, 1, 1);
    if (!marks_.empty()) FusionMarks(marks_);
  }

  // The frame drawn last ends: when it has fewer rows than the one before,
  // the rows that one left below it are blanked, down to the screen's end.
  void EndFrame() {
    if (frame_rows_ < previous_frame_rows_) {
      for (int row = CursorRow(console_); row <= kScreenRows; ++row) {
        MoveCursor(console_, 1, row);
        ClearToLineEnd(console_);
      }
    }
    previous_frame_rows_ = frame_rows_;
    frame_rows_ = 0;
  }

  void Failure(PictureFailure failure, const std::string& path, int error, const std::string& reason) override {
    switch (failure) {
      case kInputOpenFailed: Report(kInputOpenError, ShownName(path, "standard input"), error, reason); break;
      case kOutputOpenFailed: Report(kOutputOpenError, ShownName(path, "standard output"), error, reason); break;
      case kEndTestFailed: Report(kEndTestError, ShownName(path, "standard input"), error, reason); break;
      case kLineReadFailed: Report(kReadError, ShownName(path, "standard input"), error, reason); break;
      case kWriteFailed: Report(kWriteError, ShownName(path, "standard output"), error, reason); break;
    }
  }

  bool StopRequested() override { return ConsoleBreakPending(console_); }

 private:
  void Report(const char* text, const std::string& name, int error, const std::string& reason) {
    // A refusal to write over the map says so rather than "File exists".
    const std::string why = !reason.empty() ? reason : error == EEXIST ? kOutputIsTheInput : std::strerror(error);
    ReportError(console_, text, name, why);
  }

  Console& console_;
  int columns_ = 0;
  std::string marks_;  // the focusing marks' line, drawn again by every frame
  int frame_rows_ = 0;
  int previous_frame_rows_ = 0;
};

}  // namespace

GenerateResult GenerateStereogram(Program& p, const std::string& input_path, const std::string& output_path) {
  Console& console = p.console;
  SetForeground(console, kPlainForeground);
  SetBackground(console, kPlainBackground);
  ClearScreen(console);

  PictureSettings settings;
  settings.view_width = p.settings.view_width;
  settings.save_width = p.settings.save_width;
  settings.fusion_marks = p.settings.fusion_marks;
  settings.palette = &p.palette;
  settings.set = &p.charset;
  settings.custom = p.settings.charset_number == kCustomCharacterSet;
  settings.cross_eyed = p.settings.cross_eyed;
  settings.steady = p.settings.steady;
  settings.random = p.random;
  settings.one_thread = p.one_thread;
  // A picture given as the map is made into one first.
  settings.prepare_map = ReadPictureAsMap;
  if (p.record.wanted) {
    const PictureRecord& record = p.record;
    settings.trailer = [&record](uint64_t picture_bytes, int lines, int frames) {
      return PictureRecordBytes(record, picture_bytes, lines, frames);
    };
  }

  // A Ctrl-C or a terminating signal waits until the picture's threads are
  // joined and its partial file is gone.
  PictureScreen screen(console);
  const bool held = console.hold_break;
  console.hold_break = true;
  // The map is looked for where the bundled maps are when the working
  // directory has none of that name; the picture goes where its name says.
  const std::string map = FindMapFile(input_path, p.program_path);
  GenerateResult result = GeneratePicture(settings, map, output_path, screen);
  if (result == kGenerateWritten) screen.EndFrame();
  console.hold_break = held;
  ConsoleCheckBreak(console);

  if (result == kGenerateWritten) {
    SetForeground(console, kPlainForeground);
    SetBackground(console, kPlainBackground);
    MoveCursor(console, 1, kScreenRows);
    WriteText(console, kPressAnyKey);
    WaitKey(console);
    MoveCursor(console, 1, kScreenRows);
    ClearToLineEnd(console);
    // A name too long for the box is shortened in its middle, so that the
    // message still says what was saved.
    const std::string saved = kSavedSuffix;
    std::string name = ShortenMiddle(UpperCase(output_path), kMessageRoom - saved.size());
    ShowMessage(console, name + saved, kSavedBoxBackground, kSavedBoxForeground, kSavedBoxRow);
    WaitKey(console);
  }
  return result;
}
