// zemta-view: shows an ANSI picture (a .3D file of zemta or any ANSI art in
// the same dialect) the way the PC console shows it, on terminals that wrap
// differently, as a PNG, a GIF or as a web page; an ANSImation's frames
// play in the terminal, in the GIF and on the page.
//
//   zemta-view FILE [--png OUT.png] [--html OUT.html] [--text OUT.txt]
//              [--gif OUT.gif] [--fps N] [--full] [--reveal[=shade|map]] [--cross-eyed]
//   zemta-view --play FILE [--fps N | --baud N] [--reveal [--cross-eyed]]
//   zemta-view -h|--help, zemta-view --version
//
// Without an output the picture goes to the standard output as UTF-8 text.
// With --reveal the outputs show the depth the stereogram hides instead,
// frame by frame for an ANSImation.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/command_options.h"
#include "support/cp437.h"
#include "support/directory.h"
#include "support/endings.h"
#include "support/file_identity.h"
#include "support/frame_map.h"
#include "support/pc_colours.h"
#include "support/text.h"
#include "viewer/frames.h"
#include "viewer/gif_writer.h"
#include "viewer/html_writer.h"
#include "viewer/line_ends.h"
#include "viewer/output_file.h"
#include "viewer/page_rows.h"
#include "viewer/player.h"
#include "viewer/png_writer.h"
#include "viewer/replay.h"
#include "viewer/reveal.h"
#include "viewer/text_writer.h"
#include "viewer/view_input.h"

#ifndef ZEMTA_VERSION
#error "the build defines ZEMTA_VERSION from the project's version"
#endif

namespace {

const char kUsage[] =
    "usage: zemta-view FILE [--png OUT.png] [--html OUT.html] [--text OUT.txt]\n"
    "                  [--gif OUT.gif] [--fps N] [--full] [--reveal[=shade|map]] [--cross-eyed]\n"
    "       zemta-view --play FILE [--fps N | --baud N] [--reveal [--cross-eyed]]\n";

const char kHelp[] =
    "Shows an ANSI picture (a zemta .3D file, or any ANSI art in code page 437 for\n"
    "the PC console) as the PC console shows it. FILE - reads the standard input.\n"
    "Without an output the picture goes to the standard output as UTF-8 text.\n"
    "  --png OUT.png    a PNG, 8x16 pixels a cell\n"
    "  --html OUT.html  a standalone web page in the 16 VGA colours\n"
    "  --text OUT.txt   the terminal text, for cat\n"
    "  --gif OUT.gif    a GIF, 8x16 pixels a cell: an ANSImation's frames, looping\n"
    "  --play           plays FILE in the terminal until a key: an ANSImation's frames\n"
    "                   looping, a still picture shown\n"
    "  --fps N          frames a second of --play, --gif and --html: 1 to 60, default 10\n"
    "  --baud N         --play at a modem's speed: the file's bytes at N/10 a second\n"
    "  --full           the PNG, the GIF and the page 80 columns wide, not the picture's\n"
    "                   (the SAUCE record's width, else the widest row drawn)\n"
    "  --reveal[=shade] the depth a text stereogram hides, instead of the picture:\n"
    "                   shaded, nearer brighter (zemta's pictures, aa3d's text)\n"
    "  --reveal=map     the depth as a map of digits 0..9 that zemta reads, on the\n"
    "                   standard output or in --text OUT; --png and --html shade it\n"
    "  --cross-eyed     the reveal of a cross-eyed picture (the pattern widens\n"
    "                   where the surface rises); wall-eyed otherwise\n"
    "                   An ANSImation's reveal is of each frame: a map's frames\n"
    "                   between form feed lines, the text's after ESC[H, the GIF's\n"
    "                   and the page's shaded; the PNG shows the first; --play\n"
    "                   plays the shaded frames\n"
    "  -h, --help       this help;  --version  the version\n"
    "Options may come before or after FILE; a value is joined to its option\n"
    "(--png=OUT.png) or is the next argument; -- ends the options. An output is\n"
    "replaced only once it is complete.\n"
    "Exit status: 0 shown or written; 2 an unknown option or a missing value; 1 any\n"
    "other mistake: no FILE or two, a file that cannot be read or written, a reveal\n"
    "of a picture that repeats no pattern.\n";

// The exit status of an unknown option or a missing value.
constexpr int kBadOption = 2;

enum : int { kVersion = 256, kPng, kHtml, kText, kFull, kReveal, kCrossEyed, kGif, kPlay, kFps, kBaud };

constexpr int kDefaultFps = 10;

constexpr option kLongOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {"png", required_argument, nullptr, kPng},
    {"html", required_argument, nullptr, kHtml},
    {"text", required_argument, nullptr, kText},
    {"full", no_argument, nullptr, kFull},
    {"reveal", optional_argument, nullptr, kReveal},
    {"cross-eyed", no_argument, nullptr, kCrossEyed},
    {"gif", required_argument, nullptr, kGif},
    {"play", no_argument, nullptr, kPlay},
    {"fps", required_argument, nullptr, kFps},
    {"baud", required_argument, nullptr, kBaud},
    {nullptr, 0, nullptr, 0},
};

// What the outputs show: the picture, or the depth it hides.
enum class Show { kPicture, kShadedDepth, kDepthMap };

struct Arguments {
  std::string input;
  std::string png, html, text, gif;  // empty when not asked for
  bool full = false;                 // the PNG, the GIF and the page 80 columns wide
  bool play = false;
  int fps = 0;    // 0 when not given
  long baud = 0;  // 0 when not given
  Show show = Show::kPicture;
  bool cross_eyed = false;
  bool help = false;
  bool version = false;
};

// One line on the standard error, names and all escaped.
void Fail(const std::string& message) { std::fprintf(stderr, "zemta-view: %s\n", EscapeControls(message).c_str()); }

// A whole number from `low` to `high`, in decimal digits only; false for
// anything else.
bool ReadWholeNumber(const std::string& text, long low, long high, long* value) {
  if (text.empty() || text.size() > 9) return false;
  long n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n < low || n > high) return false;
  *value = n;
  return true;
}

// 0 when the command line can be used (or asks for the help or the version
// before any mistake in it); otherwise the exit status, with the reason.
int ParseArguments(int argc, char** argv, Arguments* a, std::string* error) {
  std::vector<CommandItem> items;
  const bool read = ReadCommandItems(argc, argv, "h", kLongOptions, items, *error);
  for (const CommandItem& item : items) {
    if (item.code == 'h') a->help = true;
    if (item.code == kVersion) a->version = true;
    if (a->help || a->version) return 0;
  }
  if (!read) return kBadOption;
  for (const CommandItem& item : items) {
    if (item.code == kFull || item.code == kCrossEyed) {
      (item.code == kFull ? a->full : a->cross_eyed) = true;
      continue;
    }
    if (item.code == kReveal) {
      if (item.value.empty() || item.value == "shade") {
        a->show = Show::kShadedDepth;
      } else if (item.value == "map") {
        a->show = Show::kDepthMap;
      } else {
        *error = "--reveal=" + item.value + ": the reveal is shade or map";
        return 1;
      }
      continue;
    }
    long number = 0;
    if (item.code == kPlay) {
      a->play = true;
      continue;
    }
    if (item.code == kFps) {
      if (!ReadWholeNumber(item.value, kPlayMinFps, kPlayMaxFps, &number)) {
        *error = "--fps " + item.value + ": not a whole number from 1 to 60";
        return 1;
      }
      a->fps = static_cast<int>(number);
      continue;
    }
    if (item.code == kBaud) {
      if (!ReadWholeNumber(item.value, 1, kPlayMaxBaud, &number)) {
        *error = "--baud " + item.value + ": not a whole number from 1 to " + std::to_string(kPlayMaxBaud);
        return 1;
      }
      a->baud = number;
      continue;
    }
    std::string* target = item.code == kPng    ? &a->png
                          : item.code == kHtml ? &a->html
                          : item.code == kText ? &a->text
                          : item.code == kGif  ? &a->gif
                                               : nullptr;
    if (target) {
      if (item.value.empty()) {
        *error = "an empty output name";
        return 1;
      }
      *target = item.value;
    } else if (a->input.empty()) {
      a->input = item.value;
    } else {
      *error = "more than one FILE";
      return 1;
    }
  }
  if (a->input.empty()) {
    *error = "no FILE";
    return 1;
  }
  if (a->cross_eyed && a->show == Show::kPicture) {
    *error = "--cross-eyed tells how to read a reveal: give --reveal too";
    return 1;
  }
  const bool outputs = !a->png.empty() || !a->html.empty() || !a->text.empty() || !a->gif.empty();
  if (a->play && outputs) {
    *error = "--play shows FILE in the terminal and writes no output";
    return 1;
  }
  if (a->play && a->show == Show::kDepthMap) {
    *error = "--play shows pictures, not the map of digits --reveal=map writes";
    return 1;
  }
  if (a->baud != 0 && !a->play) {
    *error = "--baud is for --play";
    return 1;
  }
  if (a->baud != 0 && a->fps != 0) {
    *error = "--fps and --baud cannot go together: at a modem's speed the file sets the pace";
    return 1;
  }
  if (a->fps != 0 && !a->play && a->gif.empty() && a->html.empty()) {
    *error = "--fps is for --play, --gif and --html";
    return 1;
  }
  if (a->fps == 0) a->fps = kDefaultFps;
  return 0;
}

// The help or the version on the standard output; status 1 when it could
// not be written.
int Answer(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

// Where the rows of the replay go: the text at once, the page, the PNG and
// the GIF at the picture's width; the frames of an ANSImation are kept for
// the page and the GIF, which show them instead once there are two.
struct Outputs {
  BufferedWriter* text;
  BufferedWriter* html;
  PngCells* png;
  PngCells* gif;  // a still picture's rows for its GIF
  PageRows page;
  FrameStore* frames;
};

void TakePageRow(void* context, const uint8_t* chars, const uint8_t* attrs, int width) {
  Outputs& o = *static_cast<Outputs*>(context);
  if (o.html && (!o.frames || o.frames->count < 2)) HtmlWriteRow(*o.html, chars, attrs, width);
  if (o.png) PngAddRow(*o.png, chars, attrs, width);
  if (o.gif) {
    // Past the most a GIF holds the rows are counted, not kept.
    if (o.gif->rows < kGifMaxRows) {
      PngAddRow(*o.gif, chars, attrs, width);
    } else {
      ++o.gif->rows;
    }
  }
}

void TakeRow(void* context, const uint8_t* chars, const uint8_t* attrs, int width) {
  Outputs& o = *static_cast<Outputs*>(context);
  if (o.text) TextWriteRow(*o.text, chars, attrs, width);
  if (o.html || o.png || o.gif) PageTakeRow(&o.page, chars, attrs, width);
}

void TakeFrame(void* context, const Screen& screen, int, int rows) {
  Outputs& o = *static_cast<Outputs*>(context);
  if (o.frames) FrameKeep(*o.frames, screen, rows);
}

// Where each frame's reveal goes: the text at once (a map, its frames
// between form feed lines; the shading, each further frame from the top
// after a cursor home), the shaded frames kept for the page and the GIF,
// the first frame's depth kept for the PNG and a still picture's page.
// The shading to be played is written in the console's dialect, which the
// player replays: its rows are parted by CR LF, so that a frame of 25 rows
// does not scroll.
struct RevealOutputs {
  BufferedWriter* text;
  Show show;
  FrameStore* frames;
  bool console = false;  // the shading for the player
  RevealedDepth first;
  int columns = 0;  // the widest and the tallest frame so far
  int rows = 0;
};

// Where a frame's shaded rows go: the text's lines, or the console's rows.
struct ShadedRows {
  BufferedWriter* out;
  bool console;
  bool first = true;  // no row of the frame yet
};

void TakeShadedRow(void* context, const uint8_t* chars, const uint8_t* attrs, int width) {
  ShadedRows& rows = *static_cast<ShadedRows*>(context);
  if (!rows.console) return TextWriteRow(*rows.out, chars, attrs, width);
  if (!rows.first) BufferedWrite(*rows.out, "\r\n", 2);
  rows.first = false;
  ConsoleWriteCells(*rows.out, chars, attrs, width);
}

void TakeRevealedFrame(void* context, const RevealedDepth& depth, uint64_t index) {
  RevealOutputs& r = *static_cast<RevealOutputs*>(context);
  if (index == 0) r.first = depth;
  r.columns = std::max(r.columns, depth.columns);
  if (r.text && r.show == Show::kDepthMap) {
    if (index > 0) BufferedWrite(*r.text, std::string{kFrameBreak} + "\r\n");
    BufferedWrite(*r.text, RevealMapText(depth));
  } else if (r.text) {
    // As wide and as tall as any frame before, so that none shows through.
    if (index > 0) BufferedWrite(*r.text, "\x1b[H");
    ShadedRows rows{r.text, r.console};
    RevealShadeRows(depth, r.columns, RowSink{TakeShadedRow, &rows});
    const std::vector<uint8_t> blank(kScreenColumns, ' '), colours(kScreenColumns, kDefaultAttribute);
    for (int row = depth.rows; row < r.rows; ++row) TakeShadedRow(&rows, blank.data(), colours.data(), r.columns);
  }
  r.rows = std::max(r.rows, depth.rows);
  if (r.frames) {
    if (Frame* frame = FrameAdd(*r.frames, std::min(depth.rows, kScreenRows))) RevealShadeFrame(depth, *frame);
  }
}

// Reads the picture whole for --play, at most kPlayMaxBytes. False with the
// reason when it cannot.
bool ReadWhole(ViewInput& input, std::vector<uint8_t>* bytes, std::string* error) {
  std::vector<uint8_t> buffer(1 << 16);
  for (;;) {
    ssize_t n = ViewInputRead(input, buffer.data(), buffer.size());
    if (n < 0) {
      *error = std::strerror(errno);
      return false;
    }
    if (n == 0) return true;
    if (bytes->size() + static_cast<size_t>(n) > kPlayMaxBytes) {
      *error = "more than " + std::to_string(kPlayMaxBytes >> 20) + " MiB, too large to play";
      return false;
    }
    bytes->insert(bytes->end(), buffer.data(), buffer.data() + n);
  }
}

// Plays the shaded frames a reveal wrote to the memory file `fd`, in the
// console's dialect, as the GIF shows them.
int PlayShaded(int fd, BufferedWriter& stream, const Arguments& args) {
  std::string error;
  std::vector<uint8_t> bytes;
  if (BufferedFlush(stream) != 0) {
    error = std::strerror(stream.error);
  } else if (off_t size = ::lseek(fd, 0, SEEK_END); size < 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
    error = std::strerror(errno);
  } else if (static_cast<uint64_t>(size) > kPlayMaxBytes) {
    error = "more than " + std::to_string(kPlayMaxBytes >> 20) + " MiB, too large to play";
  } else {
    bytes.resize(static_cast<size_t>(size));
    for (size_t at = 0; at < bytes.size() && error.empty();) {
      ssize_t n = ::read(fd, bytes.data() + at, bytes.size() - at);
      if (n > 0) {
        at += static_cast<size_t>(n);
      } else if (n == 0 || errno != EINTR) {
        error = n == 0 ? "cut short" : std::strerror(errno);
      }
    }
  }
  ::close(fd);
  if (!error.empty()) {
    Fail(args.input + ": the reveal to play: " + error);
    return 1;
  }
  int status = Play(bytes.data(), bytes.size(), 0, PlayOptions{args.fps, args.baud}, &error);
  if (!error.empty()) Fail(error);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  EndOnOutOfMemory("zemta-view", nullptr);
  IgnoreWriteSignals();
  Arguments args;
  std::string error;
  if (int status = ParseArguments(argc, argv, &args, &error); status != 0) {
    Fail(error);
    std::fputs(kUsage, stderr);
    return status;
  }
  if (args.help) return Answer(std::string(kUsage) + kHelp);
  if (args.version) return Answer(std::string("zemta-view ") + ZEMTA_VERSION + "\n");

  int in = args.input == "-" ? 0 : ::open(args.input.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    Fail(args.input + ": " + std::strerror(errno));
    return 1;
  }
  struct stat info;
  if (::fstat(in, &info) != 0) {
    Fail(args.input + ": " + std::strerror(errno));
    return 1;
  }
  if (S_ISDIR(info.st_mode)) {
    Fail(args.input + ": " + std::strerror(EISDIR));
    return 1;
  }
  // No output may be the picture being read: it would be destroyed before
  // it is shown (or, as the standard output, grow for ever).
  // A depth map goes to the standard output unless --text names a file.
  bool to_stdout = !args.play && args.text.empty() &&
                   (args.show == Show::kDepthMap || (args.png.empty() && args.html.empty() && args.gif.empty()));
  const FileIdentity input = IdentityOfDescriptor(in);
  if (to_stdout && SameFile(IdentityOfDescriptor(STDOUT_FILENO), input)) {
    Fail(std::string("standard output: ") + kOutputIsTheInput);
    return 1;
  }
  for (const std::string* name : {&args.text, &args.html, &args.png, &args.gif}) {
    if (!name->empty() && SameFile(IdentityOfName(*name), input)) {
      Fail(*name + ": " + kOutputIsTheInput);
      return 1;
    }
  }

  // The outputs are opened first, so that one that cannot be written stops
  // the run before the picture is read.
  OutputFile text_file, html_file, png_file, gif_file;
  std::vector<OutputFile*> opened;
  BufferedWriter stdout_stream;
  Outputs outputs{nullptr, nullptr, nullptr, nullptr, {}, nullptr};
  PngCells png_cells{{}, 0, 0};
  PngCells gif_cells{{}, 0, 0};
  FrameStore frames;
  // The outputs are opened first, so that one that cannot be written stops
  // the run before the picture is read.
  auto abandon = [&] {
    for (OutputFile* f : opened) OutputAbandon(*f);
  };
  // Two outputs on the standard output would come out mixed.
  if ((args.text == "-" || to_stdout) + (args.html == "-") + (args.png == "-") + (args.gif == "-") > 1) {
    Fail("only one output can be the standard output (-)");
    return 1;
  }
  for (auto [name, file] :
       {std::pair{&args.text, &text_file}, {&args.html, &html_file}, {&args.png, &png_file}, {&args.gif, &gif_file}}) {
    if (name->empty()) continue;
    if (!OutputOpen(*name, *file, &error)) {
      Fail(error);
      abandon();
      return 1;
    }
    opened.push_back(file);
  }
  // The record before the picture: its width holds from the first row. A
  // piped picture is read to its end here.
  ViewInput picture;
  if (!ViewInputOpen(in, S_ISREG(info.st_mode), static_cast<uint64_t>(info.st_size), ViewKeptBounds{}, picture,
                     &error)) {
    Fail(args.input + ": " + error);
    abandon();
    return 1;
  }
  // A reveal is played from its shaded text, made first in memory.
  const bool play_reveal = args.play && args.show == Show::kShadedDepth;
  if (args.play && !play_reveal) {
    std::vector<uint8_t> bytes;
    bool read = ReadWhole(picture, &bytes, &error);
    ViewInputClose(picture);
    if (in != 0) ::close(in);
    if (!read) {
      Fail(args.input + ": " + error);
      return 1;
    }
    int status = Play(bytes.data(), bytes.size(), picture.columns, PlayOptions{args.fps, args.baud}, &error);
    if (!error.empty()) Fail(error);
    return status;
  }
  const std::string title = picture.title.empty() ? SplitPath(args.input).name : Cp437ToUtf8(picture.title);
  if (to_stdout) {
    BufferedOpen(stdout_stream, STDOUT_FILENO, kOutputBuffer);
    outputs.text = &stdout_stream;
  }
  BufferedWriter shaded_stream;
  int shaded = -1;
  if (play_reveal) {
    shaded = ::memfd_create("zemta-view-reveal", MFD_CLOEXEC);
    if (shaded < 0) {
      Fail(std::string("the reveal to play: ") + std::strerror(errno));
      return 1;
    }
    BufferedOpen(shaded_stream, shaded, kOutputBuffer);
    outputs.text = &shaded_stream;
  }
  if (!args.text.empty()) outputs.text = &text_file.stream;
  if (!args.html.empty()) {
    outputs.html = &html_file.stream;
    HtmlBegin(html_file.stream, title);
  }
  if (!args.png.empty()) outputs.png = &png_cells;
  if (!args.gif.empty()) outputs.gif = &gif_cells;
  if (!args.html.empty() || !args.gif.empty()) outputs.frames = &frames;

  Replay replay;
  ReplayStart(replay, picture.columns);
  // The page and the PNG are as wide as a SAUCE record says, or as the
  // widest row the replay draws.
  PageStart(outputs.page, args.full || picture.columns > 0 ? replay.width : 0, RowSink{TakePageRow, &outputs});
  RowSink sink{TakeRow, &outputs, TakeFrame};
  // A reveal takes the rows and the frames itself, read as text: a bare LF
  // ends a line.
  const bool reveal = args.show != Show::kPicture;
  RevealOutputs revealed{outputs.text, args.show, outputs.frames, play_reveal, {}};
  RevealFrames reveal_frames;
  reveal_frames.replay = &replay;
  reveal_frames.cross_eyed = args.cross_eyed;
  reveal_frames.take = TakeRevealedFrame;
  reveal_frames.context = &revealed;
  LineEnds line_ends;
  std::vector<uint8_t> converted;
  if (reveal) sink = RevealFramesSink(reveal_frames);
  std::vector<uint8_t> buffer(1 << 20);
  while (replay.mode != ReplayMode::kEnded) {
    ssize_t n = ViewInputRead(picture, buffer.data(), buffer.size());
    if (n < 0) {
      Fail(args.input + ": " + std::strerror(errno));
      abandon();
      return 1;
    }
    if (n == 0) break;
    if (reveal) {
      LineEndsConvert(line_ends, buffer.data(), static_cast<size_t>(n), converted);
      ReplayFeed(replay, converted.data(), converted.size(), sink);
    } else {
      ReplayFeed(replay, buffer.data(), static_cast<size_t>(n), sink);
    }
    // An output that fails (a full disk, a reader gone) stops the run at once.
    if (outputs.text != nullptr && outputs.text->error != 0) break;
    if (outputs.html != nullptr && outputs.html->error != 0) break;
    if (!reveal_frames.error.empty()) break;
  }
  ReplayFinish(replay, sink);
  ViewInputClose(picture);
  if (in != 0) ::close(in);
  if (reveal) {
    if (!RevealFramesFinish(reveal_frames, &error)) {
      Fail(args.input + ": " + error);
      abandon();
      return 1;
    }
    // The text has them all; the PNG shows the first frame, the page and
    // the GIF a still picture's rows or, as below, every frame.
    PageStart(outputs.page, args.full ? kScreenColumns : revealed.columns, RowSink{TakePageRow, &outputs});
    RevealShadeRows(revealed.first, revealed.columns, RowSink{PageTakeRow, &outputs.page});
  }
  PageFinish(outputs.page, replay.widest);
  if (play_reveal) return PlayShaded(shaded, shaded_stream, args);

  int status = 0;
  if (to_stdout && BufferedFlush(stdout_stream) != 0) {
    // A reader that has gone (a pager closed early) has what it wanted: the
    // filter ends quietly, though not with success.
    if (stdout_stream.error != EPIPE) Fail(std::string("standard output: ") + std::strerror(stdout_stream.error));
    status = 1;
  }
  // An ANSImation's page and GIF show its frames, at the page's width.
  const bool animated = frames.count >= 2;
  if (!args.html.empty()) {
    if (!animated) {
      HtmlEnd(html_file.stream);
    } else if (frames.count > kMaxFrames) {
      Fail(args.html + ": " + FramesTooMany(frames, "a page"));
      OutputAbandon(html_file);
      opened.erase(std::find(opened.begin(), opened.end(), &html_file));
      status = 1;
    } else {
      HtmlBeginFrames(html_file.stream);
      for (size_t i = 0; i < frames.kept.size(); ++i)
        HtmlWriteFrame(html_file.stream, frames.kept[i], outputs.page.width, i == 0);
      HtmlEndFrames(html_file.stream, args.fps, std::max(frames.rows, 1));
    }
  }
  if (!args.gif.empty()) {
    bool made = animated ? GifEncodeFrames(frames, outputs.page.width, args.fps, gif_file.stream, &error)
                         : GifEncodeStill(gif_cells, gif_file.stream, &error);
    if (!made) {
      Fail(args.gif + ": " + error);
      OutputAbandon(gif_file);
      opened.erase(std::find(opened.begin(), opened.end(), &gif_file));
      status = 1;
    }
  }
  if (!args.png.empty()) {
    std::string png;
    if (PngEncode(png_cells, &png, &error)) {
      BufferedWrite(png_file.stream, png);
    } else {
      Fail(args.png + ": " + error);
      OutputAbandon(png_file);
      opened.erase(std::find(opened.begin(), opened.end(), &png_file));
      status = 1;
    }
  }
  for (OutputFile* f : opened) {
    if (!OutputCommit(*f, &error)) {
      Fail(error);
      status = 1;
    }
  }
  return status;
}
