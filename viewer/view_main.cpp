// zemta-view: shows an ANSI picture (a .3D file of zemta or any ANSI art in
// the same dialect) the way the PC console shows it, on terminals that wrap
// differently, as a PNG or as a web page.
//
//   zemta-view FILE [--png OUT.png] [--html OUT.html] [--text OUT.txt]
//              [--full] [--reveal[=shade|map]] [--cross-eyed]
//   zemta-view -h|--help, zemta-view --version
//
// Without an output the picture goes to the standard output as UTF-8 text.
// With --reveal the outputs show the depth the stereogram hides instead.
#include <fcntl.h>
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
#include "support/text.h"
#include "viewer/html_writer.h"
#include "viewer/line_ends.h"
#include "viewer/output_file.h"
#include "viewer/page_rows.h"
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
    "                  [--full] [--reveal[=shade|map]] [--cross-eyed]\n";

const char kHelp[] =
    "Shows an ANSI picture (a zemta .3D file, or any ANSI art in code page 437 for\n"
    "the PC console) as the PC console shows it. FILE - reads the standard input.\n"
    "Without an output the picture goes to the standard output as UTF-8 text.\n"
    "  --png OUT.png    a PNG, 8x16 pixels a cell\n"
    "  --html OUT.html  a standalone web page in the 16 VGA colours\n"
    "  --text OUT.txt   the terminal text, for cat\n"
    "  --full           the PNG and the page 80 columns wide, not the picture's\n"
    "                   (the SAUCE record's width, else the widest row drawn)\n"
    "  --reveal[=shade] the depth a text stereogram hides, instead of the picture:\n"
    "                   shaded, nearer brighter (zemta's pictures, aa3d's text)\n"
    "  --reveal=map     the depth as a map of digits 0..9 that zemta reads, on the\n"
    "                   standard output or in --text OUT; --png and --html shade it\n"
    "  --cross-eyed     the reveal of a cross-eyed picture (the pattern widens\n"
    "                   where the surface rises); wall-eyed otherwise\n"
    "  -h, --help       this help;  --version  the version\n"
    "Options may come before or after FILE; a value is joined to its option\n"
    "(--png=OUT.png) or is the next argument; -- ends the options. An output is\n"
    "replaced only once it is complete.\n"
    "Exit status: 0 shown or written; 2 an unknown option or a missing value; 1 any\n"
    "other mistake: no FILE or two, a file that cannot be read or written, a reveal\n"
    "of a picture that repeats no pattern.\n";

// The exit status of an unknown option or a missing value.
constexpr int kBadOption = 2;

enum : int { kVersion = 256, kPng, kHtml, kText, kFull, kReveal, kCrossEyed };

constexpr option kLongOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {"png", required_argument, nullptr, kPng},
    {"html", required_argument, nullptr, kHtml},
    {"text", required_argument, nullptr, kText},
    {"full", no_argument, nullptr, kFull},
    {"reveal", optional_argument, nullptr, kReveal},
    {"cross-eyed", no_argument, nullptr, kCrossEyed},
    {nullptr, 0, nullptr, 0},
};

// What the outputs show: the picture, or the depth it hides.
enum class Show { kPicture, kShadedDepth, kDepthMap };

struct Arguments {
  std::string input;
  std::string png, html, text;  // empty when not asked for
  bool full = false;            // the PNG and the page 80 columns wide
  Show show = Show::kPicture;
  bool cross_eyed = false;
  bool help = false;
  bool version = false;
};

// One line on the standard error, names and all escaped.
void Fail(const std::string& message) { std::fprintf(stderr, "zemta-view: %s\n", EscapeControls(message).c_str()); }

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
    std::string* target = item.code == kPng    ? &a->png
                          : item.code == kHtml ? &a->html
                          : item.code == kText ? &a->text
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
  return 0;
}

// The help or the version on the standard output; status 1 when it could
// not be written.
int Answer(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

// Where the rows of the replay go: the text at once, the page and the PNG
// at the picture's width.
struct Outputs {
  BufferedWriter* text;
  BufferedWriter* html;
  PngCells* png;
  PageRows page;
};

void TakePageRow(void* context, const uint8_t* chars, const uint8_t* attrs, int width) {
  Outputs& o = *static_cast<Outputs*>(context);
  if (o.html) HtmlWriteRow(*o.html, chars, attrs, width);
  if (o.png) PngAddRow(*o.png, chars, attrs, width);
}

void TakeRow(void* context, const uint8_t* chars, const uint8_t* attrs, int width) {
  Outputs& o = *static_cast<Outputs*>(context);
  if (o.text) TextWriteRow(*o.text, chars, attrs, width);
  if (o.html || o.png) PageTakeRow(&o.page, chars, attrs, width);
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
  bool to_stdout = args.text.empty() && (args.show == Show::kDepthMap || (args.png.empty() && args.html.empty()));
  const FileIdentity input = IdentityOfDescriptor(in);
  if (to_stdout && SameFile(IdentityOfDescriptor(STDOUT_FILENO), input)) {
    Fail(std::string("standard output: ") + kOutputIsTheInput);
    return 1;
  }
  for (const std::string* name : {&args.text, &args.html, &args.png}) {
    if (!name->empty() && SameFile(IdentityOfName(*name), input)) {
      Fail(*name + ": " + kOutputIsTheInput);
      return 1;
    }
  }

  // The outputs are opened first, so that one that cannot be written stops
  // the run before the picture is read.
  OutputFile text_file, html_file, png_file;
  std::vector<OutputFile*> opened;
  BufferedWriter stdout_stream;
  Outputs outputs{nullptr, nullptr, nullptr, {}};
  PngCells png_cells{{}, 0, 0};
  // The outputs are opened first, so that one that cannot be written stops
  // the run before the picture is read.
  auto abandon = [&] {
    for (OutputFile* f : opened) OutputAbandon(*f);
  };
  // Two outputs on the standard output would come out mixed.
  if ((args.text == "-" || to_stdout) + (args.html == "-") + (args.png == "-") > 1) {
    Fail("only one output can be the standard output (-)");
    return 1;
  }
  for (auto [name, file] : {std::pair{&args.text, &text_file}, {&args.html, &html_file}, {&args.png, &png_file}}) {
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
  const std::string title = picture.title.empty() ? SplitPath(args.input).name : Cp437ToUtf8(picture.title);
  if (to_stdout) {
    BufferedOpen(stdout_stream, STDOUT_FILENO, kOutputBuffer);
    outputs.text = &stdout_stream;
  }
  if (!args.text.empty()) outputs.text = &text_file.stream;
  if (!args.html.empty()) {
    outputs.html = &html_file.stream;
    HtmlBegin(html_file.stream, title);
  }
  if (!args.png.empty()) outputs.png = &png_cells;

  Replay replay;
  ReplayStart(replay, picture.columns);
  // The page and the PNG are as wide as a SAUCE record says, or as the
  // widest row the replay draws.
  PageStart(outputs.page, args.full || picture.columns > 0 ? replay.width : 0, RowSink{TakePageRow, &outputs});
  RowSink sink{TakeRow, &outputs};
  // A reveal takes the rows itself, read as text: a bare LF ends a line.
  const bool reveal = args.show != Show::kPicture;
  RevealCells reveal_cells;
  LineEnds line_ends;
  std::vector<uint8_t> converted;
  if (reveal) sink = RowSink{RevealTakeRow, &reveal_cells};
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
  }
  ReplayFinish(replay, sink);
  ViewInputClose(picture);
  if (in != 0) ::close(in);
  if (reveal) {
    RevealedDepth depth;
    if (!RevealDepth(reveal_cells, replay.widest, args.cross_eyed, &depth, &error)) {
      Fail(args.input + ": " + error);
      abandon();
      return 1;
    }
    if (args.show == Show::kDepthMap) {
      if (outputs.text) BufferedWrite(*outputs.text, RevealMapText(depth));
      outputs.text = nullptr;
    }
    PageStart(outputs.page, args.full ? kScreenColumns : depth.columns, RowSink{TakePageRow, &outputs});
    RevealShadeRows(depth, depth.columns, RowSink{TakeRow, &outputs});
  }
  PageFinish(outputs.page, replay.widest);

  int status = 0;
  if (to_stdout && BufferedFlush(stdout_stream) != 0) {
    // A reader that has gone (a pager closed early) has what it wanted: the
    // filter ends quietly, though not with success.
    if (stdout_stream.error != EPIPE) Fail(std::string("standard output: ") + std::strerror(stdout_stream.error));
    status = 1;
  }
  if (!args.html.empty()) HtmlEnd(html_file.stream);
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
