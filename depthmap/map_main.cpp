// zemta-map: a depth map for zemta from a picture or from words.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "depthmap/font_lookup.h"
#include "depthmap/image_map.h"
#include "depthmap/map_command_line.h"
#include "depthmap/map_output.h"
#include "depthmap/text_map.h"
#include "support/endings.h"
#include "support/file_identity.h"
#include "support/text.h"

#ifndef ZEMTA_VERSION
#error "the build defines ZEMTA_VERSION from the project's version"
#endif

namespace {

// One line on the standard error, names and all escaped.
void Complain(const std::string& line) { std::fprintf(stderr, "zemta-map: %s\n", EscapeControls(line).c_str()); }

int Fail(const std::string& what, const std::string& reason) {
  Complain(what + (what.empty() ? "" : ": ") + reason);
  return 1;
}

// The help or the version on the standard output; status 1 when it could
// not be written.
int Answer(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

// The reason the map may not go where it is to go: it would be written over
// the picture or the font it is made from. Empty when it may.
std::string OutputRefusal(const MapCommand& command) {
  const FileIdentity output =
      command.have_output ? IdentityOfName(command.output) : IdentityOfDescriptor(STDOUT_FILENO);
  const std::string name = command.have_output ? command.output : "standard output";
  for (const std::string& picture : command.images) {
    const FileIdentity image = picture == "-" ? IdentityOfDescriptor(STDIN_FILENO) : IdentityOfName(picture);
    if (SameFile(output, image)) return name + ": " + kOutputIsTheInput;
  }
  if (command.have_font && SameFile(output, IdentityOfName(command.font))) return name + ": it is the font file";
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  EndOnOutOfMemory("zemta-map", nullptr);
  IgnoreWriteSignals();
  MapCommand command;
  std::string error;
  if (int status = ParseMapCommandLine(argc, argv, command, error); status != 0) {
    if (status == kMapBadOption) {
      Complain(error);
      std::fputs(MapUsageLine(), stderr);
    } else {
      Complain(error + " (zemta-map --help shows the usage)");
    }
    return status;
  }
  if (command.help) return Answer(MapUsage());
  if (command.version) return Answer(std::string("zemta-map ") + ZEMTA_VERSION + "\n");
  if (const std::string refusal = OutputRefusal(command); !refusal.empty()) return Fail("", refusal);
  std::vector<DepthGrid> frames;
  if (command.have_text) {
    bool font_failed = false;
    bool ok = false;
    if (command.scroll || command.rise) {
      const WordMotion motion{command.scroll, command.rise, command.frames};
      ok = MovingTextToMaps(command.text, command.font, command.sizing, motion, frames, error, font_failed);
    } else {
      frames.emplace_back();
      ok = TextToMap(command.text, command.font, command.sizing, frames.back(), error, font_failed);
    }
    if (!ok) {
      if (font_failed) {
        return Fail("font '" + (command.font.empty() ? std::string(kDefaultFontName) : command.font) + "'", error);
      }
      return Fail("--text", error);
    }
  } else {
    // Each picture in order, one frame or (an animated GIF) more.
    const bool several = command.images.size() > 1;
    for (const std::string& picture : command.images) {
      bool rows_refused = false;
      if (!ImageFileToFrames(picture, command.sizing, several, frames, error, &rows_refused)) {
        if (rows_refused) {
          Complain(picture + ": " + error);
          std::fputs(MapUsageLine(), stderr);
          return kMapBadOption;
        }
        return Fail(picture == "-" ? "standard input" : picture, error);
      }
    }
  }
  const std::string text = FrameMapText(frames);
  // "-o -" is the standard output, as no -o is.
  if (command.have_output && command.output != "-") {
    if (!WriteFileReplacing(command.output, text, error)) return Fail(command.output, error);
    return 0;
  }
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    // A reader that has gone (a pager closed early) has what it wanted: the
    // filter ends quietly, though not with success.
    if (errno == EPIPE) return 1;
    return Fail("standard output", std::strerror(errno));
  }
  return 0;
}
