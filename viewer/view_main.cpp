// zemta-view: shows an ANSI picture (a .3D file of zemta or any ANSI art in
// the same dialect) the way the PC console shows it, on terminals that wrap
// differently, as a PNG, a GIF or as a web page; an ANSImation's frames
// play in the terminal, in the GIF and on the page.
//
//   zemta-view FILE [--png OUT.png] [--html OUT.html] [--text OUT.txt] [--gif OUT.gif] [--fps N]
//   zemta-view --play FILE [--fps N | --baud N]
//   zemta-view -h|--help, zemta-view --version
//
// Without an output the picture goes to the standard output as UTF-8 text.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/cp437.h"
#include "support/command_options.h"
#include "support/endings.h"
#include "support/file_identity.h"
#include "support/text.h"
#include "viewer/gif_writer.h"
#include "viewer/html_writer.h"
#include "viewer/output_file.h"
#include "viewer/player.h"
#include "viewer/png_writer.h"
#include "viewer/replay.h"
#include "sauce/sauce.h"
#include "viewer/text_writer.h"

#ifndef ZEMTA_VERSION
#error "the build defines ZEMTA_VERSION from the project's version"
#endif

namespace {

const char kUsage[] =
    "usage: zemta-view FILE [--png OUT.png] [--html OUT.html] [--text OUT.txt] [--gif OUT.gif] [--fps N]\n"
    "       zemta-view --play FILE [--fps N | --baud N]\n";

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
    "  -h, --help       this help;  --version  the version\n"
    "Options may come before or after FILE; a value is joined to its option\n"
    "(--png=OUT.png) or is the next argument; -- ends the options. An output is\n"
    "replaced only once it is complete.\n"
    "Exit status: 0 shown or written; 2 an unknown option or a missing value; 1 any\n"
    "other mistake: no FILE or two, a file that cannot be read or written.\n";

// The exit status of an unknown option or a missing value.
constexpr int kBadOption = 2;

enum : int { kVersion = 256, kPng, kHtml, kText, kGif, kPlay, kFps, kBaud };

constexpr int kDefaultFps = 10;

constexpr option kLongOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {"png", required_argument, nullptr, kPng},
    {"html", required_argument, nullptr, kHtml},
    {"text", required_argument, nullptr, kText},
    {"gif", required_argument, nullptr, kGif},
    {"play", no_argument, nullptr, kPlay},
    {"fps", required_argument, nullptr, kFps},
    {"baud", required_argument, nullptr, kBaud},
    {nullptr, 0, nullptr, 0},
};

struct Arguments {
  std::string input;
  std::string png, html, text, gif;  // empty when not asked for
  bool play = false;
  int fps = 0;    // 0 when not given
  long baud = 0;  // 0 when not given
  bool help = false;
  bool version = false;
};

// One line on the standard error, names and all escaped.
void Fail(const std::string& message) {
  std::fprintf(stderr, "zemta-view: %s\n", EscapeControls(message).c_str());
}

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
    std::string* target = item.code == kPng    ? &a->png
                          : item.code == kHtml ? &a->html
                          : item.code == kText ? &a->text
                          : item.code == kGif  ? &a->gif
                                               : nullptr;
    long number = 0;
    if (item.code == kPlay) {
      a->play = true;
    } else if (item.code == kFps) {
      if (!ReadWholeNumber(item.value, kPlayMinFps, kPlayMaxFps, &number)) {
        *error = "--fps " + item.value + ": not a whole number from 1 to 60";
        return 1;
      }
      a->fps = static_cast<int>(number);
    } else if (item.code == kBaud) {
      if (!ReadWholeNumber(item.value, 1, kPlayMaxBaud, &number)) {
        *error = "--baud " + item.value + ": not a whole number from 1 to " + std::to_string(kPlayMaxBaud);
        return 1;
      }
      a->baud = number;
    } else if (target) {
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
  const bool outputs = !a->png.empty() || !a->html.empty() || !a->text.empty() || !a->gif.empty();
  if (a->play && outputs) {
    *error = "--play shows FILE in the terminal and writes no output";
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

// Where the rows and frames of the replay go.
struct Outputs {
  OutputStream* text;
  OutputStream* html;
  PngCells* png;
  GifCells* gif;
  // The page holds the still picture's rows until the second frame ends;
  // then it plays the frames, the first of them kept till then.
  uint64_t frames = 0;
  Frame first{};
  int most_rows = 0;
};

void TakeRow(void* context, const uint8_t* chars, const uint8_t* attrs, int width) {
  Outputs& o = *static_cast<Outputs*>(context);
  if (o.text) TextWriteRow(*o.text, chars, attrs, width);
  if (o.html && o.frames < 2) HtmlWriteRow(*o.html, chars, attrs, width);
  if (o.png) PngAddRow(*o.png, chars, attrs, width);
  if (o.gif) GifAddRow(*o.gif, chars, attrs, width);
}

void TakeFrame(void* context, const Screen& screen, int width, int rows) {
  Outputs& o = *static_cast<Outputs*>(context);
  if (!o.html && !o.gif) return;
  Frame frame;
  FrameCopy(frame, screen, rows);
  ++o.frames;
  o.most_rows = std::max(o.most_rows, rows);
  if (o.gif) GifAddFrame(*o.gif, frame, width);
  if (!o.html) return;
  if (o.frames == 1) {
    o.first = frame;
    return;
  }
  if (o.frames == 2) {
    HtmlBeginFrames(*o.html);
    HtmlWriteFrame(*o.html, o.first, width, true);
  }
  HtmlWriteFrame(*o.html, frame, width, false);
}

// Reads the picture whole for --play: at most `limit` bytes, and no more
// than `size` (the picture's end before a SAUCE record). False with the
// reason when it cannot.
bool ReadWhole(int fd, uint64_t size, std::vector<uint8_t>* bytes, std::string* error) {
  std::vector<uint8_t> buffer(1 << 16);
  while (bytes->size() < size) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(size - bytes->size(), buffer.size()));
    ssize_t n = ::read(fd, buffer.data(), want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = std::strerror(errno);
      return false;
    }
    if (n == 0) break;
    if (bytes->size() + static_cast<size_t>(n) > kPlayMaxBytes) {
      *error = "more than " + std::to_string(kPlayMaxBytes >> 20) + " MiB, too large to play";
      return false;
    }
    bytes->insert(bytes->end(), buffer.data(), buffer.data() + n);
  }
  return true;
}

// The name without its directories.
std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reads the SAUCE record at the end of a regular file: the picture's width
// (0 when none is given), its title and where the picture ends.
void ReadSauce(int fd, uint64_t file_size, int* columns, std::string* title, uint64_t* content_size) {
  // The record, a comment block of up to 255 lines and the 26 before them.
  size_t most = kSauceRecordSize + 5 + 64 * 255 + 1;
  size_t tail_size = static_cast<size_t>(std::min<uint64_t>(file_size, most));
  std::vector<uint8_t> tail(tail_size);
  size_t done = 0;
  while (done < tail_size) {
    ssize_t n = ::pread(fd, tail.data() + done, tail_size - done,
                        static_cast<off_t>(file_size - tail_size + done));
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
  SauceRecord record;
  uint64_t end;
  if (!SauceRead(tail.data(), tail_size, file_size, &record, &end)) return;
  *columns = SauceColumns(record);
  *title = record.title;
  *content_size = end;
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
  uint64_t content_size = UINT64_MAX;
  int columns = 0;
  std::string title = BaseName(args.input);
  if (S_ISREG(info.st_mode)) {
    std::string sauce_title;
    ReadSauce(in, static_cast<uint64_t>(info.st_size), &columns, &sauce_title, &content_size);
    if (!sauce_title.empty()) title = Cp437ToUtf8(sauce_title);
  }

  if (args.play) {
    std::vector<uint8_t> bytes;
    if (!ReadWhole(in, content_size, &bytes, &error)) {
      Fail(args.input + ": " + error);
      return 1;
    }
    if (in != 0) ::close(in);
    int status = Play(bytes.data(), bytes.size(), columns, PlayOptions{args.fps, args.baud}, &error);
    if (!error.empty()) Fail(error);
    return status;
  }

  // No output may be the picture being read: it would be destroyed before
  // it is shown (or, as the standard output, grow for ever).
  bool to_stdout = args.png.empty() && args.html.empty() && args.text.empty() && args.gif.empty();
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
  OutputStream stdout_stream;
  Outputs outputs{nullptr, nullptr, nullptr, nullptr};
  PngCells png_cells{{}, 0, 0};
  GifCells gif_cells;
  auto abandon = [&] {
    for (OutputFile* f : opened) OutputAbandon(*f);
  };
  // Two outputs on the standard output would come out mixed.
  if ((args.text == "-") + (args.html == "-") + (args.png == "-") + (args.gif == "-") > 1) {
    Fail("only one output can be the standard output (-)");
    return 1;
  }
  for (auto [name, file] : {std::pair{&args.text, &text_file}, {&args.html, &html_file}, {&args.png, &png_file},
                            {&args.gif, &gif_file}}) {
    if (name->empty()) continue;
    if (!OutputOpen(*name, *file, &error)) {
      Fail(error);
      abandon();
      return 1;
    }
    opened.push_back(file);
  }
  if (to_stdout) {
    StreamOpen(stdout_stream, 1);
    outputs.text = &stdout_stream;
  }
  if (!args.text.empty()) outputs.text = &text_file.stream;
  if (!args.html.empty()) {
    outputs.html = &html_file.stream;
    HtmlBegin(html_file.stream, title);
  }
  if (!args.png.empty()) outputs.png = &png_cells;
  if (!args.gif.empty()) outputs.gif = &gif_cells;

  Replay replay;
  ReplayStart(replay, columns);
  RowSink sink{TakeRow, &outputs, TakeFrame};
  std::vector<uint8_t> buffer(1 << 20);
  uint64_t left = content_size;
  while (left > 0 && replay.mode != ReplayMode::kEnded) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(left, buffer.size()));
    ssize_t n = ::read(in, buffer.data(), want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Fail(args.input + ": " + std::strerror(errno));
      abandon();
      return 1;
    }
    if (n == 0) break;
    ReplayFeed(replay, buffer.data(), static_cast<size_t>(n), sink);
    left -= static_cast<uint64_t>(n);
    // An output that fails (a full disk, a reader gone) stops the run at once.
    if (outputs.text != nullptr && outputs.text->error != 0) break;
    if (outputs.html != nullptr && outputs.html->error != 0) break;
  }
  ReplayFinish(replay, sink);
  if (in != 0) ::close(in);

  int status = 0;
  if (to_stdout && !StreamFlush(stdout_stream)) {
    // A reader that has gone (a pager closed early) has what it wanted: the
    // filter ends quietly, though not with success.
    if (stdout_stream.error != EPIPE) Fail(std::string("standard output: ") + std::strerror(stdout_stream.error));
    status = 1;
  }
  if (!args.html.empty()) {
    if (outputs.frames >= 2) {
      HtmlEndFrames(html_file.stream, args.fps, std::max(outputs.most_rows, 1));
    } else {
      HtmlEnd(html_file.stream);
    }
  }
  if (!args.png.empty()) {
    std::string png;
    if (PngEncode(png_cells, &png, &error)) {
      StreamWrite(png_file.stream, png);
    } else {
      Fail(args.png + ": " + error);
      OutputAbandon(png_file);
      opened.erase(std::find(opened.begin(), opened.end(), &png_file));
      status = 1;
    }
  }
  if (!args.gif.empty() && !GifEncode(gif_cells, args.fps, gif_file.stream, &error)) {
    Fail(args.gif + ": " + error);
    OutputAbandon(gif_file);
    opened.erase(std::find(opened.begin(), opened.end(), &gif_file));
    status = 1;
  }
  for (OutputFile* f : opened) {
    if (!OutputCommit(*f, &error)) {
      Fail(error);
      status = 1;
    }
  }
  return status;
}
